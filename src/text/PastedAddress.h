// What travels with an address that was copied from a letterhead, a web page or another system: a
// postal code written in front of it (「〒１００－０００５　東京都…」) and a telephone or fax
// number behind it (「…丸の内１－１　ＴＥＬ　０３－１２３４－５６７８」). Neither is part of the
// address: resolution sets both aside before it reads the head, and keeps the written code as what
// the writer believed.
//
// The text is a normalised address (NormalizeAddressText: all double-byte code page 932), examined
// in 2-byte units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes that a postal code written at the start of `text` takes, with a 「〒」 or 「郵便番号」
// before it and the spaces around it; 0 when the text does not begin with one. The code is three
// digits, an optional hyphen and four digits, not followed by a further digit; on success `code`
// is set to it as "NNN-NNNN" (single-byte digits).
std::size_t WrittenPostCodeLength(std::string_view text, std::string& code);

// Where a telephone or fax number after the address begins: a word that names one (ＴＥＬ, 電話,
// ＦＡＸ, ファックス, 携帯, ℡, in any letter case), with the bracket or separator and the spaces
// before it, and then, after separators and brackets, a number. text.size() when there is none;
// never 0, since a number at the very start is not after an address.
std::size_t TelephoneTailStart(std::string_view text);
