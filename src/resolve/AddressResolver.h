// Address resolution: from a free-text address to prefecture, municipality, town record and
// postal code, reading the town records' notes (number ranges, lists, exclusions, buildings and
// floors, "その他") and testing the address's house numbers against them.
//
// All scratch state (the scanner, the parsed condition, the fallback code, the building flag) is
// members, so one object resolves one address at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "dictionary/Records.h"
#include "resolve/FirstUnitFilter.h"
#include "resolve/FormerNames.h"
#include "resolve/MatchLevel.h"
#include "resolve/NotationFit.h"
#include "resolve/NoteGroups.h"
#include "resolve/RangeList.h"
#include "resolve/SharedTownIndex.h"
#include "resolve/TownChoice.h"
#include "resolve/TownIndex.h"
#include "text/ConditionScanner.h"
#include "text/NameMatch.h"
#include "text/Normalize.h"

// One reading of the head of an address as a municipality of the index.
struct CHeadReading {
    int nPrefecture = -1;
    int nMunicipality = -1;
    std::size_t nRest = 0;  // where the town part begins in the comparison text
    int nStrength = 0;      // 0 the name in full, 1 without its district, 2 a city without its ward
    const char* pszHow = "";
    // A former municipality name: its place in the dictionary's list (nMunicipality is -1 then).
    int nFormer = -1;
};

// Where a building's name stands in a rest that does not begin with it (MatchBuildingLater).
struct CBuildingMatch {
    std::size_t nCovered = 0;   // bytes of the rest the town and building parts cover; 0: none
    std::size_t nTownPart = 0;  // bytes at the start of the rest the town part covers
    std::size_t nEnd = 0;       // where the rest after the building's name begins
};

// What a run of records with one town name makes of the rest, worked out once per run.
struct CTownFacts {
    const std::string* pTown = nullptr;
    int nTown = -1;               // its first record in the run's index; -1 without one
    int nRestClass = kAnyClass;   // FirstCharClass of the rest
    bool bRange = false;          // the town name is itself a condition
    NameMatch match;              // how the town name stands at the start of the rest
    std::size_t nEnd = 0;         // where the rest after the town begins
    std::size_t nTownEnd = 0;     // where the text after the town name begins (CTownCandidate)
    bool bBuildingTried = false;  // the building was looked for later in the rest
    int nFloor = 0;               // the floor the rest after the town names (ReadAddressFloor)
    bool bFloorRead = false;      // and whether it has been read
};

class CAddressResolver : public CConditionScanner {
public:
    // Resolves szFullAddress (consumed: it is "" afterwards) against the open dictionary. Clears
    // the three results, then fills szAddress1 (prefecture and municipality as the index spells
    // them) as far as they are certain, and on success szAddress2 (the normalised rest after the
    // municipality) and szPostCode ("NNN-NNNN"); m_nMatchLevel says how far it matched. The
    // prefecture may be written without its suffix or left out, the district left out, a
    // designated city written without its ward: a form that fits several municipalities takes the
    // one whose towns fit the rest, and otherwise stays at the level they share. A postal code
    // written before the address and a telephone number after it are set aside first
    // (text/PastedAddress.h): the code into m_strWrittenCode, where it decides between readings
    // that the address alone leaves open; the number is in no result. A ward name of a designated
    // city that the dictionary does not know is set aside and the town looked for in the city's
    // wards; such an answer stays at the municipality level. Raises CFileException when the data
    // file cannot be read.
    void ResolveFullAddress(CDictionaryStore& dic, std::string& szFullAddress,
                            std::string& szAddress1, std::string& szAddress2,
                            std::string& szPostCode);

    std::int32_t m_nMatchLevel = MATCH_NONE;  // of the last resolution
    // Bytes at the start of the last szAddress2 that the chosen town's name covers: the barcode's
    // address display number is read from the text after them. 0 when no town name was matched.
    std::size_t m_nTownEnd = 0;
    // The postal code written before the last address ("NNN-NNNN"), "" when none was.
    std::string m_strWrittenCode;
    // The former municipality name that the last resolution read at the head of the address, with
    // its district as the change list writes it (「幡豆郡一色町」); "" when it read a current name.
    std::string m_strFormer;
    // When set, resolution appends the steps it takes to it, one line each (tavesk --explain).
    std::string* m_pTrace = nullptr;
    bool m_bBuilding = false;    // the address names a building that has records of its own
    std::string m_strMatchCode;  // the fallback code, "" when none is set

    // The steps below are public so that their unit tests can drive them one at a time.

    // The town record of municipality j that best fits `rest`, the address after the
    // municipality name (in comparison form), and how it fits; Found() is false when none does,
    // IsTownLevel() when a town (not the municipality's fallback) answers. The records of j are
    // left loaded, so nRecord indexes m_details. Compare the answers of several municipalities
    // with RanksAbove.
    CTownCandidate ChooseTownIn(CDictionaryStore& dic, int j, const std::string& rest);

    // Whether `rest` falls under `cond` (FitNotation); sets m_strMatchCode to the record's code
    // when the condition begins with a word and rest is empty.
    bool MatchNotation(const std::string& cond, const std::string& rest, const CDetail& record);

    // Reads one numeric condition from the scanner's current token into m_ranges and m_nCondKind
    // (left as the caller set it when the token is no numeral) and answers the current token, the
    // first the condition did not consume (resolve/ConditionParser.h).
    const std::string& ParseCondition();

    // The chome, banchi and go numbers of an address rest, into m_rangeWork.
    void ReadAddressNumbers(const std::string& rest);
    // Do the numbers of `rest` satisfy the condition in m_ranges and m_nCondKind?
    bool TestCondition(const std::string& rest);
    RangeEntry m_rangeWork;  // the numbers ReadAddressNumbers read
    RangeList m_ranges;      // the condition ParseCondition read, and its kind
    std::int32_t m_nCondKind = COND_NONE;

private:
    // How `rest` (the address after the town name) falls under `cond` (a note of `record`, or
    // its town name when that holds a range).
    CNotationFit FitNotation(const std::string& cond, const std::string& rest,
                             const CDetail& record);

    // In a ward of 京都市, a rest that begins with a street designation
    // (「河原町二条下ル一之船入町」): the town chosen for what follows it, the designation kept in
    // m_strStreet.
    // When no town follows the designation, a chome after its directions may be the town's
    // name (「柳馬場通夷川上る五丁目」), and a designation that counts blocks may be listed by the
    // notes of one town (「大和大路通七条下る３丁目」).
    CTownCandidate ChooseAfterStreet(CDictionaryStore& dic, int j, const std::string& rest);
    // The town chosen for what follows the first `n` bytes of `rest`, kept as m_strStreet.
    CTownCandidate ChooseTownAfter(CDictionaryStore& dic, int j, const std::string& rest,
                                   std::size_t n);
    // The record whose note lists m_strStreet, when all records that list it share one code.
    CTownCandidate RecordListingStreet(CDictionaryStore& dic, int j);
    // A town named without a street whose street-listing records have different codes: that is
    // no town answer but the municipality's catch-all (an empty candidate when there is none).
    CTownCandidate WithoutStreetGuess(CDictionaryStore& dic, int j, const CTownCandidate& choice);
    // The same over the records already loaded (the first `count` of dic.m_details).
    CTownCandidate ChooseTown(CDictionaryStore& dic, int count, const std::string& rest);
    // The candidates of one municipality's records, ranked (TownCandidates.cpp).
    CTownCandidate ChooseAmong(CDictionaryStore& dic, const int* records, std::size_t n,
                               const std::string& rest);
    CTownCandidate RecordCandidate(const CDetail& record, const std::string& rest,
                                   bool bCatchAllSeen, CTownFacts& facts);
    CBuildingMatch MatchBuildingLater(const std::string& town, const std::string& rest);
    // Does the rest begin with a chome: 「３丁目」, 「三丁目」, or three numbers 「３－５－２」?
    bool BeginsWithChome(const std::string& rest);
    CTownCandidate RangeTownCandidate(const CDetail& record, const std::string& rest);
    void TraceCandidate(const CDetail& record, const CTownCandidate& candidate);
    // The town indexes shared by every control on the store's image; null with no image.
    const CImageTownIndexes* TownIndexesFor(const CDictionaryStore& dic);

    // In a ward of 京都市: the street designation written before the town name, "" when none is.
    bool m_bStreetWard = false;
    std::string m_strStreet;
    // The first number of the rest read last stood without a unit word (「３－５」, 「３」).
    bool m_bFirstNumberBare = false;

    bool NumbersHold(const CNoteNumbers& numbers, const std::string& rest);
    bool ConditionListHolds(const CConditionList& list, const std::string& rest);
    // Do the numbers of `rest` satisfy the condition of entries `e` and kind nKind?
    bool ConditionMet(const RangeList& e, std::int32_t nKind, const std::string& rest);

    void ResolveInto(CDictionaryStore& dic, std::string& szFullAddress, std::string& szAddress1,
                     std::string& szAddress2, std::string& szPostCode);
    // Cuts the written postal code off the front of the normalised text and the telephone number
    // off its end; the code into m_strWrittenCode.
    void SetAsidePastedParts(std::string& text);
    // The readings of the head of m_strCompare into m_aReadings; the prefecture written in full,
    // or -1.
    int ReadHead(const CHeader& header);
    // When every reading is a designated city without its ward and the rest begins with a ward
    // name that none of the city's wards is (「中央区」 of a dictionary older than the ward),
    // moves the readings' rest past it and marks the head as not read whole.
    void SetAsideUnknownWard(CDictionaryStore& dic);
    // Among the readings left open, the one municipality that has a record of m_strWrittenCode.
    const CHeadReading* ReadingOfWrittenCode(CDictionaryStore& dic,
                                             const std::vector<const CHeadReading*>& open);
    // The one municipality that the readings leave, or false with the prefecture that is certain
    // (-1 when none is).
    bool ChooseReading(CDictionaryStore& dic, int nStated, CHeadReading& chosen, int& nCertain);
    // When no current name begins the address: the readings of its head as former names into
    // m_aReadings, of the strongest kind found (a current name always wins over a former one).
    void ReadFormerHead(const CHeader& header, const CImageFormerNames& names, int nStated);
    // Resolves in the successor of the former name that m_aReadings read (FormerAddress.cpp).
    void ResolveFormer(CDictionaryStore& dic, const std::string& text, std::string& szAddress1,
                       std::string& szAddress2, std::string& szPostCode);
    // The town record of municipality j for `rest`, a street designation of 京都市 read first.
    CTownCandidate ChooseInMunicipality(CDictionaryStore& dic, int j, const std::string& rest);
    // Fills the results from `choice` among the records that ChooseInMunicipality left loaded,
    // for a rest that was `put` (putCompared bytes in comparison form) followed by the
    // comparison text from `from`: szAddress2 is `put` and the normalised `text` from there.
    void AnswerWith(const CDictionaryStore& dic, const CTownCandidate& choice,
                    const std::string& text, std::size_t from, const std::string& put,
                    std::size_t putCompared, std::string& szAddress2, std::string& szPostCode);
    // The former names of the store's image (null with no image).
    const CImageFormerNames* FormerNamesFor(const CDictionaryStore& dic);
    // Does some town record of municipality j fit the rest?
    bool HasTownFitting(CDictionaryStore& dic, int j, const std::string& rest);
    // Where the town part of a reading begins: after a leading 「字」.
    std::size_t TownStart(const CHeadReading& reading) const;
    // Appends the line that makeLine() gives to the trace; nothing is built when none is kept.
    template <typename MakeLine>
    void Trace(MakeLine makeLine) {
        if (m_pTrace) *m_pTrace += makeLine() + "\n";
    }

    // The comparison form of the address being resolved and where it left bytes of the
    // normalised text out (FoldForComparison), and the readings of its head.
    std::string m_strCompare;
    std::vector<FoldGap> m_aCompareGaps;
    std::vector<CHeadReading> m_aReadings;
    // A part of the head was set aside (an unknown ward): no town-level answer.
    bool m_bHeadSetAside = false;

    // The town indexes of TownIndexesFor, for the store and index generation they were taken for.
    const CImageTownIndexes* m_pTownIndexes = nullptr;
    const CDictionaryStore* m_pTownIndexStore = nullptr;
    std::uint32_t m_dwTownIndexGeneration = 0;
    std::vector<int> m_aExamined;
    const CImageFormerNames* m_pFormerNames = nullptr;
    const CDictionaryStore* m_pFormerNamesStore = nullptr;
    std::uint32_t m_dwFormerNamesGeneration = 0;

    // The shared index of the run being ranked (null without an image) and that run's records,
    // whose notes it keeps read.
    const CTownIndex* m_pRunIndex = nullptr;
    std::span<const CDetail> m_runDetails;
    // The groups of `cond`, a record's note or range town: those kept by the run's index when it
    // has them, else read into `read`.
    const std::vector<CNoteGroup>& NoteGroupsOf(const std::string& cond, const CDetail& record,
                                                std::vector<CNoteGroup>& read) const;
};
