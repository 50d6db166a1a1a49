// Variant characters that address comparison treats as one character.
//
// Two kinds, both from tools/variant_tables.py: the extension kanji of code page 932 (the NEC- and
// IBM-selected rows, 0xED/0xEE and 0xFA..0xFC, which the national postal file never uses) fold to
// the JIS X 0208 form it writes (「髙」 to 「高」, 「﨑」 to 「崎」, U+FA10 to 「塚」); and the old
// and variant forms of the kanji of the file's names (「澤」 and 「沢」, 「惠」 and 「恵」, 「藪」
// and 「薮」, the substitute 「釜」 of 「塩竈」), which people write for one another, fold to one of
// them. No two names of one municipality, nor two municipalities of one prefecture, fold together.
// The fold is for comparing only: no stored text is changed by it.
#pragma once

#include <array>
#include <cstdint>

// One bit for each 2-byte unit code that is a variant or the form of one.
extern const std::array<std::uint64_t, 65536 / 64> kFoldMemberBits;

// The unit code (as UnitCodeAt gives it) that `unit` is compared as: itself, or the form that a
// variant stands for.
int FoldedUnitCode(int unit);

// True for the units that fold or are folded to: the only ones that can agree with a different
// unit through the fold. Asked for nearly every pair of units compared, so it is one bit test.
inline bool TakesPartInFold(int unit) {
    const auto code = static_cast<unsigned>(unit);
    return code < 65536 && (kFoldMemberBits[code / 64] >> (code % 64) & 1) != 0;
}
