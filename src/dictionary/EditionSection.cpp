/*
 * Packs the list of a dictionary's sources into a section of the index file's extra bytes and
 * reads it back. The payload is a count byte, then for each source a kind byte, two
 * length-prefixed strings and a four-byte record count. The head ties it to one index by
 * fingerprint and to its own bytes by checksum. Reading answers an empty list when a check fails,
 * never a partial one.
 */
#include "dictionary/EditionSection.h"

#include <algorithm>

#include "dictionary/IndexSections.h"

namespace {

constexpr std::string_view kTag = "TVED";
constexpr std::uint16_t kVersion = 1;

void PutShortString(std::string& out, const std::string& s) {
    // The length must fit its single byte, so a string of 300 bytes is stored as its first 255.
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out += static_cast<char>(n);
    out.append(s, 0, n);
}

class CReader {
public:
    explicit CReader(std::string_view bytes) : m_rest(bytes) {}
    bool Byte(unsigned& b) {
        if (m_rest.empty()) return false;
        b = static_cast<unsigned char>(m_rest[0]);
        m_rest.remove_prefix(1);
        return true;
    }
    // The lowest byte comes first: 2C 01 00 00 gives 300. On false the bytes already taken stay
    // consumed, so the caller must stop reading.
    bool Number(std::uint32_t& value, int bytes) {
        value = 0;
        for (int k = 0; k < bytes; ++k) {
            unsigned b = 0;
            if (!Byte(b)) return false;
            value |= static_cast<std::uint32_t>(b) << (8 * k);
        }
        return true;
    }
    bool ShortString(std::string& s) {
        unsigned n = 0;
        if (!Byte(n) || m_rest.size() < n) return false;
        s.assign(m_rest.substr(0, n));
        m_rest.remove_prefix(n);
        return true;
    }

private:
    std::string_view m_rest;
};

}  // namespace

std::string EncodeEditionSection(const CHeader& header,
                                 const std::vector<CSourceEdition>& sources) {
    std::string payload;
    // This cap and the loop's bound must agree, or the reader would expect a different number of
    // sources than were written.
    payload += static_cast<char>(std::min<std::size_t>(sources.size(), 255));
    for (std::size_t k = 0; k < sources.size() && k < 255; ++k) {
        const CSourceEdition& source = sources[k];
        payload += static_cast<char>(source.m_kind);
        PutShortString(payload, source.m_strDate);
        PutShortString(payload, source.m_strName);
        for (int b = 0; b < 4; ++b) payload += static_cast<char>(source.m_dwRecords >> (8 * b));
    }
    CFnv1a checksum;
    checksum.Add(payload);
    return EncodeIndexSectionHead(kTag, kVersion, IndexFingerprint(header),
                                  static_cast<std::uint32_t>(payload.size()), checksum.Value()) +
           payload;
}

std::vector<CSourceEdition> ReadEditions(const CDictionaryImage& image) {
    const std::string section = ReadIndexSection(image, kTag);
    CIndexSectionHead head;
    if (!DecodeIndexSectionHead(section, head) || head.wVersion != kVersion ||
        head.dwFingerprint != IndexFingerprint(image.Header())) {
        return {};
    }
    const std::string_view payload = std::string_view(section).substr(kIndexSectionHeadSize);
    CFnv1a checksum;
    checksum.Add(payload);
    if (checksum.Value() != head.dwChecksum) return {};
    CReader reader(payload);
    std::uint32_t count = 0;
    if (!reader.Number(count, 1)) return {};
    // The count came from one byte, so at most 255 entries are allocated whatever the file holds.
    std::vector<CSourceEdition> sources(count);
    for (CSourceEdition& source : sources) {
        unsigned kind = 0;
        // Kinds other than 0 and 1 are refused before the cast below. Bytes left after the last
        // source are ignored.
        if (!reader.Byte(kind) || kind > 1 || !reader.ShortString(source.m_strDate) ||
            !reader.ShortString(source.m_strName) || !reader.Number(source.m_dwRecords, 4)) {
            return {};
        }
        source.m_kind = static_cast<CSourceEdition::EKind>(kind);
    }
    return sources;
}
