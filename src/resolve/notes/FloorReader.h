// Floors of a building: the floor a floor record's note names (「１２階」), and the floor an
// address names after the building's name (「１２階」, 「12F」, 「十二階」). A basement
// (「地下２階」, 「Ｂ２Ｆ」, 「Ｂ１」) is no floor that a floor record lists.
#pragma once

#include <string_view>

// The floor of a note that is a number followed by 「階」; 0 for any other note.
int ReadFloorNote(std::string_view note);

// The floor that `rest` names: a number in digits or kanji followed by 「階」 or 「Ｆ」, after
// leading spaces. kBasement for a basement, 0 when the rest names no floor.
constexpr int kBasement = -1;
int ReadAddressFloor(std::string_view rest);
