// The town choice in one municipality (resolve/town/TownChooser.h): its records ranked for the
// rest, and in a ward of 京都市 the street designation read first: the town after the
// designation, a chome after its directions, or the one record whose note lists it.
#include "resolve/town/TownChooser.h"

#include <algorithm>

#include "resolve/notes/FloorReader.h"
#include "resolve/notes/NoteGroups.h"
#include "resolve/town/KyotoStreets.h"
#include "resolve/town/TownIndex.h"
#include "text/NumeralUnits.h"
#include "text/Words.h"

const CImageTownIndexes* CTownChooser::TownIndexesFor(const CDictionaryStore& dic) {
    return dic.Derived<CImageTownIndexes>(
        [](const CDictionaryImage&) { return std::make_shared<const CImageTownIndexes>(); });
}

CTownCandidate CTownChooser::ChooseInMunicipality(const CDictionaryStore& dic, int j,
                                                  const std::string& rest) {
    const bool bStreetWard = IsKyotoWard(dic.Header().m_aIndex2[j].m_strName);
    m_strStreet.clear();
    m_run.bStreetWard = bStreetWard;
    CTownCandidate choice;
    if (bStreetWard) choice = ChooseAfterStreet(dic, j, rest);
    if (!choice.IsTownLevel()) {
        m_strStreet.clear();
        choice = RankRecords(dic, j, rest);
        if (bStreetWard) choice = WithoutStreetGuess(dic, j, choice);
    }
    return choice;
}

CTownCandidate CTownChooser::ChooseTownIn(const CDictionaryStore& dic, int j,
                                          const std::string& rest) {
    m_strStreet.clear();
    m_run.bStreetWard =
        j >= 0 && j < kMunicipalityCapacity && IsKyotoWard(dic.Header().m_aIndex2[j].m_strName);
    return RankRecords(dic, j, rest);
}

CTownCandidate CTownChooser::RankRecords(const CDictionaryStore& dic, int j,
                                         const std::string& rest) {
    m_run.records = RecordsOf(dic, j);
    m_run.street = m_strStreet;
    const CImageTownIndexes* indexes = TownIndexesFor(dic);
    m_run.pIndex = indexes && j >= 0 && j < kMunicipalityCapacity
                       ? &indexes->For(dic, j, m_run.records)
                       : nullptr;
    const int cls = FirstCharClass(rest);
    m_aExamined.clear();
    if (cls == kAnyClass || !m_run.pIndex) {
        const std::string_view unit = std::string_view(rest).substr(0, 2);
        const bool bAlone = IsAloneInClass(unit);
        for (std::size_t k = 0; k < m_run.records.size(); ++k) {
            if (MayFit(m_run.records[k], cls, unit, bAlone))
                m_aExamined.push_back(static_cast<int>(k));
        }
    } else {
        m_run.pIndex->RecordsFor(cls, m_aExamined);
    }
    const CTownCandidate best = SettleTown(ChooseAmong(m_aExamined, rest), rest);
    // The run's index is kept only while it is ranked: the image may go with the next dictionary.
    m_run.pIndex = nullptr;
    return best;
}

CTownCandidate CTownChooser::ChooseAmong(const std::vector<int>& records, const std::string& rest) {
    CTownCandidate best;
    bool bCatchAllSeen = false;
    const int restClass = FirstCharClass(rest);
    CTownFacts facts;
    m_nLongestTown = -1;
    for (const int k : records) {
        const CDetail& record = m_run.records[k];
        // Runs of records share their town name (a building's floors): compare it once per run.
        const int town = m_run.pIndex ? m_run.pIndex->TownOf(k) : -1;
        if (!facts.pTown || (town >= 0 ? town != facts.nTown : *facts.pTown != record.m_strTown)) {
            facts = TownFactsOf(m_run, k, rest, restClass);
            KeepIfLongest(k, facts);
        }
        CTownCandidate c = RecordCandidate(m_run, k, rest, bCatchAllSeen, facts);
        if (record.m_strTown.empty()) bCatchAllSeen = true;
        if (c.fit == FIT_NONE) {
            // A record of the town whose note the rest does not meet: shown, so a note that is
            // misread does not go unseen.
            if (m_pTrace && facts.match && !record.m_strNote.empty() &&
                ReadFloorNote(record.m_strNote) == 0) {
                Trace([&] {
                    return "  record [" + record.m_strTown + "](" + record.m_strNote + ") " +
                           FormatPostCode(record.m_strCode) + ": the note does not hold";
                });
            }
            continue;
        }
        c.nRecord = k;
        if (m_pTrace) TraceCandidate(record, c);
        if (RanksAbove(c, best)) best = c;
    }
    return best;
}

namespace {

bool HoldsNumeral(std::string_view text) {
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        if (IsNumeralUnit(UnitAt(text, at))) return true;
    }
    return false;
}

// Could record `r` of a town hold an address whose rest after the town name is `townRest`,
// although it did not fit? bOtherRecords: the town has a record for what its others leave
// (その他), which takes a rest that repeats none of their words.
bool StaysPossible(const CDetail& r, std::string_view townRest, bool bOtherRecords) {
    const std::string& note = r.m_strNote;
    if (ReadFloorNote(note) != 0 || note == word::kWholeBuilding) return false;
    if (note.empty() || note == word::kSonota || note == word::kExceptBuildings) return true;
    // Numbers that the rest gives were tested against a note that names numbers, or a chome or
    // banchi part of the town.
    if (HoldsNumeral(note) || ReadSplitTownNote(note) != SPLIT_NONE) return !HoldsNumeral(townRest);
    // A note of place words alone, which the address does not repeat.
    return townRest.empty() || !bOtherRecords;
}

}  // namespace

void CTownChooser::KeepIfLongest(int k, const CTownFacts& facts) {
    const std::string& name = m_run.records[k].m_strTown;
    if (name.empty() || facts.bRange || !facts.match) return;
    const bool bBetter = m_nLongestTown < 0 ||
                         facts.match.nTextBytes > m_longestFacts.match.nTextBytes ||
                         (facts.match.nTextBytes == m_longestFacts.match.nTextBytes &&
                          (facts.match.bExact != m_longestFacts.match.bExact
                               ? facts.match.bExact
                               : name.size() > m_run.records[m_nLongestTown].m_strTown.size()));
    if (!bBetter) return;
    m_nLongestTown = k;
    m_longestFacts = facts;
}

CTownCandidate CTownChooser::SettleTown(const CTownCandidate& best, const std::string& rest) {
    m_aUndecided.clear();
    m_nUndecidedFor = -1;
    bool bTownLevel = best.IsTownLevel();
    const std::span<const CDetail> records = m_run.records;
    // The town: the chosen record's, or the one whose name covers most of the rest (also more
    // than a decided answer's: 「士幌西」 over the plain 「士幌」 for 「士幌西」).
    int town = -1;
    CTownFacts facts;
    const bool bUnsettled = !bTownLevel || best.fit == FIT_SONOTA ||
                            best.fit == FIT_WORD_NOTE_EMPTY || best.fit == FIT_EXCEPT_BUILDINGS;
    const bool bLonger = m_nLongestTown >= 0 &&
                         m_longestFacts.match.nTextBytes > (best.Found() ? best.Covered() : 0);
    if (bTownLevel && bLonger &&
        records[m_nLongestTown].m_strTown != records[best.nRecord].m_strTown) {
        town = m_nLongestTown;
        facts = m_longestFacts;
        bTownLevel = false;  // the chosen record is not of this town
    } else if (!bUnsettled) {
        return best;
    } else if (bTownLevel) {
        town = best.nRecord;
        facts = TownFactsOf(m_run, town, rest, FirstCharClass(rest));
    } else {
        town = m_nLongestTown;
        facts = m_longestFacts;
    }
    if (town < 0 || !facts.match) return best;
    const std::string& name = records[town].m_strTown;
    const std::string_view townRest = std::string_view(rest).substr(facts.nEnd);
    bool bOtherRecords = false;
    for (const CDetail& r : records) {
        if (r.m_strTown == name)
            bOtherRecords = bOtherRecords || r.m_strNote == word::kSonota ||
                            r.m_strNote == word::kExceptBuildings;
    }
    std::vector<int> possible;  // one record per code, in file order
    for (std::size_t k = 0; k < records.size(); ++k) {
        const CDetail& r = records[k];
        if (r.m_strTown != name || !StaysPossible(r, townRest, bOtherRecords)) continue;
        const bool bSeen = std::any_of(possible.begin(), possible.end(),
                                       [&](int p) { return records[p].m_strCode == r.m_strCode; });
        if (!bSeen) possible.push_back(static_cast<int>(k));
    }
    if (possible.empty() || (bTownLevel && possible.size() == 1)) return best;
    if (possible.size() == 1) {
        Trace([&] {
            return "the town " + name + " has one code and the address does not repeat its notes";
        });
        return {.nRecord = possible.front(),
                .nTownCovered = facts.match.nTextBytes,
                .nTownEnd = facts.nTownEnd,
                .bExact = facts.match.bExact,
                .fit = FIT_NOTE_UNREPEATED};
    }
    if (!best.Found()) return best;
    Trace([&] {
        return "the town " + name +
               " is named, its code is not decided: " + std::to_string(possible.size()) +
               " of its codes stay possible";
    });
    m_aUndecided = std::move(possible);
    m_nUndecidedFor = best.nRecord;
    m_undecidedFit = best.fit;
    return best;
}

void CTownChooser::TraceCandidate(const CDetail& record, const CTownCandidate& c) {
    Trace([&] {
        return "  record [" + record.m_strTown + "](" + record.m_strNote + ") " +
               FormatPostCode(record.m_strCode) + ": " + TownFitName(c.fit) + ", covers " +
               std::to_string(c.nTownCovered) + "+" + std::to_string(c.nNoteCovered) +
               (c.bExact ? " exactly" : "");
    });
}

CTownCandidate CTownChooser::ChooseAfterStreet(const CDictionaryStore& dic, int j,
                                               const std::string& rest) {
    const std::size_t n = StreetDesignationLength(rest);
    if (n == 0) return {};
    CTownCandidate choice;
    if (n < rest.size()) {
        choice = ChooseTownAfter(dic, j, rest, n);
        if (choice.IsTownLevel()) return choice;
    }
    // The block count after the directions may be the town's name (「夷川上る五丁目」).
    const std::size_t directions = StreetDirectionsLength(rest);
    if (directions < n) {
        choice = ChooseTownAfter(dic, j, rest, directions);
        if (choice.IsTownLevel()) return choice;
    }
    m_strStreet = rest.substr(0, n);
    return CountsBlocks(m_strStreet) ? RecordListingStreet(dic, j) : CTownCandidate{};
}

CTownCandidate CTownChooser::ChooseTownAfter(const CDictionaryStore& dic, int j,
                                             const std::string& rest, std::size_t n) {
    m_strStreet = rest.substr(0, n);
    Trace([&] { return "street: " + m_strStreet + "; the town after it: " + rest.substr(n); });
    return RankRecords(dic, j, rest.substr(n));
}

CTownCandidate CTownChooser::RecordListingStreet(const CDictionaryStore& dic, int j) {
    m_run.records = RecordsOf(dic, j);
    const std::span<const CDetail> records = m_run.records;
    CTownCandidate listing;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const CDetail& record = records[k];
        if (!IsStreetList(record.m_strNote) || !NoteListsStreet(record.m_strNote, m_strStreet))
            continue;
        if (listing.Found() && records[listing.nRecord].m_strCode != record.m_strCode)
            return {};  // towns of different codes list it: the street does not decide
        if (!listing.Found()) {
            listing = {.nRecord = static_cast<int>(k),
                       .nNoteCovered = m_strStreet.size(),
                       .fit = FIT_NOTE_WORD};
        }
    }
    if (listing.Found()) {
        Trace([&] {
            return "no town follows; the note of " + records[listing.nRecord].m_strTown +
                   " lists the street";
        });
    }
    return listing;
}

CTownCandidate CTownChooser::WithoutStreetGuess(const CDictionaryStore& dic, int j,
                                                const CTownCandidate& choice) {
    if (choice.fit != FIT_WORD_NOTE_EMPTY) return choice;
    m_run.records = RecordsOf(dic, j);
    const std::span<const CDetail> records = m_run.records;
    const CDetail& chosen = records[choice.nRecord];
    const bool bCodesDiffer = std::any_of(records.begin(), records.end(), [&](const CDetail& r) {
        return r.m_strTown == chosen.m_strTown && r.m_strCode != chosen.m_strCode;
    });
    if (!bCodesDiffer) return choice;
    Trace([] { return std::string("the town's records name streets with codes of their own"); });
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (!records[k].m_strTown.empty() || !records[k].m_strNote.empty()) continue;
        // The catch-all is stated; the town's records, one per code, are its candidates.
        m_aUndecided.clear();
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (records[r].m_strTown != chosen.m_strTown) continue;
            const bool bSeen = std::any_of(m_aUndecided.begin(), m_aUndecided.end(), [&](int p) {
                return records[p].m_strCode == records[r].m_strCode;
            });
            if (!bSeen) m_aUndecided.push_back(static_cast<int>(r));
        }
        m_nUndecidedFor = static_cast<int>(k);
        m_undecidedFit = FIT_CATCH_ALL;
        return {.nRecord = static_cast<int>(k), .fit = FIT_CATCH_ALL};
    }
    return {};
}
