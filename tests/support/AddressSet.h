// Addresses generated from a dictionary's own town records, for checking and timing full-address
// resolution: for each record, prefecture + municipality + town name, and where the record's note
// (or its town name) states numbers, one address with a number the note covers and one with a
// number it does not (the latter only when no other record of the town has the same code). The
// numbers are picked from the note's text with simple rules of their own, independent of the
// resolver's parser. Written variants follow some records: a floor as "12F" and in kanji, a
// basement of a building, a town's numerals in the other script, its Latin letters half-width in
// the other case, a numeric note's numbers in kanji.
#pragma once

#include <string>
#include <vector>

class CDictionaryStore;

struct GeneratedAddress {
    std::string strAddress;    // code page 932
    std::string strCode;       // the record's own code, "NNN-NNNN"
    bool bCovered = true;      // the note covers the address: it should resolve to strCode
    const char* pszForm = "";  // the note's form, see NoteFormOf
    int nMunicipality = 0;
    int nRecord = 0;
};

// The form of a record's note: "plain" (no note), "empty-town", "range-town" (the town name holds
// "～"), "sonota", "except-buildings", "whole-building", "floor", "words", "numbers",
// "numbers-exclusion", "numbers-bound", "words-numbers", "quoted". GenerateAddresses adds
// "next-banchi" (an empty town after the first), "municipality-numbers" (an empty town with
// numbers), "split-chome" and "split-rest" (notes 丁目 and 番地/大字), and the variants
// "floor-written", "basement", "town-numerals", "latin", "kanji-numbers".
const char* NoteFormOf(const std::string& town, const std::string& note);

// Every record of every municipality of the open dictionary, in index and file order.
std::vector<GeneratedAddress> GenerateAddresses(CDictionaryStore& dic);
