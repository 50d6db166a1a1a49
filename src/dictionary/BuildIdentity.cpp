/*
 * Makes and checks the mark that pairs an index with its data file. During a build, CDataDigest
 * hashes the data bytes, Identity() packs hash, length and index fingerprint into 16 bytes, and
 * the two Encode functions write these into an index section and a trailer. On opening,
 * CheckBuildIdentity decodes both copies and compares the 16 bytes; the editions serve only its
 * messages. Encoders and decoders each spell out the layout, so a change to one side must be made
 * on the other.
 */
#include "dictionary/BuildIdentity.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dictionary/DictionaryImage.h"
#include "dictionary/IndexSections.h"
#include "dictionary/SectionBytes.h"

namespace {

constexpr std::string_view kTag = "TVID";
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kIdSize = 16;
constexpr std::size_t kEditionSize = 10;
// The trailer's checksum covers everything before itself: 40 - 4 = 36 bytes.
constexpr std::size_t kTrailerChecked = kBuildTrailerSize - 4;

void PutUint64(std::string& out, std::uint64_t q) {
    PutUint32(out, static_cast<std::uint32_t>(q));
    PutUint32(out, static_cast<std::uint32_t>(q >> 32));
}

std::string EditionText(const std::string& edition) {
    return edition.empty() ? "edition unknown" : "edition " + edition;
}

// The identity the index's section records; nullopt with `damaged` set when the section is there
// but cannot be trusted, nullopt alone when there is none (or a later writer's version).
std::optional<CBuildIdentity> IndexIdentity(const CDictionaryImage& image, bool& damaged) {
    damaged = false;
    const std::string section = ReadIndexSection(image, kTag);
    CIndexSectionHead head;
    if (!DecodeIndexSectionHead(section, head) || head.wVersion != kVersion) return std::nullopt;
    const std::string_view body = std::string_view(section).substr(kIndexSectionHeadSize);
    CBuildIdentity identity;
    std::size_t at = kIdSize;
    // The length test comes first because the edition is read from offset 16 of the body.
    // TakeString moves `at` past the string, so the comparison with body.size() catches surplus
    // bytes: a ten-byte edition makes a body of 16 + 1 + 10 = 27 bytes, and `at` must end at 27.
    // The fingerprint catches an intact section that belongs to another header.
    damaged = body.size() < kIdSize || Fnv1a(body) != head.dwChecksum ||
              head.dwFingerprint != IndexFingerprint(image.Header()) ||
              !TakeString(body, at, identity.m_strEdition) || at != body.size() ||
              identity.m_strEdition.size() > kEditionSize;
    if (damaged) return std::nullopt;
    std::memcpy(identity.m_id.data(), body.data(), kIdSize);
    return identity;
}

// The identity the data file's trailer records, or nullopt when it has no sound trailer (cut
// short, changed, or written before trailers).
std::optional<CBuildIdentity> DataIdentity(const CDictionaryImage& image) {
    const std::uint64_t length = image.DataLength();
    if (length < kBuildTrailerSize) return std::nullopt;
    const std::string trailer = image.ReadData(length - kBuildTrailerSize, kBuildTrailerSize);
    const std::string_view t = trailer;
    // The size is tested first because a read may come back short and the offsets are fixed:
    // version at 4, identity at 6, edition at 22, length at 32, checksum at 36. The recorded
    // length must fit the file: one of 1040 bytes must record 1000.
    if (t.size() != kBuildTrailerSize || t.substr(0, 4) != kTag || Uint16At(t, 4) != kVersion ||
        Uint32At(t, kTrailerChecked) != Fnv1a(t.substr(0, kTrailerChecked)) ||
        Uint32At(t, 32) != length - kBuildTrailerSize) {
        return std::nullopt;
    }
    CBuildIdentity identity;
    std::memcpy(identity.m_id.data(), t.data() + 6, kIdSize);
    const std::string_view edition = t.substr(6 + kIdSize, kEditionSize);
    // An edition that fills all ten bytes has no 0 byte; find then gives npos and the minimum
    // keeps the whole field.
    identity.m_strEdition.assign(edition.substr(0, std::min(edition.find('\0'), edition.size())));
    return identity;
}

}  // namespace

void CDataDigest::Add(std::string_view bytes) {
    // The hash carries over between calls, so bytes may arrive in pieces of any size if their
    // order is the file's. The cast keeps bytes from 0x80 up from being sign-extended.
    for (char c : bytes) m_qwHash = (m_qwHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

CBuildIdentity CDataDigest::Identity(std::uint32_t dataLength, const CHeader& header,
                                     const std::string& edition) const {
    std::string bytes;
    // 8 + 4 + 4 bytes fill kIdSize exactly. The edition is left out, so it cannot make two builds
    // of the same content differ.
    PutUint64(bytes, m_qwHash);
    PutUint32(bytes, dataLength);
    PutUint32(bytes, IndexFingerprint(header));
    CBuildIdentity identity;
    std::memcpy(identity.m_id.data(), bytes.data(), kIdSize);
    identity.m_strEdition = edition.substr(0, kEditionSize);
    return identity;
}

std::string EncodeBuildIdentitySection(const CHeader& header, const CBuildIdentity& identity) {
    std::string body(reinterpret_cast<const char*>(identity.m_id.data()), kIdSize);
    // Cut to ten bytes because IndexIdentity treats a longer edition as damage.
    PutString(body, identity.m_strEdition.substr(0, kEditionSize));
    return EncodeIndexSectionHead(kTag, kVersion, IndexFingerprint(header),
                                  static_cast<std::uint32_t>(body.size()), Fnv1a(body)) +
           body;
}

std::string EncodeBuildTrailer(const CBuildIdentity& identity, std::uint32_t dataLength) {
    std::string out(kTag);
    PutUint16(out, kVersion);
    out.append(reinterpret_cast<const char*>(identity.m_id.data()), kIdSize);
    std::string edition = identity.m_strEdition.substr(0, kEditionSize);
    edition.resize(kEditionSize, '\0');
    out += edition;
    PutUint32(out, dataLength);
    // The argument is worked out before anything is appended, so the checksum covers just the 36
    // bytes written so far.
    PutUint32(out, Fnv1a(out));
    return out;
}

std::string CheckBuildIdentity(const CDictionaryImage& image, const std::string& indexPath,
                               const std::string& dataPath) {
    bool damaged = false;
    const std::optional<CBuildIdentity> index = IndexIdentity(image, damaged);
    if (damaged) {
        return indexPath + " is damaged: its build identity is cut short or changed, so " +
               dataPath + " cannot be told to belong to it.";
    }
    // An index without an identity, or with a section of another version, is accepted without
    // reading the data file.
    if (!index) return {};
    const std::string refused = indexPath + " (" + EditionText(index->m_strEdition) + ") and " +
                                dataPath + " do not belong together: ";
    const std::optional<CBuildIdentity> data = DataIdentity(image);
    if (!data) {
        return refused +
               "the data file carries no build identity at its end (it is cut short, "
               "damaged or from an older build). Use the two files of one build.";
    }
    if (data->m_id != index->m_id) {
        return refused + "the data file is of another build (" + EditionText(data->m_strEdition) +
               "). Use the two files of one build.";
    }
    return {};
}
