#include "lookup/CodeIndex.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/MbString.h"

namespace {

constexpr std::uint32_t kNoAnswer = 0xFFFFFFFF;

std::uint32_t Pack(int i, int j, int k) {
    return static_cast<std::uint32_t>(i) << 23 | static_cast<std::uint32_t>(j) << 11 |
           static_cast<std::uint32_t>(k);
}

}  // namespace

std::size_t NextListSeparator(std::string_view list, std::size_t start) {
    return MbFind(list, '|', start);
}

CCodeIndex::CCodeIndex(const CDictionaryImage& image, const CImagePrefixTable& table)
    : m_image(image), m_table(table) {}

CCodeIndex::EFound CCodeIndex::Find(std::int32_t code, CAnswer& answer) const {
    const CBlock* block = BlockFor(code / kCodesPerBlock);
    if (!block) return kNotIndexed;
    const int r = code % kCodesPerBlock;
    const CWord& word = block->aWords[static_cast<std::size_t>(r >> 5)];
    const std::uint32_t bit = 1u << (r & 31);
    if (!(word.dwBits & bit)) return kNotFound;
    const std::uint32_t packed =
        block->aAnswers[word.dwRank +
                        static_cast<std::uint32_t>(std::popcount(word.dwBits & (bit - 1)))];
    answer = {static_cast<int>(packed >> 23), static_cast<int>(packed >> 11 & 0xFFF),
              static_cast<int>(packed & 0x7FF)};
    return kFound;
}

const CCodeIndex::CBlock* CCodeIndex::BlockFor(int n) const {
    if (const CBlock* block = m_aPublished[n].load(std::memory_order_acquire)) return block;
    if (m_aUnindexable[n].load(std::memory_order_acquire)) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_aOwned[n] && !m_aUnindexable[n].load(std::memory_order_relaxed)) {
        try {
            m_aOwned[n] = BuildBlock(n);
            m_aPublished[n].store(m_aOwned[n].get(), std::memory_order_release);
        } catch (const CFileException&) {
            m_aUnindexable[n].store(true, std::memory_order_release);
        }
    }
    return m_aOwned[n].get();
}

std::unique_ptr<CCodeIndex::CBlock> CCodeIndex::BuildBlock(int n) const {
    const CHeader& header = m_image.Header();
    std::vector<std::uint32_t> answers(kCodesPerBlock, kNoAnswer);
    ForEachListedName(m_table.Entry(n), [&](std::string_view name) {
        int i = -1, j = -1;
        if (!FindListedMunicipality(header, name, i, j)) return true;
        const std::span<const CDetail> run = m_image.Run(j);
        for (int k = 0; k < static_cast<int>(run.size()); ++k) {
            const std::int32_t code = AllDigitCode(run[k].m_strCode);
            if (code < 0 || code / kCodesPerBlock != n) continue;
            std::uint32_t& slot = answers[static_cast<std::size_t>(code % kCodesPerBlock)];
            if (slot != kNoAnswer || !m_table.MayHold(j, run[k].m_strCode)) continue;
            slot = Pack(i, j, k);
        }
        return true;
    });
    auto block = std::make_unique<CBlock>();
    for (int r = 0; r < kCodesPerBlock; ++r) {
        CWord& word = block->aWords[static_cast<std::size_t>(r >> 5)];
        if ((r & 31) == 0) word.dwRank = static_cast<std::uint32_t>(block->aAnswers.size());
        if (answers[static_cast<std::size_t>(r)] == kNoAnswer) continue;
        word.dwBits |= 1u << (r & 31);
        block->aAnswers.push_back(answers[static_cast<std::size_t>(r)]);
    }
    block->aAnswers.shrink_to_fit();
    return block;
}
