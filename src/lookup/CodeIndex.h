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
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "lookup/ImagePrefixTable.h"

// The prefecture and municipality entries that a name of the prefix table finds in the index, as
// GetAddress finds them: the first prefecture whose name begins the listed name, then its first
// municipality whose name begins with the listed rest. False when either is missing.
bool FindListedMunicipality(const CHeader& header, std::string_view name, int& prefecture,
                            int& municipality);

// Calls f(name) for each name of a prefix-table entry in order, up to an empty name or until f
// answers false.
template <class F>
void ForEachListedName(std::string_view list, F&& f);

class CCodeIndex {
public:
    enum EFound { kFound, kNotFound, kNotIndexed };
    // Appends GetAddress's answer from one record found through prefecture and municipality names.
    using Compose = void (*)(std::string& out, const std::string& prefecture,
                             const std::string& municipality, const CDetail& record);

    CCodeIndex(const CDictionaryImage& image, const CImagePrefixTable& table, Compose compose);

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
    Compose m_compose;
    mutable std::mutex m_mutex;
    mutable std::array<std::unique_ptr<const CBlock>, kPrefixEntryCount> m_aOwned;  // under m_mutex
    mutable std::array<std::atomic<const CBlock*>, kPrefixEntryCount> m_aPublished{};
    mutable std::array<std::atomic<bool>, kPrefixEntryCount> m_aUnindexable{};
};

std::size_t NextListSeparator(std::string_view list, std::size_t start);

template <class F>
void ForEachListedName(std::string_view list, F&& f) {
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t bar = NextListSeparator(list, start);
        const std::size_t end = bar == std::string_view::npos ? list.size() : bar;
        const std::string_view name = list.substr(start, end - start);
        if (name.empty()) break;  // an empty name ends the list
        if (!f(name)) break;
        start = end + 1;
    }
}
