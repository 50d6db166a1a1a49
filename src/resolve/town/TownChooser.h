// The choice of one municipality's town record for an address rest (the text after the
// municipality name, in comparison form): the municipality's records, a span of the dictionary's
// image, are ranked by what each makes of the rest (RecordCandidate.h, TownChoice.h). In a ward of
// 京都市 a street designation written before the town is read first (KyotoStreets.h).
//
// A chooser keeps the scratch state of one choice (the run, its index, the street) and, across
// choices, the town indexes of the image it last met; one chooser serves one thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "dictionary/Records.h"
#include "resolve/MunicipalityRecords.h"
#include "resolve/Trace.h"
#include "resolve/town/RecordCandidate.h"
#include "resolve/town/SharedTownIndex.h"
#include "resolve/town/TownChoice.h"

class CTownChooser {
public:
    // Where the steps of the choices go, one line each; null: nowhere.
    void SetTrace(std::string* pTrace) { m_pTrace = pTrace; }
    std::string* Trace() const { return m_pTrace; }

    // The town record of municipality j that fits `rest` best, a street designation of 京都市 read
    // first; Found() is false when none does, IsTownLevel() when a town (not the municipality's
    // fallback) answers. nRecord indexes Records().
    CTownCandidate ChooseInMunicipality(const CDictionaryStore& dic, int j,
                                        const std::string& rest);
    // The same without reading a street designation. Compare the answers of several
    // municipalities with RanksAbove.
    CTownCandidate ChooseTownIn(const CDictionaryStore& dic, int j, const std::string& rest);

    // The records of the municipality of the last choice.
    std::span<const CDetail> Records() const { return m_run.records; }
    // The street designation the last choice read before the town, "" when none.
    const std::string& Street() const { return m_strStreet; }
    // When `choice` (the last choice) names a town but leaves its code undecided: the town's
    // records that the rest leaves possible, one per code, in file order (indexes into
    // Records()). Empty when the code is decided.
    std::vector<int> UndecidedRecords(const CTownCandidate& choice) const {
        return choice.Found() && choice.nRecord == m_nUndecidedFor && choice.fit == m_undecidedFit
                   ? m_aUndecided
                   : std::vector<int>();
    }

private:
    // Ranks municipality j's records for the rest, after the street designation m_strStreet.
    CTownCandidate RankRecords(const CDictionaryStore& dic, int j, const std::string& rest);
    // Ranks the run's records named (in file order) for the rest.
    CTownCandidate ChooseAmong(const std::vector<int>& records, const std::string& rest);
    // What the town that the rest names leaves of `best`, the ranked choice, when best did not
    // decide by a number, a word or a floor: the records of that town that the rest leaves
    // possible. One code among them is the answer (a town whose notes the address does not
    // repeat answers its code, not the municipality's catch-all); several are kept as
    // m_aUndecided beside best, which stays the answer.
    CTownCandidate SettleTown(const CTownCandidate& best, const std::string& rest);
    // Keeps record k's town as the one whose name covers most of the rest so far.
    void KeepIfLongest(int k, const CTownFacts& facts);
    void TraceCandidate(const CDetail& record, const CTownCandidate& candidate);

    // When the rest begins with a street designation (「河原町二条下ル一之船入町」): the town
    // chosen for what follows it, the designation kept in m_strStreet. When no town follows the
    // designation, a chome after its directions may be the town's name
    // (「柳馬場通夷川上る五丁目」), and a designation that counts blocks may be listed by the notes
    // of one town (「大和大路通七条下る３丁目」).
    CTownCandidate ChooseAfterStreet(const CDictionaryStore& dic, int j, const std::string& rest);
    // The town chosen for what follows the first `n` bytes of `rest`, kept as m_strStreet.
    CTownCandidate ChooseTownAfter(const CDictionaryStore& dic, int j, const std::string& rest,
                                   std::size_t n);
    // The record whose note lists m_strStreet, when all records that list it share one code.
    CTownCandidate RecordListingStreet(const CDictionaryStore& dic, int j);
    // A town named without a street whose street-listing records have different codes: that is
    // no town answer but the municipality's catch-all (an empty candidate when there is none).
    CTownCandidate WithoutStreetGuess(const CDictionaryStore& dic, int j,
                                      const CTownCandidate& choice);

    // The town indexes shared by every control on the store's image; null with no image.
    static const CImageTownIndexes* TownIndexesFor(const CDictionaryStore& dic);

    template <typename MakeLine>
    void Trace(MakeLine makeLine) {
        TraceLine(m_pTrace, makeLine);
    }

    std::string* m_pTrace = nullptr;
    // The run being ranked, with the street designation read before its town.
    CRunView m_run;
    std::string m_strStreet;
    std::vector<int> m_aExamined;  // the records of the run that may fit the rest
    // The undecided town of the last choice (SettleTown) and the choice it was found for.
    std::vector<int> m_aUndecided;
    // The town of the run whose name covers most of the rest (ChooseAmong), -1 for none.
    int m_nLongestTown = -1;
    CTownFacts m_longestFacts;
    int m_nUndecidedFor = -1;
    TownFit m_undecidedFit = FIT_NONE;
};
