// Normalisation of a user's address to all double-byte code page 932.
//
// Every single-byte character becomes one full-width character (an ASCII letter keeps its case:
// "Biz" becomes 「Ｂｉｚ」, as the national file writes it; a half-width kana with its sound mark
// becomes the one voiced or semi-voiced kana, bytes without a full-width form become 「　」) and
// every double-byte character is copied unchanged, so that the rest of address handling can step
// through the text two bytes at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// FullWidthForms[b - 0x20]: the full-width form of single byte b, for b from 0x20 to 0xDF.
extern const std::array<std::string_view, 192> FullWidthForms;
// The 20 half-width kana that take a voiced sound mark (ｶ..ﾄ, ﾊ..ﾎ), and their voiced forms.
extern const std::array<unsigned char, 20> VoiceableKana;
extern const std::array<std::string_view, 20> VoicedForms;
// The semi-voiced forms of the last five of VoiceableKana (ﾊ ﾋ ﾌ ﾍ ﾎ).
extern const std::array<std::string_view, 5> SemiVoicedForms;

// The normalised form of `text`, which is consumed: it is empty on return. Control bytes
// 0x00..0x1F and the unassigned bytes 0xFD..0xFF become 「　」 like the other bytes without a
// full-width form, so that words they separated stay apart. A lead byte at the very end is copied
// alone.
std::string NormalizeAddressText(std::string& text);

// A normalised address with the kanji that the national file spells in kana for want of them in
// JIS X 0208 written as it spells them: 「埇」 (an extension kanji of code page 932) is 「そね」,
// so 「高知市高埇」 is 高そね and 「南国市大埇乙」 大そね乙. Works two bytes at a time.
void SpellAsTheNationalFile(std::string& text);

// A reading as Japan Post's files write it (half-width katakana) in full-width katakana, each
// character as what it stands for: ｳﾞ is 「ヴ」, ･ is 「・」, and a hyphen after a kana or a
// long-vowel mark is the long-vowel mark 「ー」 (「ﾃｸﾉﾛｼﾞ-ｼﾞﾔﾊﾟﾝ」 is テクノロジージヤパン). The
// large kana that the files write for small ones stay as written. Otherwise as
// NormalizeAddressText.
std::string FullWidthReading(std::string_view reading);

// Where FoldForComparison left bytes of the text out: nBytes of them before byte nAt of the folded
// form.
struct FoldGap {
    std::uint32_t nAt;
    std::uint32_t nBytes;
};

// The form of a normalised address that resolution compares with the dictionary. Spaces between
// the parts are dropped (each run noted in `gaps`), except one between two digits or letters,
// which keeps numbers apart; a hyphen of any kind (ー ‐ ― ─ ━) after a numeral becomes 「－」.
// Every unit kept keeps its two bytes, so TextOffsetOf maps the folded form back to the text.
void FoldForComparison(std::string_view text, std::string& folded, std::vector<FoldGap>& gaps);

// The offset in the text of byte `pos` of its folded form.
std::size_t TextOffsetOf(const std::vector<FoldGap>& gaps, std::size_t pos);
