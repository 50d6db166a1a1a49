/*
 * Narrows a run of records to those whose town or note can begin the rest, by giving first
 * characters an integer class and comparing classes. MayFit tests a single record without an
 * index, while Build sorts the run by class once and RecordsFor reads the matches from it. Both
 * let through the records that AlwaysExamined picks. Describes must hold for the entry, or Build
 * must have run for it, before the other members are used.
 */
#include "resolve/town/TownIndex.h"

#include <algorithm>
#include <unordered_map>

#include "dictionary/DictionaryStore.h"
#include "text/AddressCompare.h"
#include "text/NameMatch.h"
#include "text/NumeralUnits.h"
#include "text/VariantFolds.h"
#include "text/Words.h"

namespace {

// Lies above every two-byte code, so it cannot equal the code of a character.
constexpr int kNumeralClass = 0x10000;  // every numeral may agree with every other by value

int UnitClass(int unit) {
    if (unit >= 0x8281 && unit <= 0x829A) return unit - 0x8281 + 0x8260;  // ａ..ｚ as Ａ..Ｚ
    return NameUnitClass(unit);
}

bool HoldsUnit(std::string_view town, std::string_view unit) {
    // Steps a whole character at a time, so a trail byte is never taken for a lead byte; an odd
    // last byte is ignored.
    for (std::size_t pos = 0; pos + 1 < town.size(); pos += 2) {
        if (town[pos] == unit[0] && town[pos + 1] == unit[1]) return true;
    }
    return false;
}

// A town name that is a range or a list: its first character says nothing of the others'.
bool IsRangeOrListTown(std::string_view town) {
    return HoldsUnit(town, word::kWave) || HoldsUnit(town, word::kComma);
}

}  // namespace

bool IsRangeTown(std::string_view town) { return HoldsUnit(town, word::kWave); }

bool IsListTown(std::string_view town) { return HoldsUnit(town, word::kComma); }

int FirstCharClass(std::string_view text) {
    if (text.empty()) return kNoClass;
    if (text.size() < 2 || static_cast<unsigned char>(text[0]) < 0x81 ||
        PlaceTypeWordLength(text) != 0)
        return kAnyClass;
    const std::string_view unit = text.substr(0, 2);
    // Numerals are caught before folding, so they share one class whatever their code.
    if (IsNumeralUnit(unit)) return kNumeralClass;
    return UnitClass(FoldedUnitCode(UnitCodeAt(unit, 0)));
}

// An empty town has kNoClass, not kAnyClass, and so needs its own test; an empty note forces
// nothing.
bool AlwaysExamined(const CDetail& record) {
    return record.m_strTown.empty() || IsRangeOrListTown(record.m_strTown) ||
           FirstCharClass(record.m_strTown) == kAnyClass ||
           FirstCharClass(record.m_strNote) == kAnyClass;
}

bool IsAloneInClass(std::string_view unit) {
    if (unit.size() != 2 || static_cast<unsigned char>(unit[0]) < 0x81) return false;
    const int code = UnitCodeAt(unit, 0);
    // A small letter fails the equality: 0x8283 has class 0x8262.
    return !IsNumeralUnit(unit) && !TakesPartInFold(code) && UnitClass(code) == code &&
           !(code >= 0x8260 && code <= 0x8279);  // a capital stands for its small letter too
}

namespace {

// The record can be refused by its first characters at all: its town is no range or list and
// neither its town nor its note begins with a single byte or with a place-type word.
bool RefusableByFirstChars(const CDetail& record) {
    const std::string& town = record.m_strTown;
    const std::string& note = record.m_strNote;
    const auto plainStart = [](const std::string& s) {
        return s.size() >= 2 && static_cast<unsigned char>(s[0]) >= 0x81 &&
               PlaceTypeWordLength(s) == 0;
    };
    return plainStart(town) && (note.empty() || plainStart(note)) && !IsRangeOrListTown(town);
}

bool StartsWithUnit(const std::string& s, std::string_view unit) {
    return s.size() >= 2 && s[0] == unit[0] && s[1] == unit[1];
}

}  // namespace

// With bUnitAlone, `unit` must hold two bytes, as both are read unchecked.
bool MayFit(const CDetail& record, int cls, std::string_view unit, bool bUnitAlone) {
    if (cls == kAnyClass || record.m_strTown.empty()) return true;
    if (bUnitAlone) {
        return StartsWithUnit(record.m_strTown, unit) || StartsWithUnit(record.m_strNote, unit) ||
               !RefusableByFirstChars(record);
    }
    return FirstCharClass(record.m_strTown) == cls || FirstCharClass(record.m_strNote) == cls ||
           AlwaysExamined(record);
}

bool CTownIndex::Describes(const CDictionaryStore& dic, int j) const {
    return m_pStore == &dic && m_dwGeneration == dic.m_dwIndexGeneration && m_nEntry == j;
}

// Replaces whatever the index held, so references from NoteGroups should not be kept across it.
void CTownIndex::Build(const CDictionaryStore& dic, int j, std::span<const CDetail> run) {
    const int count = static_cast<int>(run.size());
    m_noteGroups.Reset(2 * static_cast<std::size_t>(count));
    m_pStore = &dic;
    m_dwGeneration = dic.m_dwIndexGeneration;
    m_nEntry = j;
    m_nCount = count;
    m_aAlways.clear();
    m_aByClass.clear();
    m_aTownOf.assign(count, 0);
    std::unordered_map<std::string_view, int> firstOfTown;
    for (int k = 0; k < count; ++k) {
        const CDetail& record = run[k];
        // emplace leaves an existing entry alone, so towns A, B, A give 0, 1, 0. The map's keys
        // view the records' own strings and last only for this call.
        m_aTownOf[k] = firstOfTown.emplace(record.m_strTown, k).first->second;
        if (AlwaysExamined(record)) {
            m_aAlways.push_back(k);
            continue;
        }
        const int town = FirstCharClass(record.m_strTown);
        const int note = FirstCharClass(record.m_strNote);
        m_aByClass.emplace_back(town, k);
        // Equal classes are entered once, or RecordsFor would give the record twice.
        if (note != kNoClass && note != town) m_aByClass.emplace_back(note, k);
    }
    // Sorting by class and then record is what the binary search and the file order in RecordsFor
    // rest on.
    std::sort(m_aByClass.begin(), m_aByClass.end());
}

// kAnyClass is never a stored key, so asking for it gives only m_aAlways, whereas MayFit accepts
// every record for it. With m_aAlways {1, 4} and class records {2, 5} the result is 1, 2, 4, 5.
void CTownIndex::RecordsFor(int cls, std::vector<int>& out) const {
    const auto first =
        std::lower_bound(m_aByClass.begin(), m_aByClass.end(), std::pair<int, int>(cls, -1));
    auto it = first;
    auto always = m_aAlways.begin();
    // Merge the class's records with those always looked at, keeping file order.
    while (it != m_aByClass.end() && it->first == cls) {
        while (always != m_aAlways.end() && *always < it->second) out.push_back(*always++);
        out.push_back(it->second);
        ++it;
    }
    out.insert(out.end(), always, m_aAlways.end());
}

const std::vector<CNoteGroup>& CTownIndex::NoteGroups(int k, bool bTown,
                                                      std::string_view text) const {
    // Record 3 uses slot 6 for its note and slot 7 for its town. The slot depends on k and bTown
    // alone, so `text` must be the string they name.
    return m_noteGroups.Race(2 * static_cast<std::size_t>(k) + (bTown ? 1 : 0), [text] {
        return std::make_unique<const std::vector<CNoteGroup>>(ReadNoteGroups(text));
    });
}
