// The code index: for every postal code of seven ASCII digits, the record whose address GetAddress
// answers, found in constant time. It is made once per dictionary image by running GetAddress's
// own search for every code at once: the prefix table's entry, its names in order, the first
// municipality of the index that each name finds, the first record of that run with the code
// (and only in runs that the prefix table says hold it). So it gives the answers of that search.
//
// A bit per code tells which codes have an answer, with the count of answers before every word,
// so that an answer's slot is one word read and one popcount away.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "lookup/ImagePrefixTable.h"

// The prefecture and municipality entries that a name of the prefix table finds in the index, as
// GetAddress finds them: the first prefecture whose name begins the listed name, then its first
// municipality whose name begins with the listed rest. False when either is missing.
bool FindListedMunicipality(const CHeader& header, std::string_view name, int& prefecture,
                            int& municipality);

// Calls f(name) for each name of a prefix-table entry in order, up to an empty name.
template <class F>
void ForEachListedName(std::string_view list, F&& f);

class CCodeIndex {
public:
    // Where one answer lies.
    struct CAnswer {
        int nPrefecture;
        int nMunicipality;
        int nRecord;
    };

    // Raises CFileException when a run of the image cannot be decoded: the index would then
    // answer for codes whose search raises.
    CCodeIndex(const CDictionaryImage& image, const CImagePrefixTable& table);

    // The answer for code `code` (0..9999999); false when the search finds no record.
    bool Find(std::int32_t code, CAnswer& answer) const {
        const CWord& word = m_aWords[static_cast<std::uint32_t>(code) >> 5];
        const std::uint32_t bit = 1u << (code & 31);
        if (!(word.dwBits & bit)) return false;
        const std::uint32_t packed =
            m_aAnswers[word.dwRank +
                       static_cast<std::uint32_t>(std::popcount(word.dwBits & (bit - 1)))];
        answer = {static_cast<int>(packed >> 23), static_cast<int>(packed >> 11 & 0xFFF),
                  static_cast<int>(packed & 0x7FF)};
        return true;
    }

private:
    struct CWord {
        std::uint32_t dwBits = 0;  // codes 32w .. 32w+31 that have an answer
        std::uint32_t dwRank = 0;  // answers for codes before 32w
    };

    std::vector<CWord> m_aWords;
    std::vector<std::uint32_t> m_aAnswers;  // prefecture << 23 | municipality << 11 | record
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
