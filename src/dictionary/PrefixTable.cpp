/*
 * Gathers, for each three-digit code prefix, the names of the municipalities that use it, joined
 * by "|", and a sorted list of which code occurs in which municipality. AddRecords collects both
 * run by run, Build sorts and joins them, and EncodePrefixTable writes them as blocks behind a
 * directory of starts and checksums. On the way back, CStoredPrefixTable::Open must succeed before
 * ReadBlock is called, since it loads the directory that locates and verifies each block.
 * DecodePrefixTable does both over bytes in memory to rebuild the whole table.
 */
#include "dictionary/PrefixTable.h"

#include <algorithm>

#include "dictionary/SectionBytes.h"
#include "platform/MbString.h"

namespace {

constexpr std::string_view kStoredTag = "TVPX";
constexpr std::uint16_t kStoredVersion = 3;
constexpr std::size_t kStoredHeaderSize = 4 + 2 + 4 + 4 + 4;

std::uint32_t Checksum(std::string_view bytes) {
    CFnv1a hash;
    hash.Add(bytes);
    return hash.Value();
}

// Reads the stored form front to back; every read checks what is left and fails instead.
class CByteReader {
public:
    explicit CByteReader(std::string_view bytes) : m_rest(bytes) {}

    // Takes nothing when fewer than n bytes are left. The view points into the reader's input, so
    // it lasts no longer than those bytes.
    bool Take(std::size_t n, std::string_view& out) {
        if (m_rest.size() < n) return false;
        out = m_rest.substr(0, n);
        m_rest.remove_prefix(n);
        return true;
    }
    bool Uint16(std::uint16_t& w) {
        std::string_view b;
        if (!Take(2, b)) return false;
        w = static_cast<std::uint16_t>(Byte(b, 0) | Byte(b, 1) << 8);
        return true;
    }
    bool Uint32(std::uint32_t& dw) {
        std::uint16_t low = 0, high = 0;
        if (!Uint16(low) || !Uint16(high)) return false;
        dw = low | static_cast<std::uint32_t>(high) << 16;
        return true;
    }
    bool AtEnd() const { return m_rest.empty(); }

private:
    static unsigned Byte(std::string_view b, std::size_t i) {
        return static_cast<unsigned char>(b[i]);
    }
    std::string_view m_rest;
};

// Whether `name` already stands between separators of `entry`.
bool EntryNames(std::string_view entry, std::string_view name) {
    // Compares whole pieces, so a name that is merely part of a longer one does not match. In code
    // page 932 the byte 0x7C can be the second half of a double-byte character, hence MbFind and
    // not a plain find.
    for (std::size_t start = 0; start <= entry.size();) {
        const std::size_t bar = MbFind(entry, '|', start);
        const std::size_t end = bar == std::string_view::npos ? entry.size() : bar;
        if (entry.substr(start, end - start) == name) return true;
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return false;
}

// The name the table writes for entry j, or "" when GetAddress could never find it through one:
// an empty name, or a single-byte "|" inside it, which the split would take for a separator.
std::string ListedName(const CHeader& header, int j) {
    const int i = header.PrefectureOf(j);
    if (i < 0) return {};
    const std::string& prefecture = header.m_aIndex1[i].m_strName;
    const std::string& municipality = header.m_aIndex2[j].m_strName;
    if (prefecture.empty() || municipality.empty()) return {};
    std::string name = prefecture + municipality;
    return MbFind(name, '|') == std::string::npos ? name : std::string();
}

constexpr int kHolderShift = 12;  // room for municipality entries 0..4095
static_assert(kMunicipalityCapacity <= 1 << kHolderShift);
constexpr std::size_t kStoredHolderSize = 5;
constexpr std::size_t kDirectoryRecordSize = 12;
// Each 12-byte record holds the start of the entry text, the index of the first holder and a
// checksum. One record more than there are blocks marks where the last block ends.
constexpr std::size_t kDirectorySize = (kPrefixEntryCount + 1) * kDirectoryRecordSize;
// The number of codes that share three leading digits: 1000000 to 1009999 are block 100.
constexpr std::int32_t kCodesPerBlock = 10000;

std::uint32_t ReadUint32(std::string_view bytes, std::size_t at) {
    const auto b = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k]));
    };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::uint32_t HolderCode(std::string_view holder) {
    const auto b = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(holder[k]));
    };
    return b(0) | b(1) << 8 | b(2) << 16;
}
std::uint32_t HolderEntry(std::string_view holder) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(holder[3])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(holder[4])) << 8;
}

}  // namespace

// Puts the code above the 12 entry bits, so keys sort by code and then by entry: code 1000001 with
// entry 5 gives 1000001 * 4096 + 5 = 4096004101. The largest codes need more than 32 bits, hence
// the widening before the shift.
std::uint64_t HolderKey(std::int32_t code, int j) {
    return static_cast<std::uint64_t>(code) << kHolderShift | static_cast<std::uint64_t>(j);
}

// A code for which AllDigitCode gives a negative number has no holder key, since AddRecords skips
// it, so the answer is true: the table cannot rule it out.
bool CPrefixTable::MayHold(int j, std::string_view code) const {
    const std::int32_t number = AllDigitCode(code);
    return number < 0 || MayHoldNumber(j, number);
}

bool CPrefixTable::MayHoldNumber(int j, std::int32_t number) const {
    return std::binary_search(m_aCodeHolders.begin(), m_aCodeHolders.end(), HolderKey(number, j));
}

// Finds the keys from code n * 10000 up to but not including (n + 1) * 10000, both with entry 0 so
// that no entry of a code is cut off. The span points into m_aCodeHolders and is void once that
// vector is reallocated.
std::span<const std::uint64_t> CPrefixTable::HolderKeys(int n) const {
    const auto first = std::lower_bound(m_aCodeHolders.begin(), m_aCodeHolders.end(),
                                        HolderKey(n * kCodesPerBlock, 0));
    const auto end =
        std::lower_bound(first, m_aCodeHolders.end(), HolderKey((n + 1) * kCodesPerBlock, 0));
    return {first, end};
}

int PrefixEntryNumber(std::string_view code) {
    const int n = MbAtoi(code.substr(0, 3));
    return n >= 0 && n < kPrefixEntryCount ? n : -1;
}

CPrefixTableBuilder::CPrefixTableBuilder(const CHeader& header)
    : m_header(header), m_aPrefixesOf(header.MunicipalitiesInUse()) {}

// Ignores an entry number that is not in use. Runs may come in any order and repeat codes, because
// Build sorts the keys and drops duplicates.
void CPrefixTableBuilder::AddRecords(int j, const CDetail* records, int count) {
    if (j < 0 || j >= static_cast<int>(m_aPrefixesOf.size())) return;
    for (int k = 0; k < count; ++k) {
        const std::string& code = records[k].m_strCode;
        if (code.size() != 7) continue;  // GetAddress looks only for 7-byte codes
        const int n = PrefixEntryNumber(code);
        if (n >= 0) m_aPrefixesOf[j].set(n);
        const std::int32_t number = AllDigitCode(code);
        if (number >= 0) m_aCodeHolders.push_back(HolderKey(number, j));
    }
}

CPrefixTable CPrefixTableBuilder::Build() const {
    CPrefixTable table;
    table.m_aCodeHolders = m_aCodeHolders;
    std::sort(table.m_aCodeHolders.begin(), table.m_aCodeHolders.end());
    table.m_aCodeHolders.erase(
        std::unique(table.m_aCodeHolders.begin(), table.m_aCodeHolders.end()),
        table.m_aCodeHolders.end());
    PrefixEntries& entries = table.m_aEntries;
    // Going through the municipalities in index order fixes the order of the names within an
    // entry. One whose ListedName is empty adds no name, though its holder keys stay in the table.
    for (int j = 0; j < static_cast<int>(m_aPrefixesOf.size()); ++j) {
        if (m_aPrefixesOf[j].none()) continue;
        const std::string name = ListedName(m_header, j);
        if (name.empty()) continue;
        for (int n = 0; n < kPrefixEntryCount; ++n) {
            if (!m_aPrefixesOf[j].test(n)) continue;
            std::string& entry = entries[n];
            if (EntryNames(entry, name)) continue;  // a second entry of the same name
            if (!entry.empty()) entry += '|';
            entry += name;
        }
    }
    return table;
}

std::string EncodePrefixTable(const CHeader& header, const CPrefixTable& table) {
    // The holder keys as stored: 5 bytes each (code as 24 bits, entry as 16 bits), in the table's
    // ascending order, so that reading them back needs no sort.
    std::string entries, holders, directory;
    // h runs on from block to block, which works because the keys ascend by code.
    std::size_t h = 0;
    // The extra round writes the closing record: the total text length, the total holder count and
    // 0 for a checksum.
    for (int n = 0; n <= kPrefixEntryCount; ++n) {
        const std::size_t entryStart = entries.size();
        const std::size_t holderStart = h;
        const auto blockEnd = static_cast<std::uint64_t>(n + 1) * kCodesPerBlock;
        if (n < kPrefixEntryCount) {
            entries += table.m_aEntries[n];
            while (h < table.m_aCodeHolders.size() &&
                   (table.m_aCodeHolders[h] >> kHolderShift) < blockEnd) {
                const std::uint64_t key = table.m_aCodeHolders[h++];
                const auto code = static_cast<std::uint32_t>(key >> kHolderShift);
                const auto j = static_cast<std::uint16_t>(key & ((1u << kHolderShift) - 1));
                holders += static_cast<char>(code & 0xFF);
                holders += static_cast<char>(code >> 8 & 0xFF);
                holders += static_cast<char>(code >> 16 & 0xFF);
                holders += static_cast<char>(j & 0xFF);
                holders += static_cast<char>(j >> 8);
            }
        }
        PutUint32(directory, static_cast<std::uint32_t>(entryStart));
        // This is a count of holders, not of bytes; ReadBlock multiplies it by 5.
        PutUint32(directory, static_cast<std::uint32_t>(holderStart));
        CFnv1a block;
        if (n < kPrefixEntryCount) {
            block.Add(std::string_view(entries).substr(entryStart));
            block.Add(std::string_view(holders).substr(holderStart * kStoredHolderSize));
        }
        PutUint32(directory, n < kPrefixEntryCount ? block.Value() : 0);
    }
    std::string out(kStoredTag);
    PutUint16(out, kStoredVersion);
    PutUint32(out, IndexFingerprint(header));
    PutUint32(out, static_cast<std::uint32_t>(directory.size() + entries.size() + holders.size()));
    // Covers the directory alone. The blocks are covered by the checksums inside it, so a single
    // block can be verified without reading the others.
    PutUint32(out, Checksum(directory));
    return out + directory + entries + holders;
}

std::string EncodePrefixTableExtra(const CHeader& header,
                                   const std::vector<std::vector<CDetail>>& runs) {
    CPrefixTableBuilder builder(header);
    // The position in runs is the municipality's entry number; AddRecords drops runs past the
    // entries in use.
    for (std::size_t j = 0; j < runs.size(); ++j) {
        builder.AddRecords(static_cast<int>(j), runs[j].data(), static_cast<int>(runs[j].size()));
    }
    return EncodePrefixTable(header, builder.Build());
}

// extraSize may exceed the table's own size, since other sections can follow it. A check that
// fails gives false.
bool CStoredPrefixTable::Open(const Read& read, std::uint64_t extraSize, const CHeader& header) {
    if (extraSize < kStoredHeaderSize + kDirectorySize) return false;
    const std::string head = read(0, kStoredHeaderSize + kDirectorySize);
    if (head.size() != kStoredHeaderSize + kDirectorySize) return false;
    CByteReader reader(head);
    std::string_view tag, directory;
    std::uint16_t version = 0;
    std::uint32_t fingerprint = 0, length = 0, checksum = 0;
    if (!reader.Take(kStoredTag.size(), tag) || tag != kStoredTag) return false;
    if (!reader.Uint16(version) || version != kStoredVersion) return false;
    if (!reader.Uint32(fingerprint) || !reader.Uint32(length) || !reader.Uint32(checksum)) {
        return false;
    }
    // The lower bound keeps the subtraction for rest from wrapping; the upper one keeps the body
    // within the extra bytes.
    if (length < kDirectorySize || length > extraSize - kStoredHeaderSize) return false;
    if (!reader.Take(kDirectorySize, directory) || Checksum(directory) != checksum) return false;
    if (fingerprint != IndexFingerprint(header)) return false;
    m_directory = directory;
    const std::uint32_t entriesLength = DirectoryValue(kPrefixEntryCount, 0);
    const std::uint32_t holderCount = DirectoryValue(kPrefixEntryCount, 1);
    const std::uint64_t rest = length - kDirectorySize;
    // The 64-bit product matters: a large holder count times 5 would wrap in 32 bits and could
    // then match a wrong length.
    if (entriesLength > rest ||
        rest - entriesLength != std::uint64_t{holderCount} * kStoredHolderSize) {
        m_directory.clear();
        return false;
    }
    // With starts that never fall and a closing record that fits the body, the lengths ReadBlock
    // computes cannot wrap or run past it.
    for (int n = 0; n < kPrefixEntryCount; ++n) {
        if (DirectoryValue(n, 0) > DirectoryValue(n + 1, 0) ||
            DirectoryValue(n, 1) > DirectoryValue(n + 1, 1)) {
            m_directory.clear();
            return false;
        }
    }
    m_qwEntriesAt = kStoredHeaderSize + kDirectorySize;
    m_qwHoldersAt = m_qwEntriesAt + entriesLength;
    m_nInUse = header.MunicipalitiesInUse();
    return true;
}

std::uint32_t CStoredPrefixTable::DirectoryValue(int n, int field) const {
    return ReadUint32(m_directory, static_cast<std::size_t>(n) * kDirectoryRecordSize +
                                       static_cast<std::size_t>(field) * 4);
}

// n must be from 0 to kPrefixEntryCount - 1, because the end of the block is read from record n +
// 1. On false, block may already be partly filled and must not be used.
bool CStoredPrefixTable::ReadBlock(int n, const Read& read, CBlock& block) const {
    const std::uint32_t entryStart = DirectoryValue(n, 0);
    const std::uint32_t entryLength = DirectoryValue(n + 1, 0) - entryStart;
    const std::uint32_t firstHolder = DirectoryValue(n, 1);
    const std::size_t holdersLength =
        std::size_t{DirectoryValue(n + 1, 1) - firstHolder} * kStoredHolderSize;
    block.strEntry = read(m_qwEntriesAt + entryStart, entryLength);
    const std::string holders =
        read(m_qwHoldersAt + std::uint64_t{firstHolder} * kStoredHolderSize, holdersLength);
    if (block.strEntry.size() != entryLength || holders.size() != holdersLength) return false;
    CFnv1a hash;
    hash.Add(block.strEntry);
    hash.Add(holders);
    if (hash.Value() != DirectoryValue(n, 2)) return false;
    block.aHolderKeys.clear();
    block.aHolderKeys.reserve(holders.size() / kStoredHolderSize);
    for (std::size_t k = 0; k < holders.size(); k += kStoredHolderSize) {
        const std::string_view holder = std::string_view(holders).substr(k, kStoredHolderSize);
        const std::uint32_t code = HolderCode(holder);
        const std::uint32_t j = HolderEntry(holder);
        // Refuses a code of another block, such as 1010000 in block 100, and an entry number the
        // index does not use.
        if (code / kCodesPerBlock != static_cast<std::uint32_t>(n) ||
            j >= static_cast<std::uint32_t>(m_nInUse)) {
            return false;
        }
        const std::uint64_t key = HolderKey(static_cast<std::int32_t>(code), static_cast<int>(j));
        // Strictly ascending keys rule out duplicates and give MayHoldNumber the order its binary
        // search needs.
        if (!block.aHolderKeys.empty() && key <= block.aHolderKeys.back()) return false;
        block.aHolderKeys.push_back(key);
    }
    return true;
}

bool DecodePrefixTable(std::string_view extra, const CHeader& header, CPrefixTable& table) {
    // substr cuts a read short at the end and would throw for an offset past it, so such an offset
    // gives an empty string instead; Open and ReadBlock notice the wrong size.
    const CStoredPrefixTable::Read read = [extra](std::uint64_t offset, std::size_t length) {
        return offset < extra.size() ? std::string(extra.substr(offset, length)) : std::string();
    };
    CStoredPrefixTable stored;
    if (!stored.Open(read, extra.size(), header)) return false;
    CPrefixTable decoded;
    for (int n = 0; n < kPrefixEntryCount; ++n) {
        CStoredPrefixTable::CBlock block;
        // table is not assigned until every block has passed, so a failure leaves the caller's
        // contents as they were.
        if (!stored.ReadBlock(n, read, block)) return false;
        decoded.m_aEntries[n] = block.strEntry;
        // Every block checks, so the holders ascend across blocks too.
        decoded.m_aCodeHolders.insert(decoded.m_aCodeHolders.end(), block.aHolderKeys.begin(),
                                      block.aHolderKeys.end());
    }
    table = std::move(decoded);
    return true;
}

// Hands over just the entries, yet a damaged holder still makes it fail, because the full table is
// decoded first.
bool DecodePrefixTable(std::string_view extra, const CHeader& header, PrefixEntries& entries) {
    CPrefixTable table;
    if (!DecodePrefixTable(extra, header, table)) return false;
    entries = std::move(table.m_aEntries);
    return true;
}
