/*
 * Offices are packed into one block of the data file, grouped by the first three digits of their
 * code, and are read back a group at a time. The COfficeTable constructor reads just the index
 * section; the first Block call leads through ReadBlock to OpenDirectory, which loads the group
 * starts and checksums that later reads rely on. Find and All hand out pointers into the decoded
 * groups, so those must not outlive the table. Input that fails a check ends in Damaged, which
 * throws.
 */
#include "dictionary/OfficeSection.h"

#include <algorithm>

#include "dictionary/IndexSections.h"
#include "dictionary/SectionBytes.h"
#include "platform/Errors.h"

namespace {

constexpr std::string_view kBlockTag = "TVOB";
constexpr std::uint16_t kVersion = 1;
constexpr int kBlockCount = 1000;
constexpr std::size_t kBlockHeadSize = 4 + 2 + 4 + 4;
// The directory holds 1001 starts and 1000 checksums of four bytes each, 8004 bytes, so with the
// 14-byte head the records begin 8018 bytes into the block.
constexpr std::size_t kDirectorySize = (kBlockCount + 1) * 4 + kBlockCount * 4;
constexpr std::size_t kRecordFixedSize = 3 + 1 + 2;

// The block of a code: its first three digits.
int BlockOf(std::string_view code) {
    // "1000001" gives 100. The characters are not checked here, so the caller must pass at least
    // three digits; Find makes sure of that with IsCode.
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

// Fills the digits from the right, so 600001 becomes "0600001" and leading zeros survive. A number
// above 9999999 would lose its top digits, which is why DecodeRecords refuses those first.
std::string CodeText(std::uint32_t code) {
    std::string text(7, '0');
    for (int k = 6; k >= 0; --k, code /= 10) text[k] = static_cast<char>('0' + code % 10);
    return text;
}

bool IsCode(std::string_view code) {
    return code.size() == 7 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one block's records front to back; false on anything that does not fit.
bool DecodeRecords(std::string_view bytes, int n, int municipalitiesInUse,
                   std::vector<COffice>& offices) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (offices.size() >= kMaxOfficesPerBlock) return false;
        if (bytes.size() - at < kRecordFixedSize) return false;
        COffice office;
        // With kind 1 and code 1000001 the number is 0x010F4241: the low 24 bits give back the
        // code and the top byte the kind.
        const std::uint32_t number = Uint16At(bytes, at) | Uint16At(bytes, at + 2) << 16;
        const std::uint32_t code = number & 0xFFFFFF;
        const unsigned kind = number >> 24;
        office.m_wMunicipality = static_cast<std::uint16_t>(Uint16At(bytes, at + 4));
        at += kRecordFixedSize;
        if (code > 9999999) return false;
        office.m_strCode = CodeText(code);
        if (BlockOf(office.m_strCode) != n || kind > 1 ||
            office.m_wMunicipality >= municipalitiesInUse) {
            return false;
        }
        // Equal codes may follow each other, but a falling one is refused, because Find searches
        // the group by bisection.
        if (!offices.empty() && offices.back().m_strCode > office.m_strCode) return false;
        office.m_kind = static_cast<EOfficeKind>(kind);
        for (std::string* s :
             {&office.m_strTown, &office.m_strRest, &office.m_strName, &office.m_strKana}) {
            if (!TakeString(bytes, at, *s)) return false;
        }
        offices.push_back(std::move(office));
    }
    return true;
}

}  // namespace

std::string EncodeOfficeBlock(std::vector<COffice> offices) {
    // Comparing the text also sorts by number, as the codes have equal length. The loop below
    // depends on this order: k moves forward once through the offices and never returns for an
    // earlier group.
    std::stable_sort(offices.begin(), offices.end(),
                     [](const COffice& a, const COffice& b) { return a.m_strCode < b.m_strCode; });
    std::string records;
    std::vector<std::uint32_t> starts(kBlockCount + 1, 0);
    std::vector<std::uint32_t> checksums(kBlockCount, 0);
    std::size_t k = 0;
    for (int n = 0; n < kBlockCount; ++n) {
        // A group without offices gets the same start as the next one and the checksum of zero
        // bytes.
        starts[n] = static_cast<std::uint32_t>(records.size());
        const std::size_t begin = records.size();
        for (; k < offices.size() && BlockOf(offices[k].m_strCode) == n; ++k) {
            const COffice& office = offices[k];
            // stoul reads decimal even with leading zeros, so "0600001" is stored as 600001. Seven
            // digits fit in 24 bits, which leaves the top byte free for the kind.
            PutUint32(records, static_cast<std::uint32_t>(std::stoul(office.m_strCode)) |
                                   static_cast<std::uint32_t>(office.m_kind) << 24);
            PutUint16(records, office.m_wMunicipality);
            PutString(records, office.m_strTown);
            PutString(records, office.m_strRest);
            PutString(records, office.m_strName);
            PutString(records, office.m_strKana);
        }
        checksums[n] = Fnv1a(std::string_view(records).substr(begin));
    }
    starts[kBlockCount] = static_cast<std::uint32_t>(records.size());

    std::string block(kBlockTag);
    PutUint16(block, kVersion);
    PutUint32(block, static_cast<std::uint32_t>(offices.size()));
    PutUint32(block, static_cast<std::uint32_t>(records.size()));
    for (std::uint32_t s : starts) PutUint32(block, s);
    for (std::uint32_t c : checksums) PutUint32(block, c);
    return block + records;
}

std::string EncodeOfficeSection(const CHeader& header, std::uint64_t offset,
                                std::string_view block) {
    const std::uint32_t count = block.size() >= 10 ? Uint32At(block, 6) : 0;
    // The checksum stops at the end of the directory, so OpenDirectory can verify it without
    // reading the records, which have their own checksums there.
    const std::uint32_t headChecksum =
        Fnv1a(block.substr(0, std::min(block.size(), kBlockHeadSize + kDirectorySize)));
    return EncodeDataBlockSection(header, kOfficeSectionTag, kVersion,
                                  {static_cast<std::uint32_t>(offset),
                                   static_cast<std::uint32_t>(block.size()), count, headChecksum});
}

// Without an image or a section m_bPresent stays false, and Find and All return nothing without
// touching the data file.
COfficeTable::COfficeTable(const CDictionaryImage* image) : m_pImage(image) {
    if (!image) return;
    const std::optional<CDataBlockSection> section = ReadDataBlockSection(
        *image, kOfficeSectionTag, kVersion, [this](const std::string& what) { Damaged(what); });
    if (!section) return;
    m_bPresent = true;
    m_section = *section;
}

void COfficeTable::Damaged(const std::string& what) const {
    throw CFileException(CFileException::badLength,
                         "The dictionary's office records are damaged: " + what + ".");
}

// Decodes into local vectors and sets the members last, so a throw leaves m_bDirectoryRead false
// and the next call starts over.
void COfficeTable::OpenDirectory() const {
    if (m_bDirectoryRead) return;
    // The minimum length also keeps the later subtraction from dwLength from wrapping.
    if (!m_section.LiesWithin(m_pImage->DataLength()) ||
        m_section.dwLength < kBlockHeadSize + kDirectorySize) {
        Damaged("they lie outside the data file");
    }
    const std::string head =
        m_pImage->ReadData(m_section.dwOffset, kBlockHeadSize + kDirectorySize);
    if (head.size() != kBlockHeadSize + kDirectorySize || Fnv1a(head) != m_section.dwSecond ||
        head.compare(0, 4, kBlockTag) != 0 || Uint16At(head, 4) != kVersion ||
        Uint32At(head, 6) != m_section.dwFirst) {
        Damaged("their directory does not check out");
    }
    const std::uint64_t recordsLength = Uint32At(head, 10);
    if (recordsLength != m_section.dwLength - kBlockHeadSize - kDirectorySize) {
        Damaged("their length does not check out");
    }
    std::vector<std::uint32_t> starts(kBlockCount + 1), checksums(kBlockCount);
    for (int n = 0; n <= kBlockCount; ++n) {
        starts[n] = Uint32At(head, kBlockHeadSize + 4 * n);
        // Starts that never fall and stay within the records let ReadBlock take the difference of
        // two neighbours as a size.
        if ((n > 0 && starts[n] < starts[n - 1]) || starts[n] > recordsLength) {
            Damaged("their directory does not check out");
        }
    }
    if (starts[0] != 0 || starts[kBlockCount] != recordsLength) {
        Damaged("their directory does not check out");
    }
    for (int n = 0; n < kBlockCount; ++n) {
        checksums[n] = Uint32At(head, kBlockHeadSize + 4 * (kBlockCount + 1) + 4 * n);
    }
    m_aStarts = std::move(starts);
    m_aChecksums = std::move(checksums);
    m_bDirectoryRead = true;
}

const std::vector<COffice>& COfficeTable::Block(int n) const {
    return m_blocks.Get(static_cast<std::size_t>(n), [this, n] { return ReadBlock(n); });
}

std::unique_ptr<const std::vector<COffice>> COfficeTable::ReadBlock(int n) const {
    OpenDirectory();
    const std::uint64_t recordsAt = m_section.dwOffset + kBlockHeadSize + kDirectorySize;
    const std::size_t size = m_aStarts[n + 1] - m_aStarts[n];
    const std::string bytes = m_pImage->ReadData(recordsAt + m_aStarts[n], size);
    auto offices = std::make_unique<std::vector<COffice>>();
    const int inUse = m_pImage->Header().MunicipalitiesInUse();
    if (bytes.size() != size || Fnv1a(bytes) != m_aChecksums[n] ||
        !DecodeRecords(bytes, n, inUse, *offices)) {
        Damaged("the block of codes " + std::to_string(n) + " does not check out");
    }
    return offices;
}

std::vector<const COffice*> COfficeTable::Find(std::string_view code) const {
    std::vector<const COffice*> found;
    if (!m_bPresent || !IsCode(code)) return found;
    const std::vector<COffice>& block = Block(BlockOf(code));
    auto it =
        std::lower_bound(block.begin(), block.end(), code,
                         [](const COffice& o, std::string_view c) { return o.m_strCode < c; });
    // lower_bound stops at the first office of the code, so walking on while the code matches
    // collects its duplicates in stored order.
    for (; it != block.end() && it->m_strCode == code; ++it) found.push_back(&*it);
    return found;
}

// Goes through Block, so the result ascends by code, and one damaged group makes the whole call
// throw.
std::vector<const COffice*> COfficeTable::All() const {
    std::vector<const COffice*> all;
    if (!m_bPresent) return all;
    for (int n = 0; n < kBlockCount; ++n) {
        for (const COffice& office : Block(n)) all.push_back(&office);
    }
    return all;
}
