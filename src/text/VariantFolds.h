// Variant characters that address comparison treats as one character.
//
// Two kinds, both from tools/variant_tables.py: the extension kanji of code page 932 (the NEC- and
// IBM-selected rows, 0xED/0xEE and 0xFA..0xFC, which the national postal file never uses) fold to
// the JIS X 0208 form it writes (「髙」 to 「高」, 「﨑」 to 「崎」, U+FA10 to 「塚」); and old and
// new forms that the file writes for different places (「菟」 and 「莵」, 「檜」 and 「桧」) fold
// to one of them. The fold is for comparing only: no stored text is changed by it.
#pragma once

// The unit code (as UnitCodeAt gives it) that `unit` is compared as: itself, or the form that a
// variant stands for.
int FoldedUnitCode(int unit);

// True for the units that fold or are folded to: the only ones that can agree with a different
// unit through the fold.
bool TakesPartInFold(int unit);
