#include "lookup/CodeIndex.h"

#include <algorithm>

#include "lookup/RecordAddress.h"
#include "platform/Errors.h"

namespace {

// The first record of a code: its place in the block, its prefecture and municipality entries,
// and the record.
struct CFirst {
    int r;
    int i;
    int j;
    const CDetail* pRecord;
};

// Set bits below `bit` of a word, or all of them for 0 (no popcount instruction is assumed).
std::uint32_t BitsBelow(std::uint32_t bits, std::uint32_t bit) {
    std::uint32_t v = bits & (bit - 1);
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// About what an answer takes (prefecture, municipality and town, code page 932), so that a block's
// texts grow at most once or twice.
constexpr std::size_t kTypicalAnswerBytes = 24;

}  // namespace

CCodeIndex::CCodeIndex(const CDictionaryImage& image, const CImagePrefixTable& table)
    : m_image(image), m_table(table) {}

CCodeIndex::EFound CCodeIndex::Find(std::int32_t code, std::string_view& answer) const {
    const CBlock* block = BlockFor(code / kCodesPerBlock);
    if (!block) return kNotIndexed;
    const int r = code % kCodesPerBlock;
    const CWord& word = block->aWords[static_cast<std::size_t>(r >> 5)];
    const std::uint32_t bit = 1u << (r & 31);
    if (!(word.dwBits & bit)) return kNotFound;
    const std::uint32_t slot = word.dwRank + BitsBelow(word.dwBits, bit);
    const std::uint32_t start = block->aStarts[slot];
    answer = std::string_view(block->strTexts).substr(start, block->aStarts[slot + 1] - start);
    return kFound;
}

const CCodeIndex::CBlock* CCodeIndex::BlockFor(int n) const {
    return m_blocks.GetUnlessFailed(static_cast<std::size_t>(n),
                                    [this, n]() -> std::unique_ptr<const CBlock> {
                                        try {
                                            return BuildBlock(n);
                                        } catch (const CFileException&) {
                                            return nullptr;
                                        }
                                    });
}

std::unique_ptr<CCodeIndex::CBlock> CCodeIndex::BuildBlock(int n) const {
    const CHeader& header = m_image.Header();
    auto block = std::make_unique<CBlock>();
    // The words' bits mark the codes found so far; only those codes are visited afterwards, so a
    // block costs what its records cost, not its 10,000 codes.
    const std::span<const std::uint64_t> holders = m_table.HolderKeys(n);
    std::vector<CFirst> firsts;
    firsts.reserve(holders.size());  // about one answer per code held
    ForEachListedName(m_table.Entry(n), [&](std::string_view name) {
        int i = -1, j = -1;
        if (!FindListedMunicipality(header, name, i, j)) return true;
        const std::span<const CDetail> run = m_image.Run(j);
        for (int k = 0; k < static_cast<int>(run.size()); ++k) {
            const std::int32_t code = AllDigitCode(run[k].m_strCode);
            if (code < 0 || code / kCodesPerBlock != n) continue;
            const int r = code % kCodesPerBlock;
            std::uint32_t& bits = block->aWords[static_cast<std::size_t>(r >> 5)].dwBits;
            const std::uint32_t bit = 1u << (r & 31);
            if ((bits & bit) ||
                !std::binary_search(holders.begin(), holders.end(), HolderKey(code, j))) {
                continue;
            }
            bits |= bit;
            firsts.push_back({r, i, j, &run[static_cast<std::size_t>(k)]});
        }
        return true;
    });
    // Each code's answer goes to its slot: the answers before it in code order.
    std::uint32_t rank = 0;
    for (CWord& word : block->aWords) {
        word.dwRank = rank;
        rank += BitsBelow(word.dwBits, 0);
    }
    std::vector<const CFirst*> inOrder(firsts.size());
    for (const CFirst& first : firsts) {
        const CWord& word = block->aWords[static_cast<std::size_t>(first.r >> 5)];
        inOrder[word.dwRank + BitsBelow(word.dwBits, 1u << (first.r & 31))] = &first;
    }
    block->aStarts.reserve(firsts.size() + 1);
    block->strTexts.reserve(firsts.size() * kTypicalAnswerBytes);
    for (const CFirst* pFirst : inOrder) {
        const CFirst& first = *pFirst;
        block->aStarts.push_back(static_cast<std::uint32_t>(block->strTexts.size()));
        AppendAddress(block->strTexts, header.m_aIndex1[first.i].m_strName,
                      header.m_aIndex2[first.j].m_strName, *first.pRecord);
    }
    block->aStarts.push_back(static_cast<std::uint32_t>(block->strTexts.size()));
    block->strTexts.shrink_to_fit();
    return block;
}
