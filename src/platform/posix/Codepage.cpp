// iconv-based conversion. glibc's "CP932" converter is Windows' code page 932, and it also maps the
// Unicode variants (U+301C, U+2212, U+2016, ...) to the code points that Windows writes; a
// character that it refuses is written as its substitute (platform/Cp932Substitutes.h) if it has
// one.
#include "platform/Codepage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "platform/Cp932Substitutes.h"
#include "platform/Utf8.h"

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
    // becomes what `replace` makes of its `skipLength` bytes of the source.
    template <typename SkipLength, typename Replace>
    std::string Convert(std::string_view in, SkipLength skipLength, Replace replace) {
        // Converted straight into the result, which grows when full: one call for the whole
        // text, since each call of glibc's converter costs time in proportion to the input left.
        std::string out(in.size() * 3 / 2 + 16, '\0');
        std::size_t used = 0;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            const std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (rc != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: replace one source character and go on.
            const std::size_t skip = skipLength(std::string_view(src, srcLeft));
            const std::string replacement = replace(std::string_view(src, skip));
            if (out.size() - used < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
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

bool IsCp932Lead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t Cp932SequenceLength(std::string_view s) {
    return IsCp932Lead(static_cast<unsigned char>(s[0])) && s.size() >= 2 ? 2 : 1;
}

// The code point of one whole UTF-8 sequence, or 0 when it is not one.
char32_t DecodeUtf8(std::string_view seq) {
    const unsigned char lead = static_cast<unsigned char>(seq[0]);
    if (seq.size() == 1) return lead < 0x80 ? lead : 0;
    char32_t cp = lead & (0x7F >> seq.size());
    for (std::size_t i = 1; i < seq.size(); ++i) cp = cp << 6 | (seq[i] & 0x3F);
    return cp;
}

std::string EncodeUtf8(char32_t cp) {
    std::string out;
    AppendUtf8(cp, out);
    return out;
}

std::string Unconvertible(std::string_view) { return "?"; }

// ASCII reads the same in both encodings (this converter maps 0x5C and 0x7E to themselves), so
// text of ASCII alone, such as a postal code, needs no converting.
bool IsAscii(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    thread_local CConverter converter("CP932", "UTF-8");
    return converter.Convert(utf8, Utf8SequenceLength, [](std::string_view seq) {
        // Code page 932 holds every substitute, so this converts at once.
        const char32_t substitute = Cp932Substitute(DecodeUtf8(seq));
        return substitute ? Utf8ToCp932(EncodeUtf8(substitute)) : std::string("?");
    });
}

std::string Cp932ToUtf8ByIconv(std::string_view cp932) {
    thread_local CConverter converter("UTF-8", "CP932");
    return converter.Convert(cp932, Cp932SequenceLength, Unconvertible);
}

namespace {

// What iconv makes of each code page 932 character, learnt the first time the character is met:
// the text converted here (addresses) is made of a few thousand distinct characters, and a table
// lookup costs a small part of a pass through iconv. The converter stays the authority on every
// character; code page 932 is stateless, so a character converts alone as it does in a text.
//
// One table for the process (62 KB, its pages touched only where characters are met). Threads
// that learn the same character write the same value, so relaxed atomics suffice.
class CCp932ToUtf8Memo {
public:
    static std::string Convert(std::string_view in) {
        // A character of one or two bytes becomes at most three.
        std::string out(in.size() * 3, '\0');
        char* to = out.data();
        for (std::size_t i = 0; i < in.size();) {
            const auto lead = static_cast<unsigned char>(in[i]);
            if (lead < 0x80) {
                *to++ = static_cast<char>(lead);
                ++i;
                continue;
            }
            const bool pair = i + 1 < in.size() && IsCp932Lead(lead);
            const std::size_t n = pair ? 2 : 1;
            std::atomic<std::uint32_t>& slot =
                s_table[pair ? PairIndex(lead, static_cast<unsigned char>(in[i + 1]))
                             : lead - 0x80u];
            std::uint32_t entry = slot.load(std::memory_order_relaxed);
            if (entry == 0) {
                entry = Learn(in.substr(i, n));
                slot.store(entry, std::memory_order_relaxed);
            }
            to[0] = static_cast<char>(entry & 0xFF);
            to[1] = static_cast<char>(entry >> 8 & 0xFF);
            to[2] = static_cast<char>(entry >> 16 & 0xFF);
            to += entry >> 24;
            i += n;
        }
        out.resize(static_cast<std::size_t>(to - out.data()));
        return out;
    }

private:
    // Single bytes 0x80..0xFF first, then the 60 lead bytes' 256 trail bytes each.
    static constexpr std::size_t kEntries = 128 + 60 * 256;
    static std::size_t PairIndex(unsigned char lead, unsigned char trail) {
        const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
        return 128 + row * 256 + trail;
    }

    // The character's UTF-8 bytes (at most three) in the low bytes, their count in the high byte.
    static std::uint32_t Learn(std::string_view character) {
        const std::string utf8 = Cp932ToUtf8ByIconv(character);
        const std::string_view kept = utf8.size() <= 3 ? std::string_view(utf8) : "?";
        std::uint32_t entry = static_cast<std::uint32_t>(kept.size()) << 24;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(kept[k])) << (8 * k);
        }
        return entry;
    }

    static std::atomic<std::uint32_t> s_table[kEntries];
};

std::atomic<std::uint32_t> CCp932ToUtf8Memo::s_table[kEntries];

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    if (IsAscii(cp932)) return std::string(cp932);
    return CCp932ToUtf8Memo::Convert(cp932);
}
