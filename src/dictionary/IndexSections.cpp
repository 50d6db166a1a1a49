/*
 * Writes, finds and checks the sections stored after the index proper, each a fixed head followed
 * by its body. ReadIndexSection goes from head to head by the stored body length and checks only
 * that a section fits in the stored bytes. Version, fingerprint and checksum are left to whoever
 * asked for the section, as ReadDataBlockSection shows.
 */
#include "dictionary/IndexSections.h"

#include "dictionary/DictionaryImage.h"
#include "dictionary/SectionBytes.h"

namespace {

// A walk over the sections stops after this many: a real index stores two.
constexpr int kMaxSections = 64;

}  // namespace

// Hashes the count in use, the prefecture entries and the municipality entries in use; what lies
// in unused entries has no effect. Changing the fields or their order would make the sections
// already stored look as if they belonged to another index.
std::uint32_t IndexFingerprint(const CHeader& header) {
    CFnv1a hash;
    hash.Add(header.m_wIndex2Used);
    for (const CIndex1& p : header.m_aIndex1) {
        hash.AddString(p.m_strName);
        hash.Add(p.m_wIndex2First);
        hash.Add(p.m_wIndex2Count);
    }
    const int inUse = header.MunicipalitiesInUse();
    for (int j = 0; j < inUse; ++j) {
        const CIndex2& m = header.m_aIndex2[j];
        hash.AddString(m.m_strName);
        hash.Add(m.m_dwOffset);
        hash.Add(m.m_wDetailCount);
    }
    return hash.Value();
}

std::string EncodeIndexSectionHead(std::string_view tag, std::uint16_t version,
                                   std::uint32_t fingerprint, std::uint32_t length,
                                   std::uint32_t checksum) {
    std::string out(tag.substr(0, 4));
    // The tag must fill exactly four bytes, since the decoder finds the other fields at fixed
    // offsets: version at 4, fingerprint at 6, length at 10, checksum at 14.
    out.resize(4, ' ');
    PutUint16(out, version);
    PutUint32(out, fingerprint);
    PutUint32(out, length);
    PutUint32(out, checksum);
    return out;
}

bool DecodeIndexSectionHead(std::string_view bytes, CIndexSectionHead& head) {
    if (bytes.size() < kIndexSectionHeadSize) return false;
    head.strTag = bytes.substr(0, 4);
    head.wVersion = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[4]) |
                                               static_cast<unsigned char>(bytes[5]) << 8);
    head.dwFingerprint = Uint32At(bytes, 6);
    head.dwLength = Uint32At(bytes, 10);
    head.dwChecksum = Uint32At(bytes, 14);
    return true;
}

std::string ReadIndexSection(const CDictionaryImage& image, std::string_view tag) {
    const std::uint64_t size = image.IndexExtraSize();
    std::uint64_t offset = 0;
    // offset never passes size, because a section that does not fit ends the walk below, so size -
    // offset cannot wrap.
    for (int n = 0; n < kMaxSections && size - offset >= kIndexSectionHeadSize; ++n) {
        const std::string bytes = image.ReadIndexExtra(offset, kIndexSectionHeadSize);
        CIndexSectionHead head;
        if (!DecodeIndexSectionHead(bytes, head)) return {};
        // The sum is made in 64 bits, as a damaged length near 4294967295 would wrap in 32 and
        // seem to fit.
        const std::uint64_t whole = kIndexSectionHeadSize + std::uint64_t{head.dwLength};
        if (whole > size - offset) return {};
        if (head.strTag == tag)
            return image.ReadIndexExtra(offset, static_cast<std::size_t>(whole));
        offset += whole;
    }
    return {};
}

std::string EncodeDataBlockSection(const CHeader& header, std::string_view tag,
                                   std::uint16_t version, const CDataBlockSection& section) {
    std::string body;
    for (const std::uint32_t value :
         {section.dwOffset, section.dwLength, section.dwFirst, section.dwSecond}) {
        PutUint32(body, value);
    }
    return EncodeIndexSectionHead(tag, version, IndexFingerprint(header),
                                  static_cast<std::uint32_t>(body.size()), Fnv1a(body)) +
           body;
}

// A section that is absent or of another version gives nullopt, while one that is present but
// unsound goes to `damaged`. That callback has to raise, since the code after it reads the body's
// four numbers.
std::optional<CDataBlockSection> ReadDataBlockSection(
    const CDictionaryImage& image, std::string_view tag, std::uint16_t version,
    const std::function<void(const std::string&)>& damaged) {
    const std::string section = ReadIndexSection(image, tag);
    CIndexSectionHead head;
    if (!DecodeIndexSectionHead(section, head) || head.wVersion != version) return std::nullopt;
    const std::string_view body = std::string_view(section).substr(kIndexSectionHeadSize);
    // The body is four 32-bit numbers, 16 bytes, in the order EncodeDataBlockSection writes them.
    if (body.size() != 16 || Fnv1a(body) != head.dwChecksum) {
        damaged("their section in the index is cut short or changed");
    }
    if (head.dwFingerprint != IndexFingerprint(image.Header())) {
        damaged("their section in the index was made for another index");
    }
    return CDataBlockSection{Uint32At(body, 0), Uint32At(body, 4), Uint32At(body, 8),
                             Uint32At(body, 12)};
}
