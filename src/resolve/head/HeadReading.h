// The head of an address: which municipality of the index it names, and where its town part
// begins. People write the prefecture in full, without its suffix (「岩手花巻市」) or not at all,
// the municipality with or without its district (「串本町」 for 「東牟婁郡串本町」), and a
// designated city with or without its ward (「堺市」). Every reading that fits is gathered, each
// with its strength; only the strongest kind found is kept, and ChooseReading lets the towns
// decide between several.
//
// Every function here reads the comparison form of the address (FoldForComparison) and answers a
// value; none keeps state between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/Records.h"

class CDictionaryStore;
class CImageFormerNames;

// One reading of the head of an address as a municipality of the index.
struct CHeadReading {
    int nPrefecture = -1;
    int nMunicipality = -1;
    std::size_t nRest = 0;  // where the town part begins in the comparison text
    int nStrength = 0;      // 0 the name in full, 1 without its district, 2 a city without its ward
    const char* pszHow = "";
    // A former municipality name: its place in the dictionary's list (nMunicipality is -1 then).
    int nFormer = -1;
    // The municipality's name is written byte for byte, not reached through a variant fold only
    // (佐賀県 「鹿島市」 against 茨城県 「鹿嶋市」 for 「鹿島市」).
    bool bExact = false;
};

// The readings of a head, of the strongest kind found, and the prefecture written in full (-1
// when none is).
struct CHeadReadings {
    std::vector<CHeadReading> aReadings;
    int nStated = -1;
};

// The readings of the head of `compare` as current municipality names.
CHeadReadings ReadHead(const CHeader& header, std::string_view compare);

// When every reading is a designated city without its ward and the rest begins with a ward name
// that none of the city's wards is (「中央区」 of a dictionary older than the ward): the bytes of
// that ward name, which the caller sets aside (the head is then not read whole); 0 otherwise.
std::size_t UnknownWardLength(const CDictionaryStore& dic,
                              const std::vector<CHeadReading>& readings, std::string_view compare);

// When no current name begins the address: the readings of its head as former names, of the
// strongest kind found (a current name always wins over a former one). nStated is the prefecture
// written in full, or -1.
std::vector<CHeadReading> ReadFormerHead(const CHeader& header, const CImageFormerNames& names,
                                         std::string_view compare, int nStated);

// Where the town part of a reading begins in `compare`: after a leading 「字」.
std::size_t TownStart(const CHeadReading& reading, std::string_view compare);

// The reading chosen among several, or none with the prefecture that is certain.
struct CReadingChoice {
    bool bChosen = false;
    CHeadReading reading;  // when bChosen
    int nCertain = -1;     // when not: the prefecture all open readings share, -1 when none
    // When not, and several municipalities have a town that fits the rest: their readings (the
    // caller may find that they all give one code).
    std::vector<CHeadReading> aFitting;
};

// Does some town record of municipality j fit the rest (in comparison form)?
using TownFitTest = std::function<bool(int j, const std::string& rest)>;

// The one municipality that the readings leave. Several municipalities are decided by which of
// them has a town that fits the rest (hasTownFitting), then by the postal code written before the
// address (writtenCode, "NNN-NNNN" or ""). Appends its steps to *pTrace when one is kept.
CReadingChoice ChooseReading(const CDictionaryStore& dic, const CHeadReadings& head,
                             std::string_view compare, const std::string& writtenCode,
                             const TownFitTest& hasTownFitting, std::string* pTrace);
