// A town record's note read as groups: a place word of the town (or none, for the town itself)
// with the numbers that apply after it.
//
// The note is a list of entries at its top-level 「、」. An entry is a place word, numbers, or a
// place word with its numbers written on (「下川原１９０－１」), each optionally followed by quoted
// text. Numbers are a numeral in digits (or 「第」 and digits), or kanji numerals before a unit
// word (丁目, 番地, 番, 号, 地割, 線); an entry whose numbers are followed by other text
// (「北１３号沢」, 「国有林第２８班」) is a place word as a whole. Entries of numbers only
// continue the group before them when that group's word had numbers of its own
// (「新田１７－２、３７番地」); otherwise they belong to the town itself. Runs of numeric entries
// stay together, so that a unit at the end of a list (「１、３、５番地」) and a chome before its
// banchi list (「３丁目５、１３－４、２０番地」) are read as written; an item after a chome's
// banchi that closes with its unit word is of that chome (「２丁目１番１～２３号、２番」,
// 「４丁目１～２番・１０～２７番」).
//
// Quoted text after a word is a required qualifier when it is a word (「渡戸沢「筍沢温泉」」) and a
// condition the numbers after the word must meet when it holds numbers
// (「下久保「１７４を除く」」); after numbers, quoted numbers restrict them
// (「１丁目「１１を除く」」, with a 「以外」 after the quote read as an exclusion) and a quoted
// word is a remark. 「その他」 after a word, or quoted, stands for anything under the word. 〔…〕
// remarks are dropped.
//
// Numbers are scanned once into tokens; the parser's forms of them (「２丁」 as 「２丁目」, the
// chome carried to later items, a list's unit given to its bare ranges, …) are made on those
// tokens, which the condition parser then reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resolve/notes/ConditionParser.h"

struct CNoteNumbers {
    bool bNumbers = false;                // numbers were written: `condition` is their reading
    std::vector<std::string> aRestricts;  // quoted conditions the address must meet as well
    // The numbers read once, when the note is read, and the quoted conditions likewise.
    CConditionList condition;
    std::vector<CConditionList> aRestrictConditions;
};

struct CNoteGroup {
    std::string strWord;                 // the place word; "" for the town itself
    std::string strQualifier;            // a quoted word the rest after strWord must begin with
    bool bAnything = false;              // 「その他」: anything under the word
    std::vector<CNoteNumbers> aNumbers;  // any of them may hold; none: the word alone decides
};

std::vector<CNoteGroup> ReadNoteGroups(std::string_view note);

// The parts of a town split in two records, noted 「丁目」 (its chomes) and 「番地」 or 「大字」
// (the rest of it).
enum SplitTownPart { SPLIT_NONE, SPLIT_CHOMES, SPLIT_REST };
SplitTownPart ReadSplitTownNote(std::string_view note);
