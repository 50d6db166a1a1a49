#include "lookup/CodeIndex.h"

#include <algorithm>
#include <array>

#include "platform/MbString.h"

namespace {

constexpr std::int32_t kCodesPerEntry = 10000;
constexpr std::uint32_t kCodeCount = 10000000;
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
    : m_aWords(kCodeCount / 32) {
    const CHeader& header = image.Header();
    // The answers of one entry's codes, by their last four digits.
    std::vector<std::uint32_t> block(kCodesPerEntry);
    for (int n = 0; n < kPrefixEntryCount; ++n) {
        std::fill(block.begin(), block.end(), kNoAnswer);
        bool any = false;
        ForEachListedName(table.Entry(n), [&](std::string_view name) {
            int i = -1, j = -1;
            if (!FindListedMunicipality(header, name, i, j)) return true;
            const std::span<const CDetail> run = image.Run(j);
            for (int k = 0; k < static_cast<int>(run.size()); ++k) {
                const std::int32_t code = AllDigitCode(run[k].m_strCode);
                if (code < 0 || code / kCodesPerEntry != n) continue;
                std::uint32_t& slot = block[code % kCodesPerEntry];
                if (slot != kNoAnswer || !table.MayHold(j, run[k].m_strCode)) continue;
                slot = Pack(i, j, k);
                any = true;
            }
            return true;
        });
        if (!any) continue;
        for (std::int32_t r = 0; r < kCodesPerEntry; ++r) {
            if (block[r] == kNoAnswer) continue;
            const std::uint32_t code = static_cast<std::uint32_t>(n * kCodesPerEntry + r);
            m_aWords[code >> 5].dwBits |= 1u << (code & 31);
            m_aAnswers.push_back(block[r]);
        }
    }
    std::uint32_t rank = 0;
    for (CWord& word : m_aWords) {
        word.dwRank = rank;
        rank += static_cast<std::uint32_t>(std::popcount(word.dwBits));
    }
    m_aAnswers.shrink_to_fit();
}
