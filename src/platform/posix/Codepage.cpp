// iconv-based conversion. glibc's "CP932" converter is Windows' code page 932, and it also maps the
// Unicode variants (U+301C, U+2212, U+2016, ...) to the code points that Windows writes.
#include "platform/Codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace {

// One converter per thread and direction: iconv_t is stateful, and opening one is costly.
class CConverter {
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~CConverter() { iconv_close(m_cd); }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Converts `in`; each character that cannot be converted (invalid, or missing from the target)
    // becomes "?", skipping `SkipLength` bytes of the source.
    template <typename SkipLength>
    std::string Convert(std::string_view in, SkipLength skipLength) {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 4);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char chunk[1024];
        while (srcLeft > 0) {
            char* dst = chunk;
            std::size_t dstLeft = sizeof chunk;
            const std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(chunk, sizeof chunk - dstLeft);
            if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one source character and go on.
            out.push_back('?');
            const std::size_t skip = skipLength(std::string_view(src, srcLeft));
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

std::size_t Utf8SequenceLength(std::string_view s) {
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
    } else if (lead >= 0xE0) {
        n = 3;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    }
    if (n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

std::size_t Cp932SequenceLength(std::string_view s) {
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return isLead && s.size() >= 2 ? 2 : 1;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local CConverter converter("CP932", "UTF-8");
    return converter.Convert(utf8, Utf8SequenceLength);
}

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local CConverter converter("UTF-8", "CP932");
    return converter.Convert(cp932, Cp932SequenceLength);
}
