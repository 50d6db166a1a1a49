/*
 * Reads a floor number from a note or from the rest of an address, with 0 for none. Both readers
 * take the number off the front of a view and then test the text left behind it.
 */
#include "resolve/FloorReader.h"

#include "text/Numerals.h"
#include "text/ScanWords.h"

namespace {

constexpr std::string_view kChika = "\x92n\x89\xBA";  // 地下
// The literal is split because a hex escape takes every hex digit after it: "\x82a" would be one
// escape, not two bytes.
constexpr std::string_view kLetterB =
    "\x82"
    "a";                                          // Ｂ
constexpr std::string_view kSmallB = "\x82\x82";  // ｂ
constexpr std::string_view kSmallF = "\x82\x86";  // ｆ
constexpr std::string_view kSpace = "\x81\x40";   // 　

// Zero is a digit, so the digit tests accept 0, while KanjiUnitValue gives 0 for no unit.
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
    return text.starts_with(scanword::kKai) || text.starts_with(scanword::kFloorF) ||
           text.starts_with(kSmallF);
}

}  // namespace

int ReadFloorNote(std::string_view note) {
    std::string_view text = note;
    const int n = TakeNumber(text);
    // The word must end the note; further text gives 0.
    return n > 0 && text == scanword::kKai ? n : 0;
}

int ReadAddressFloor(std::string_view rest) {
    while (rest.starts_with(kSpace)) rest.remove_prefix(kSpace.size());
    const std::size_t basementMark = rest.starts_with(kChika) ? kChika.size()
                                     : rest.starts_with(kLetterB) || rest.starts_with(kSmallB) ? 2
                                                                                               : 0;
    if (basementMark != 0) {
        std::string_view after = rest.substr(basementMark);
        // 「地下２」 gives kBasement, as 「地下１」 does: the number must be above 0 but is not kept, and no
        // floor word is needed.
        return TakeNumber(after) > 0 ? kBasement : 0;
    }
    const int n = TakeNumber(rest);
    // TakeNumber has already moved `rest` past the number; text after the floor word is allowed
    // here.
    return n > 0 && IsFloorWord(rest) ? n : 0;
}
