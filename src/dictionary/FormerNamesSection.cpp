/*
 * Turns the former municipality names into a section of the index file and back. Encoding builds
 * the body first, because the head carries its length and checksum. Decoding checks the head and
 * the checksum before it parses anything, then lets ReadName and ReadSuccessor advance one shared
 * CBodyReader and gives up at the first value out of range.
 */
#include "dictionary/FormerNamesSection.h"

#include "dictionary/DictionaryImage.h"
#include "dictionary/IndexSections.h"

namespace {

constexpr std::string_view kTag = "TVFN";
constexpr std::uint16_t kVersion = 1;

// Reads the body front to back; every read checks what is left and fails instead.
class CBodyReader {
public:
    explicit CBodyReader(std::string_view bytes) : m_rest(bytes) {}

    bool Byte(int& value) {
        if (m_rest.empty()) return false;
        // Without the cast a byte such as 0x90 would come out as -112 where char is signed, not as
        // 144.
        value = static_cast<unsigned char>(m_rest[0]);
        m_rest.remove_prefix(1);
        return true;
    }
    bool Word(int& value) {
        int low = 0, high = 0;
        if (!Byte(low) || !Byte(high)) return false;
        // The low byte comes first: 0x34 then 0x12 gives 0x1234, or 4660.
        value = low | high << 8;
        return true;
    }
    bool Bytes(std::size_t n, std::string& out) {
        if (m_rest.size() < n) return false;
        out.assign(m_rest.substr(0, n));
        m_rest.remove_prefix(n);
        return true;
    }
    bool AtEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

bool ReadSuccessor(CBodyReader& reader, int inUse, std::vector<int>& entries) {
    int count = 0;
    if (!reader.Byte(count) || count == 0) return false;
    entries.resize(static_cast<std::size_t>(count));
    for (int& j : entries) {
        // Entries are held below the number in use, so a decoded name refers only to
        // municipalities the index really has.
        if (!reader.Word(j) || j >= inUse) return false;
    }
    return true;
}

bool ReadName(CBodyReader& reader, int inUse, CFormerName& name) {
    int length = 0, successors = 0;
    if (!reader.Byte(name.nPrefecture) || name.nPrefecture >= kPrefectureCount) return false;
    if (!reader.Byte(length) || length == 0 ||
        !reader.Bytes(static_cast<std::size_t>(length), name.strName)) {
        return false;
    }
    if (!reader.Byte(successors) || successors == 0) return false;
    name.aSuccessors.resize(static_cast<std::size_t>(successors));
    for (std::vector<int>& entries : name.aSuccessors) {
        if (!ReadSuccessor(reader, inUse, entries)) return false;
    }
    return true;
}

}  // namespace

// put8 and put16 keep just the low bits, which is why the names must fit the limits: a name of 256
// bytes would be stored with length 0, which ReadName refuses.
std::string EncodeFormerNames(const CHeader& header, const std::vector<CFormerName>& names) {
    std::string body;
    const auto put8 = [&body](std::size_t v) { body += static_cast<char>(v & 0xFF); };
    const auto put16 = [&](std::size_t v) {
        put8(v);
        put8(v >> 8);
    };
    put16(names.size());
    for (const CFormerName& name : names) {
        put8(static_cast<std::size_t>(name.nPrefecture));
        put8(name.strName.size());
        body += name.strName;
        put8(name.aSuccessors.size());
        for (const std::vector<int>& entries : name.aSuccessors) {
            put8(entries.size());
            for (const int j : entries) put16(static_cast<std::size_t>(j));
        }
    }
    CFnv1a checksum;
    checksum.Add(body);
    return EncodeIndexSectionHead(kTag, kVersion, IndexFingerprint(header),
                                  static_cast<std::uint32_t>(body.size()), checksum.Value()) +
           body;
}

bool DecodeFormerNames(std::string_view section, const CHeader& header,
                       std::vector<CFormerName>& names) {
    CIndexSectionHead head;
    // The order of the tests matters: the head decodes only when the section is at least as long
    // as a head, so the subtraction in the last test cannot wrap.
    if (!DecodeIndexSectionHead(section, head) || head.strTag != kTag ||
        head.wVersion != kVersion || head.dwFingerprint != IndexFingerprint(header) ||
        section.size() - kIndexSectionHeadSize != head.dwLength) {
        return false;
    }
    const std::string_view body = section.substr(kIndexSectionHeadSize);
    CFnv1a checksum;
    checksum.Add(body);
    if (checksum.Value() != head.dwChecksum) return false;
    CBodyReader reader(body);
    int count = 0;
    if (!reader.Word(count)) return false;
    // Each name takes at least six bytes, so a damaged count cannot make this allocate much.
    if (static_cast<std::size_t>(count) > body.size() / 6) return false;
    // Names are decoded into a separate vector and moved out at the very end, so that a failure
    // halfway leaves the caller's `names` untouched.
    std::vector<CFormerName> decoded(static_cast<std::size_t>(count));
    const int inUse = header.MunicipalitiesInUse();
    for (CFormerName& name : decoded) {
        if (!ReadName(reader, inUse, name)) return false;
    }
    // Bytes left over mean that the counts and the body length disagree, and the section is
    // refused.
    if (!reader.AtEnd()) return false;
    names = std::move(decoded);
    return true;
}

std::vector<CFormerName> ReadFormerNames(const CDictionaryImage& image) {
    std::vector<CFormerName> names;
    // The result can be ignored, as a failed decoding leaves `names` empty. A missing section
    // arrives as an empty string and fails at the head.
    DecodeFormerNames(ReadIndexSection(image, kTag), image.Header(), names);
    return names;
}
