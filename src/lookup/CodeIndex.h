// The code index: for every postal code of seven ASCII digits, the record whose address GetAddress
// answers, found in constant time. Each block of codes (the 10,000 codes of one prefix-table
// entry) is indexed the first time a code of it is asked for, by running GetAddress's own search
// for all of them at once: the entry's names in order, the first municipality of the index that
// each name finds, the first record of that run with the code, only in runs that the prefix table
// says hold it. So it gives the answers of that search, and a process that asks for a few codes
// indexes only their blocks.
//
// A block keeps a bit per code that has an answer, with the count of answers before every word, so
// that an answer's slot is one word read and one popcount away, and the answers' texts themselves
// one after another: a lookup touches three places of memory, all the block's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "lookup/ImagePrefixTable.h"
#include "lookup/IndexNames.h"
#include "platform/PublishedSlots.h"

class CCodeIndex {
public:
    enum EFound { kFound, kNotFound, kNotIndexed };

    CCodeIndex(const CDictionaryImage& image, const CImagePrefixTable& table);

    // The answer for `code` (0..9999999). kNotIndexed when a run that its block needs cannot be
    // decoded: the search itself must run (and raise where it must).
    EFound Find(std::int32_t code, std::string_view& answer) const;

private:
    static constexpr int kCodesPerBlock = 10000;
    static constexpr int kWordsPerBlock = (kCodesPerBlock + 31) / 32;
    struct CWord {
        std::uint32_t dwBits = 0;  // codes 32w .. 32w+31 of the block that have an answer
        std::uint32_t dwRank = 0;  // answers for codes of the block before 32w
    };
    struct CBlock {
        std::array<CWord, kWordsPerBlock> aWords;
        std::vector<std::uint32_t> aStarts;  // where each answer's text begins, and the end
        std::string strTexts;
    };

    const CBlock* BlockFor(int n) const;
    std::unique_ptr<CBlock> BuildBlock(int n) const;

    const CDictionaryImage& m_image;
    const CImagePrefixTable& m_table;
    // A block whose runs cannot be decoded stays without one.
    CPublishedSlots<CBlock> m_blocks{kPrefixEntryCount};
};
