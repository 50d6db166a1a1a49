// Address resolution: from a free-text address to prefecture, municipality, town record and
// postal code, reading the town records' notes (number ranges, lists, exclusions, buildings and
// floors, "その他") and testing the address's house numbers against them.
//
// An address goes in and a resolution value comes out (resolve/AddressResolution.h); the steps are
// free functions over values (resolve/HeadReading.h, NotationMatcher.h, RangeTests.h,
// TownChoice.h). The scratch state of one resolution (the comparison text, the street designation,
// the run of records being ranked) is members, so one object resolves one address at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "dictionary/Records.h"
#include "resolve/AddressResolution.h"
#include "resolve/FirstUnitFilter.h"
#include "resolve/FormerNames.h"
#include "resolve/HeadReading.h"
#include "resolve/MatchLevel.h"
#include "resolve/NotationFit.h"
#include "resolve/NoteGroups.h"
#include "resolve/RangeList.h"
#include "resolve/SharedTownIndex.h"
#include "resolve/TownChoice.h"
#include "resolve/TownIndex.h"
#include "resolve/Trace.h"
#include "text/NameMatch.h"
#include "text/Normalize.h"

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

// What the note of a record whose town the rest names makes of the rest after the town.
struct CNoteAnswer {
    TownFit fit = FIT_NONE;
    std::size_t nNoteCovered = 0;  // bytes after the town name a word of the note covers
    bool bWordExact = true;        // that word is spelt byte for byte
};

class CAddressResolver {
public:
    // Resolves szFullAddress (consumed: it is "" afterwards) against the open dictionary: fills
    // strAddress1 as far as the prefecture and municipality are certain, and on success
    // strAddress2 and strPostCode; nMatchLevel says how far it matched. The prefecture may be
    // written without its suffix or left out, the district left out, a designated city written
    // without its ward: a form that fits several municipalities takes the one whose towns fit the
    // rest, and otherwise stays at the level they share. A postal code written before the address
    // and a telephone number after it are set aside first (text/PastedAddress.h): the code into
    // strWrittenCode, where it decides between readings that the address alone leaves open; the
    // number is in no result. A ward name of a designated city that the dictionary does not know
    // is set aside and the town looked for in the city's wards; such an answer stays at the
    // municipality level. Raises CFileException when the data file cannot be read.
    CAddressResolution Resolve(CDictionaryStore& dic, std::string& szFullAddress);

    // Resolve, with its answer into the three strings and the members below (the control's
    // properties).
    void ResolveFullAddress(CDictionaryStore& dic, std::string& szFullAddress,
                            std::string& szAddress1, std::string& szAddress2,
                            std::string& szPostCode);

    // Of the last ResolveFullAddress (CAddressResolution says what each is).
    std::int32_t m_nMatchLevel = MATCH_NONE;
    std::size_t m_nTownEnd = 0;
    std::string m_strWrittenCode;
    std::string m_strFormer;
    // When set, resolution appends the steps it takes to it, one line each (tavesk --explain).
    std::string* m_pTrace = nullptr;

    // The town record of municipality j that best fits `rest`, the address after the
    // municipality name (in comparison form), and how it fits; Found() is false when none does,
    // IsTownLevel() when a town (not the municipality's fallback) answers. The records of j are
    // left loaded, so nRecord indexes m_details. Compare the answers of several municipalities
    // with RanksAbove.
    CTownCandidate ChooseTownIn(CDictionaryStore& dic, int j, const std::string& rest);

private:
    // How `rest` (the address after the town name) falls under `cond` (a note of `record`, or
    // its town name when that holds a range).
    CNotationFit FitNotation(const std::string& cond, const std::string& rest,
                             const CDetail& record);
    // The groups of `cond`, a record's note or range town: those kept by the run's index when it
    // has them, else read into `read`.
    const std::vector<CNoteGroup>& NoteGroupsOf(const std::string& cond, const CDetail& record,
                                                std::vector<CNoteGroup>& read) const;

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
    CTownCandidate MunicipalityCandidate(const CDetail& record, const std::string& rest,
                                         bool bCatchAllSeen);
    void LookForBuildingLater(const CDetail& record, const std::string& rest, CTownFacts& facts);
    CNoteAnswer NoteAnswer(const CDetail& record, const std::string& townRest, CTownFacts& facts);
    CBuildingMatch MatchBuildingLater(const std::string& town, const std::string& rest);
    CTownCandidate RangeTownCandidate(const CDetail& record, const std::string& rest);
    void TraceCandidate(const CDetail& record, const CTownCandidate& candidate);
    // The town indexes shared by every control on the store's image; null with no image.
    const CImageTownIndexes* TownIndexesFor(const CDictionaryStore& dic);

    // In a ward of 京都市: the street designation written before the town name, "" when none is.
    bool m_bStreetWard = false;
    std::string m_strStreet;

    void ResolveInto(CDictionaryStore& dic, std::string& szFullAddress, CAddressResolution& out);
    // Cuts the written postal code off the front of the normalised text and the telephone number
    // off its end; answers the code ("" when none is written).
    std::string SetAsidePastedParts(std::string& text);
    // Resolves in the successor of the former name that `readings` read (FormerAddress.cpp).
    void ResolveFormer(CDictionaryStore& dic, const std::string& text,
                       const std::vector<CHeadReading>& readings, CAddressResolution& out);
    // The town record of municipality j for `rest`, a street designation of 京都市 read first.
    CTownCandidate ChooseInMunicipality(CDictionaryStore& dic, int j, const std::string& rest);
    // Fills the answer from `choice` among the records that ChooseInMunicipality left loaded,
    // for a rest that was `put` (putCompared bytes in comparison form) followed by the
    // comparison text from `from`: strAddress2 is `put` and the normalised `text` from there.
    void AnswerWith(const CDictionaryStore& dic, const CTownCandidate& choice,
                    const std::string& text, std::size_t from, const std::string& put,
                    std::size_t putCompared, CAddressResolution& out);
    // The former names of the store's image (null with no image).
    const CImageFormerNames* FormerNamesFor(const CDictionaryStore& dic);
    // Does some town record of municipality j fit the rest?
    bool HasTownFitting(CDictionaryStore& dic, int j, const std::string& rest);
    // Appends the line that makeLine() gives to the trace; nothing is built when none is kept.
    template <typename MakeLine>
    void Trace(MakeLine makeLine) {
        TraceLine(m_pTrace, makeLine);
    }

    // The comparison form of the address being resolved and where it left bytes of the
    // normalised text out (FoldForComparison).
    std::string m_strCompare;
    std::vector<FoldGap> m_aCompareGaps;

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
};
