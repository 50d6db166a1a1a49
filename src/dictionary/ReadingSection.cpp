/*
 * Encodes the readings into one checksummed block and the index section that names it, and serves
 * them back on demand. The block must be complete first, since the section stores its length and
 * the checksum of its head. When reading, the constructor looks only at the section; the first
 * lookup in range opens the head and fills the directory vectors, which ReadRun needs to locate
 * and check one municipality. Whatever fails a check ends in Damaged, which throws.
 */
#include "dictionary/ReadingSection.h"

#include <algorithm>

#include "dictionary/IndexSections.h"
#include "dictionary/SectionBytes.h"
#include "platform/Errors.h"

namespace {

constexpr std::string_view kBlockTag = "TVKB";
constexpr std::uint16_t kVersion = 1;
// Tag, version, municipality count and readings length: 12 bytes, so the length sits at byte 8 and
// the prefecture strings begin at byte 12.
constexpr std::size_t kFixedHeadSize = 4 + 2 + 2 + 4;

const std::string kNoReading;
const CRunReadings kNoRunReadings;

// One municipality's readings; false on anything that does not fit its run of `records`.
bool DecodeRun(std::string_view bytes, std::uint32_t records, CRunReadings& run) {
    std::size_t at = 0;
    if (!TakeString(bytes, at, run.m_strMunicipality)) return false;
    // TakeString never moves `at` past the end, so the subtraction cannot wrap. The stored count
    // must equal the index's, which keeps town readings and records paired by position.
    if (bytes.size() - at < 2 || Uint16At(bytes, at) != records) return false;
    at += 2;
    run.m_aTowns.resize(records);
    for (std::string& town : run.m_aTowns) {
        if (!TakeString(bytes, at, town)) return false;
    }
    return at == bytes.size();
}

}  // namespace

std::string EncodeReadingBlock(const std::vector<std::string>& prefectures,
                               const std::vector<CRunReadings>& runs) {
    std::string readings;
    std::vector<std::uint32_t> starts, checksums;
    for (const CRunReadings& run : runs) {
        starts.push_back(static_cast<std::uint32_t>(readings.size()));
        const std::size_t begin = readings.size();
        PutString(readings, run.m_strMunicipality);
        PutUint16(readings, static_cast<std::uint32_t>(run.m_aTowns.size()));
        for (const std::string& town : run.m_aTowns) PutString(readings, town);
        checksums.push_back(Fnv1a(std::string_view(readings).substr(begin)));
    }
    // One extra offset closes the last run, so every run's size is starts[j + 1] - starts[j]: runs
    // of 10 and 6 bytes give 0, 10, 16.
    starts.push_back(static_cast<std::uint32_t>(readings.size()));

    std::string block(kBlockTag);
    PutUint16(block, kVersion);
    PutUint16(block, static_cast<std::uint32_t>(runs.size()));
    PutUint32(block, static_cast<std::uint32_t>(readings.size()));
    for (int i = 0; i < kPrefectureCount; ++i) {
        // Missing prefectures become empty strings, because OpenHead takes exactly 47.
        PutString(block, i < static_cast<int>(prefectures.size()) ? prefectures[i] : "");
    }
    for (std::uint32_t s : starts) PutUint32(block, s);
    for (std::uint32_t c : checksums) PutUint32(block, c);
    return block + readings;
}

std::string EncodeReadingSection(const CHeader& header, std::uint64_t offset,
                                 std::string_view block) {
    // The head is what the readings leave over: a 500-byte block with 300 at byte 8 has a 200-byte
    // head. The min keeps an oversized value from wrapping the subtraction; a block under 12 bytes
    // counts as all head.
    const std::size_t readings = block.size() >= 12 ? Uint32At(block, 8) : 0;
    const std::size_t headLength = block.size() - std::min(readings, block.size());
    return EncodeDataBlockSection(
        header, kReadingSectionTag, kVersion,
        {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(block.size()),
         static_cast<std::uint32_t>(headLength), Fnv1a(block.substr(0, headLength))});
}

CReadingTable::CReadingTable(const CDictionaryImage* image) : m_pImage(image) {
    if (!image) return;
    const std::optional<CDataBlockSection> section = ReadDataBlockSection(
        *image, kReadingSectionTag, kVersion, [this](const std::string& what) { Damaged(what); });
    if (!section) return;
    m_bPresent = true;
    m_section = *section;
}

void CReadingTable::Damaged(const std::string& what) const {
    throw CFileException(CFileException::badLength,
                         "The dictionary's readings are damaged: " + what + ".");
}

void CReadingTable::OpenHead() const {
    // Tested before any read, so the fixed fields exist and dwLength - HeadLength() below cannot
    // wrap.
    if (!m_section.LiesWithin(m_pImage->DataLength()) || HeadLength() > m_section.dwLength ||
        HeadLength() < kFixedHeadSize) {
        Damaged("they lie outside the data file");
    }
    const std::string head = m_pImage->ReadData(m_section.dwOffset, HeadLength());
    const auto inUse = static_cast<std::uint32_t>(m_pImage->Header().MunicipalitiesInUse());
    if (head.size() != HeadLength() || Fnv1a(head) != m_section.dwSecond ||
        head.compare(0, 4, kBlockTag) != 0 || Uint16At(head, 4) != kVersion ||
        Uint16At(head, 6) != inUse || Uint32At(head, 8) != m_section.dwLength - HeadLength()) {
        Damaged("their head does not check out");
    }
    const std::uint32_t readingsLength = Uint32At(head, 8);
    std::size_t at = kFixedHeadSize;
    std::vector<std::string> prefectures(kPrefectureCount);
    for (std::string& prefecture : prefectures) {
        if (!TakeString(head, at, prefecture)) Damaged("their head does not check out");
    }
    // The offsets and checksums must fill the rest of the head exactly, which keeps the reads
    // below in bounds: 3 municipalities need (2 * 3 + 1) * 4 = 28 bytes.
    if (head.size() - at != (2 * static_cast<std::size_t>(inUse) + 1) * 4) {
        Damaged("their directory does not check out");
    }
    std::vector<std::uint32_t> starts(inUse + 1), checksums(inUse);
    for (std::uint32_t j = 0; j <= inUse; ++j) {
        starts[j] = Uint32At(head, at + 4 * j);
        // Offsets may repeat but not fall; otherwise the size computed in ReadRun would wrap.
        if ((j > 0 && starts[j] < starts[j - 1]) || starts[j] > readingsLength) {
            Damaged("their directory does not check out");
        }
    }
    if (starts[0] != 0 || starts[inUse] != readingsLength) {
        Damaged("their directory does not check out");
    }
    for (std::uint32_t j = 0; j < inUse; ++j)
        checksums[j] = Uint32At(head, at + 4 * (inUse + 1 + j));
    // Members change only after every check has passed, so a throw leaves the head unread and the
    // next lookup tries again.
    m_aPrefectures = std::move(prefectures);
    m_aStarts = std::move(starts);
    m_aChecksums = std::move(checksums);
    m_runs.Reset(inUse);
    // Must come last: a thread whose acquire load sees true also sees the vectors and slots set
    // above, and then reads them without the lock.
    m_bHeadRead.store(true, std::memory_order_release);
}

const std::string& CReadingTable::Prefecture(int i) const {
    if (!m_bPresent || i < 0 || i >= kPrefectureCount) return kNoReading;
    if (!m_bHeadRead.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested again under the lock, since another thread may have opened the head while this
        // one waited.
        if (!m_bHeadRead.load(std::memory_order_relaxed)) OpenHead();
    }
    return m_aPrefectures[i];
}

const CRunReadings& CReadingTable::Run(int j) const {
    if (!m_bPresent || j < 0) return kNoRunReadings;
    if (!m_bHeadRead.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bHeadRead.load(std::memory_order_relaxed)) OpenHead();
    }
    if (j >= static_cast<int>(m_runs.Size())) return kNoRunReadings;
    return m_runs.Get(static_cast<std::size_t>(j), [this, j] { return ReadRun(j); });
}

std::unique_ptr<const CRunReadings> CReadingTable::ReadRun(int j) const {
    // Stored starts count from the end of the head: section offset 1000, head 200 and start 10
    // give file position 1210. The sum is 64-bit so that it cannot wrap.
    const std::uint64_t readingsAt = std::uint64_t{m_section.dwOffset} + HeadLength();
    const std::size_t size = m_aStarts[j + 1] - m_aStarts[j];
    const std::string bytes = m_pImage->ReadData(readingsAt + m_aStarts[j], size);
    auto run = std::make_unique<CRunReadings>();
    if (bytes.size() != size || Fnv1a(bytes) != m_aChecksums[j] ||
        !DecodeRun(bytes, m_pImage->Header().m_aIndex2[j].m_wDetailCount, *run)) {
        Damaged("those of municipality " + std::to_string(j) + " do not check out");
    }
    return run;
}
