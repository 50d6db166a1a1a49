#include "resolve/town/KyotoStreets.h"

#include "platform/MbString.h"
#include "text/NumeralUnits.h"
#include "text/Numerals.h"
#include "text/Words.h"

namespace {

using word::kComma;
using word::kKu;
using word::kKyotoCity;
using word::kTori;
using word::kToriKana;

// The directions: 上 下 (north, south) and 東入 西入 (east, west); 南入 北入 (turning south or
// north into a side street) are written less often.
constexpr std::string_view kUp = word::kUe;
constexpr std::string_view kDown = word::kShita;
constexpr std::string_view kTurns[] = {
    "\x93\x8C\x93\xFC",  // 東入
    "\x90\xBC\x93\xFC",  // 西入
    "\x93\xEC\x93\xFC",  // 南入
    "\x96k\x93\xFC",     // 北入
};
// The okurigana written after a direction: る ル, and がる ガル after 上 and 下.
constexpr std::string_view kRuHira = word::kRu;
constexpr std::string_view kRuKata = word::kRuKatakana;
constexpr std::string_view kGaruHira = word::kGaru;
constexpr std::string_view kGaruKata = word::kGaruKatakana;

using word::kChome;
using word::kSujime;

constexpr std::size_t kMaxStreetBytes = 48;  // 24 characters

bool IsRu(std::string_view unit) { return unit == kRuHira || unit == kRuKata; }

// The bytes of the okurigana that begins `text` after 上 or 下: る ル がる ガル, or 0.
std::size_t UpDownKanaAt(std::string_view text) {
    if (IsRu(text.substr(0, 2))) return 2;
    return text.starts_with(kGaruHira) || text.starts_with(kGaruKata) ? 4 : 0;
}

// The bytes of a direction word at `pos` of text with its okurigana, or 0. 上 and 下 count only
// with it (「上京」 is no direction); 東入 西入 南入 北入 with or without.
std::size_t DirectionAt(std::string_view text, std::size_t pos) {
    const std::string_view at = text.substr(pos);
    for (const std::string_view turn : kTurns) {
        if (at.starts_with(turn)) return 4 + (IsRu(at.substr(4, 2)) ? 2 : 0);
    }
    if (at.starts_with(kUp) || at.starts_with(kDown)) {
        const std::size_t kana = UpDownKanaAt(at.substr(2));
        return kana ? 2 + kana : 0;
    }
    return 0;
}

// The bytes of the direction word's okurigana at its end (of `n` bytes at `pos`): what the key
// leaves out.
std::size_t DirectionKanaBytes(std::string_view text, std::size_t pos, std::size_t n) {
    return n - (text.substr(pos, 2) == kUp || text.substr(pos, 2) == kDown ? 2 : 4);
}

// The bytes of a block count at `pos` (「２丁目」, 「三筋目」), or 0.
std::size_t BlockAt(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end + 2 <= text.size() && IsNumeralUnit(text.substr(end, 2))) end += 2;
    if (end == pos) return 0;
    const std::string_view after = text.substr(end);
    return after.starts_with(kChome) || after.starts_with(kSujime) ? end + 4 - pos : 0;
}

// 「２」 for 「二」: the key writes the digits of block counts and street names one way.
std::string_view DigitForm(std::string_view unit) {
    const int d = unit.size() == 2 ? KanjiDigitValue(UnitCodeAt(unit, 0)) : -1;
    return d >= 1 ? word::kFullWidthDigits.substr(2 * static_cast<std::size_t>(d), 2) : unit;
}

// Each item of a note's list, in turn.
template <typename Visit>
bool AnyItem(std::string_view note, Visit visit) {
    while (!note.empty()) {
        const std::size_t comma = MbFind(note, kComma);
        const std::string_view item = note.substr(0, comma);
        if (visit(item)) return true;
        if (comma == std::string_view::npos) break;
        note.remove_prefix(comma + kComma.size());
    }
    return false;
}

}  // namespace

bool IsKyotoWard(std::string_view municipality) {
    return municipality.starts_with(kKyotoCity) && municipality.ends_with(kKu) &&
           municipality.size() > kKyotoCity.size() + kKu.size();
}

namespace {

struct DesignationRun {
    std::size_t nEnd = 0;            // of the whole designation
    std::size_t nDirectionsEnd = 0;  // of its last direction word
    bool bBlocks = false;            // it counts blocks
};

DesignationRun FindDesignation(std::string_view text) {
    for (std::size_t pos = 2; pos + 2 <= text.size() && pos < kMaxStreetBytes; pos += 2) {
        DesignationRun run{pos, pos};
        // Directions, and the block counts among them (「上る２丁目西入」).
        for (;;) {
            if (const std::size_t n = DirectionAt(text, run.nEnd)) {
                run.nEnd += n;
                run.nDirectionsEnd = run.nEnd;
            } else if (const std::size_t b = run.nEnd > pos ? BlockAt(text, run.nEnd) : 0) {
                run.nEnd += b;
                run.bBlocks = true;
            } else {
                break;
            }
        }
        if (run.nEnd > pos) return run;
    }
    return {};
}

}  // namespace

std::size_t StreetDesignationLength(std::string_view text) { return FindDesignation(text).nEnd; }

std::size_t StreetDirectionsLength(std::string_view text) {
    return FindDesignation(text).nDirectionsEnd;
}

bool CountsBlocks(std::string_view designation) { return FindDesignation(designation).bBlocks; }

std::string StreetKey(std::string_view street) {
    std::string key;
    for (std::size_t pos = 0; pos < street.size();) {
        const std::string_view unit = street.substr(pos, 2);
        if (unit == kTori) {
            pos += street.substr(pos + 2, 2) == kToriKana ? 4 : 2;
            continue;
        }
        if (const std::size_t n = DirectionAt(street, pos)) {
            key.append(street.substr(pos, n - DirectionKanaBytes(street, pos, n)));
            pos += n;
            continue;
        }
        key.append(DigitForm(unit));
        pos += unit.size();
    }
    return key;
}

bool IsStreetList(std::string_view note) {
    return AnyItem(note, [](std::string_view item) {
        const std::size_t n = StreetDesignationLength(item);
        return n != 0 && n == item.size();
    });
}

bool StreetNoteFits(std::string_view note, std::string_view street, std::string_view townRest) {
    if (!IsStreetList(note)) return false;
    return NoteListsStreet(
        note, street.empty() ? townRest.substr(0, StreetDesignationLength(townRest)) : street);
}

bool NoteListsStreet(std::string_view note, std::string_view street) {
    const std::string key = StreetKey(street);
    return !key.empty() &&
           AnyItem(note, [&](std::string_view item) { return StreetKey(item) == key; });
}
