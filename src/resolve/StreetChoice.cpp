// The town choice in a ward of 京都市 where the address begins with a street designation
// (resolve/KyotoStreets.h): the town after the designation, a chome after its directions, or the
// one record whose note lists it.
#include "resolve/AddressResolver.h"
#include "resolve/KyotoStreets.h"

// Up to three readings are tried in turn, and m_strStreet is left holding the street of the last
// one. That matters to the caller: AnswerWith adds its length to the candidate's town end. An
// empty or municipality-level result makes ChooseInMunicipality clear it and choose again on the
// whole rest.
CTownCandidate CAddressResolver::ChooseAfterStreet(CDictionaryStore& dic, int j,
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
    // Equal lengths would only repeat the try above.
    if (directions < n) {
        choice = ChooseTownAfter(dic, j, rest, directions);
        if (choice.IsTownLevel()) return choice;
    }
    // The tries above may have left only the directions here, while the notes are searched for the
    // whole designation.
    m_strStreet = rest.substr(0, n);
    return CountsBlocks(m_strStreet) ? RecordListingStreet(dic, j) : CTownCandidate{};
}

CTownCandidate CAddressResolver::ChooseTownAfter(CDictionaryStore& dic, int j,
                                                 const std::string& rest, std::size_t n) {
    // Set before the choice, because NoteAnswer tests notes against m_strStreet while the records
    // are ranked. The candidate's positions then count from byte n of the rest.
    m_strStreet = rest.substr(0, n);
    Trace([&] { return "street: " + m_strStreet + "; the town after it: " + rest.substr(n); });
    return ChooseTownIn(dic, j, rest.substr(n));
}

CTownCandidate CAddressResolver::RecordListingStreet(CDictionaryStore& dic, int j) {
    const int count = dic.LoadDetails(j);
    CTownCandidate listing;
    for (int k = 0; k < count; ++k) {
        const CDetail& record = dic.m_details[k];
        if (!IsStreetList(record.m_strNote) || !NoteListsStreet(record.m_strNote, m_strStreet))
            continue;
        // Repeats with one code are harmless: if records 3 and 7 both list the street with the
        // same code, record 3 stays.
        if (listing.Found() && dic.m_details[listing.nRecord].m_strCode != record.m_strCode)
            return {};  // towns of different codes list it: the street does not decide
        // nTownEnd stays 0, so the town part ends where the street does.
        if (!listing.Found())
            listing = {.nRecord = k, .nNoteCovered = m_strStreet.size(), .fit = FIT_NOTE_WORD};
    }
    if (listing.Found()) {
        Trace([&] {
            return "no town follows; the note of " + dic.m_details[listing.nRecord].m_strTown +
                   " lists the street";
        });
    }
    return listing;
}

// Takes back a choice that rests on a town name alone when records of that name carry different
// codes. The municipality's catch-all replaces it, which lowers the match level from town to
// municipality.
CTownCandidate CAddressResolver::WithoutStreetGuess(CDictionaryStore& dic, int j,
                                                    const CTownCandidate& choice) {
    // This also lets a candidate that was not found (FIT_NONE) out before its nRecord of -1 is
    // used as an index.
    if (choice.fit != FIT_WORD_NOTE_EMPTY) return choice;
    const int count = dic.LoadDetails(j);
    const CDetail& chosen = dic.m_details[choice.nRecord];
    bool bCodesDiffer = false;
    for (int k = 0; k < count && !bCodesDiffer; ++k) {
        const CDetail& record = dic.m_details[k];
        bCodesDiffer = record.m_strTown == chosen.m_strTown && record.m_strCode != chosen.m_strCode;
    }
    if (!bCodesDiffer) return choice;
    Trace([] { return std::string("the town's records name streets with codes of their own"); });
    CTownCandidate catchAll;
    // Without a record that lacks both town and note, the result is not found and AnswerWith fills
    // in nothing.
    for (int k = 0; k < count && !catchAll.Found(); ++k) {
        if (!dic.m_details[k].m_strTown.empty() || !dic.m_details[k].m_strNote.empty()) continue;
        catchAll.nRecord = k;
        catchAll.fit = FIT_CATCH_ALL;
    }
    return catchAll;
}
