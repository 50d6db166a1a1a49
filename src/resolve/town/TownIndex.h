// Which town records of a municipality can fit a rest at all, looked up by the rest's first
// character.
//
// A record can only become a candidate when its town name or its note begins the rest, and the
// name comparison (text/NameMatch.h) fails at once unless the first characters agree: equal, or
// in one class of characters that stand for one another (the numerals; ヶ ケ ヵ カ が; の ノ; a
// Latin letter in either case; a variant character and its form, text/VariantFolds.h). Records
// whose town is empty, a range or a list, or whose first character is a single byte, are always
// looked at.
// The index is built for the run of records read last and rebuilt when the run changes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/Records.h"
#include "platform/PublishedSlots.h"
#include "resolve/notes/NoteGroups.h"

// The class of the first character of `text`: records and rests of one class may agree.
// kAnyClass when the text begins with a place-type word (大字, 小字, 字) or a single byte
// (nothing can be refused);
// kNoClass for an empty text.
constexpr int kAnyClass = -2;
constexpr int kNoClass = -1;
int FirstCharClass(std::string_view text);

class CDictionaryStore;

class CTownIndex {
public:
    CTownIndex() = default;
    CTownIndex(const CTownIndex&) = delete;
    CTownIndex& operator=(const CTownIndex&) = delete;

    // True when the index describes entry j of the store's current dictionary.
    bool Describes(const CDictionaryStore& dic, int j) const;
    // Builds the index of `run`, the records of entry j.
    void Build(const CDictionaryStore& dic, int j, std::span<const CDetail> run);

    // Appends to `out`, in file order, the records that may fit a rest of class `cls`.
    void RecordsFor(int cls, std::vector<int>& out) const;

    // The first record of the run whose town name is record k's: records share a name exactly
    // when they share this.
    int TownOf(int k) const { return m_aTownOf[k]; }

    // The groups of record k's note (bTown: of its town name, a range), `text`, read the first
    // time any thread asks and kept with the index: a note is read once per image, not once per
    // address. Thread-safe; the first reader to publish wins.
    const std::vector<CNoteGroup>& NoteGroups(int k, bool bTown, std::string_view text) const;

private:
    const CDictionaryStore* m_pStore = nullptr;
    std::uint32_t m_dwGeneration = 0;
    int m_nEntry = -1;
    int m_nCount = 0;
    std::vector<int> m_aAlways;                   // looked at for every rest
    std::vector<std::pair<int, int>> m_aByClass;  // (class, record), sorted
    std::vector<int> m_aTownOf;                   // see TownOf
    // Two slots a record, its note's groups and its town's.
    CPublishedSlots<std::vector<CNoteGroup>> m_noteGroups;
};

// A town name that holds 「～」 is itself a condition. Dictionary text is double-byte, so the
// units are checked in place of a character search: this runs for every record of a scan.
bool IsRangeTown(std::string_view town);

// A town name that lists names at 「、」 (「樺沢１６地割、樺沢１７地割」, 「甲、乙」): each of them
// is the record's town.
bool IsListTown(std::string_view town);

// Whether a record must be looked at whatever the rest.
bool AlwaysExamined(const CDetail& record);

// Whether a record may fit a rest of class `cls` whose first two bytes are `unit`. For a unit
// that has no other members of its class (bUnitAlone) the record's first bytes are compared
// directly, which keeps a scan of a whole run cheap.
bool MayFit(const CDetail& record, int cls, std::string_view unit, bool bUnitAlone);

// True when no unit but `unit` itself falls in its class.
bool IsAloneInClass(std::string_view unit);
