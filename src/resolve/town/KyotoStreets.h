// Street designations of the wards of 京都市: an address there may name its place by the streets
// that cross at it, 「河原町通二条下ル」 (on 河原町通, south of 二条), before or after the town
// name, and the town records of a town that several codes share list such designations in their
// notes (「一之船入町（河原町通二条下る、木屋町通二条下る）」). People write them with or without
// 「通」, with 「ル」 or 「る」, 「東入」 or 「東入ル」: the comparison key leaves those
// differences out.
#pragma once

#include <string>
#include <string_view>

// True for the name of a ward of 京都市 as the index writes it (「京都市中京区」).
bool IsKyotoWard(std::string_view municipality);

// The length of the street designation at the start of `text`: up to the end of its first run of
// direction words (上ル 下ル 東入 西入 南入 北入, in any of their spellings) and the block counts
// among them (「今出川上る２丁目西入」), or 0 when the text has none within its first 24
// characters.
std::size_t StreetDesignationLength(std::string_view text);

// The same up to the end of the last direction word, without the block counts that end the
// designation: 「柳馬場通夷川上る」 of 「柳馬場通夷川上る五丁目」, where 「五丁目」 may be the
// town's name.
std::size_t StreetDirectionsLength(std::string_view text);

// True for a designation that counts blocks (「…下る３丁目」, 「…上る２筋目西入」).
bool CountsBlocks(std::string_view designation);

// The comparison key of a street designation: 「通」 and 「通り」 left out, 「ル」 and 「る」 after
// a direction left out, kanji digits written as full-width ones, so that 「河原町二条下ル」 and
// 「河原町通２条下る」 agree.
std::string StreetKey(std::string_view street);

// True for a note that lists street designations (at least one of its items is one whole, ending
// in a direction or in the block count after one).
bool IsStreetList(std::string_view note);

// Does the note's list hold the street (its key equal to one item's key)?
bool NoteListsStreet(std::string_view note, std::string_view street);

// Does a note that lists street designations name the address's street: `street`, the
// designation written before the town name, or when that is empty the designation that begins
// `townRest`, the rest after the town name (「一之船入町河原町通二条下る」)?
bool StreetNoteFits(std::string_view note, std::string_view street, std::string_view townRest);
