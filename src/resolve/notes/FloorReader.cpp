#include "resolve/notes/FloorReader.h"

#include <string>

#include "text/Numerals.h"
#include "text/Words.h"

namespace {

using word::kChika;
using word::kLetterB;
using word::kSmallB;
constexpr std::string_view kSmallF = word::kFloorSmallF;
constexpr std::string_view kSpace = word::kFullWidthSpace;

bool IsNumeral(int unit) {
    return FullWidthDigitValue(unit) >= 0 || KanjiDigitValue(unit) >= 0 ||
           KanjiUnitValue(unit) != 0;
}

// The number at the start of `text` and the text after it; 0 and `text` unchanged when none.
int TakeNumber(std::string_view& text) {
    std::size_t end = 0;
    while (IsNumeral(UnitCodeAt(text, end))) end += 2;
    if (end == 0 || end > text.size()) return 0;
    const int n = ReadNumeral(text.substr(0, end));
    text.remove_prefix(end);
    return n;
}

bool IsFloorWord(std::string_view text) {
    return text.starts_with(word::kKai) || text.starts_with(word::kFloorF) ||
           text.starts_with(kSmallF);
}

constexpr std::string_view kWingWords[] = {
    "\x93\x8F",                                  // 棟
    "\x8A\xD9",                                  // 館
    "\x83\x45\x83\x47\x83\x58\x83\x67",          // ウエスト
    "\x83\x45\x83\x46\x83\x58\x83\x67",          // ウェスト
    "\x83\x43\x81\x5B\x83\x58\x83\x67",          // イースト
    "\x83\x6D\x81\x5B\x83\x58",                  // ノース
    "\x83\x54\x83\x45\x83\x58",                  // サウス
    "\x83\x45\x83\x43\x83\x93\x83\x4F",          // ウイング
    "\x83\x45\x83\x42\x83\x93\x83\x4F",          // ウィング
    "\x83\x5E\x83\x8F\x81\x5B",                  // タワー
    "\x82\x76\x82\x64\x82\x72\x82\x73",          // ＷＥＳＴ
    "\x82\x64\x82\x60\x82\x72\x82\x73",          // ＥＡＳＴ
    "\x82\x6D\x82\x6E\x82\x71\x82\x73\x82\x67",  // ＮＯＲＴＨ
    "\x82\x72\x82\x6E\x82\x74\x82\x73\x82\x67",  // ＳＯＵＴＨ
    "\x82\x73\x82\x6E\x82\x76\x82\x64\x82\x71",  // ＴＯＷＥＲ
    "\x82\x76\x82\x68\x82\x6D\x82\x66",          // ＷＩＮＧ
};
// Latin words are compared in capitals.
// Kanji that name a wing: 東 西 南 北 中 央 本 新 別 号 高 低 層 (「中央棟」, 「本館」,
// 「１号館」, 「高層棟」).
constexpr std::string_view kWingKanji[] = {
    "\x93\x8C", "\x90\xBC", "\x93\xEC", "\x96\x6B", "\x92\x86", "\x89\x9B", "\x96\x7B",
    "\x90\x56", "\x95\xCA", "\x8D\x86", "\x8D\x82", "\x92\xE1", "\x91\x77"};

constexpr int kCapitalA = 0x8260, kSmallA = 0x8281, kSmallZ = 0x829A;  // Ａ ａ ｚ

bool IsWingUnit(std::string_view unit) {
    if (unit.size() != 2) return false;
    const int code = UnitCodeAt(unit, 0);
    const bool katakana = (code >= 0x8340 && code <= 0x8396) || code == 0x815B;
    const bool latin = code >= 0x8260 && code <= 0x829A;
    for (std::string_view kanji : kWingKanji) {
        if (unit == kanji) return true;
    }
    return katakana || latin || IsNumeral(code) || unit == kWingWords[0] || unit == kWingWords[1];
}

// A part of the building written between its name and the floor (「東棟」, 「Ｃ棟」,
// 「マリブウエスト」) is passed over: it ends with a wing word, and a floor follows it.
std::string_view AfterBuildingPart(std::string_view rest) {
    constexpr std::size_t kMaxPart = 2 * 12;
    std::size_t end = 0;
    std::string capitals;
    while (end < kMaxPart && IsWingUnit(UnitAt(rest, end))) {
        const int code = UnitCodeAt(rest, end);
        const bool small = code >= kSmallA && code <= kSmallZ;
        capitals += rest[end];
        capitals += static_cast<char>(small ? code - kSmallA + kCapitalA : code);
        end += 2;
    }
    for (; end > 0; end -= 2) {
        const std::string_view part = std::string_view(capitals).substr(0, end);
        for (std::string_view word : kWingWords) {
            if (part.ends_with(word)) return rest.substr(end);
        }
    }
    return rest;
}

std::string_view SkipSpaces(std::string_view rest) {
    while (rest.starts_with(kSpace)) rest.remove_prefix(kSpace.size());
    return rest;
}

}  // namespace

int ReadFloorNote(std::string_view note) {
    std::string_view text = note;
    const int n = TakeNumber(text);
    return n > 0 && text == word::kKai ? n : 0;
}

int ReadAddressFloor(std::string_view rest) {
    rest = SkipSpaces(rest);
    if (const std::string_view after = SkipSpaces(AfterBuildingPart(rest)); after != rest) {
        if (const int floor = ReadAddressFloor(after); floor != 0) return floor;
    }
    const std::size_t basementMark = rest.starts_with(kChika) ? kChika.size()
                                     : rest.starts_with(kLetterB) || rest.starts_with(kSmallB) ? 2
                                                                                               : 0;
    if (basementMark != 0) {
        std::string_view after = rest.substr(basementMark);
        return TakeNumber(after) > 0 ? kBasement : 0;
    }
    const int n = TakeNumber(rest);
    return n > 0 && IsFloorWord(rest) ? n : 0;
}
