// Addresses generated from a dictionary's own town records, for checking and timing full-address
// resolution: for each record, prefecture + municipality + town name, and where the record's note
// (or its town name) states numbers, one address with a number the note covers and one with a
// number it does not. The numbers are picked from the note's text with simple rules of their own,
// independent of the resolver's parser.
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
// "numbers-exclusion", "numbers-bound", "words-numbers", "quoted".
const char* NoteFormOf(const std::string& town, const std::string& note);

// Every record of every municipality of the open dictionary, in index and file order.
std::vector<GeneratedAddress> GenerateAddresses(CDictionaryStore& dic);
