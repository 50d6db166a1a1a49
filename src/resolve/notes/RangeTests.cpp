// The range tests (resolve/notes/RangeTests.h).
#include "resolve/notes/RangeTests.h"

#include <string>
#include <string_view>

#include "text/NumeralUnits.h"
#include "text/Words.h"

using namespace word;

namespace {

// The address rest, taken apart two bytes at a time from the front.
class CUnitReader {
public:
    explicit CUnitReader(std::string_view text) : m_text(text) {}

    bool Empty() const { return m_pos >= m_text.size(); }
    std::string_view Peek() const { return UnitAt(m_text, m_pos); }
    std::string_view Take() {
        const std::string_view unit = Peek();
        m_pos += unit.size();
        return unit;
    }
    // Puts back the unit last taken (which must be `unit`).
    void PutBack(std::string_view unit) { m_pos -= unit.size(); }
    bool StartsWith(std::string_view word) const { return m_text.substr(m_pos).starts_with(word); }
    // The unit `skip` bytes after the current one.
    std::string_view PeekAfter(std::size_t skip) const { return UnitAt(m_text, m_pos + skip); }
    // Drops `word` when the rest begins with it.
    bool Drop(std::string_view word) {
        if (!StartsWith(word)) return false;
        m_pos += word.size();
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The digits from `first` on while the units are numerals; `next` is left on the first other unit,
// which has been taken.
std::string ReadDigits(CUnitReader& s, std::string_view first, std::string_view& next) {
    std::string digits(first);
    next = s.Take();
    while (IsNumeralUnit(next)) {
        digits += next;
        next = s.Take();
    }
    return digits;
}

bool Matches(const RangeEntry& a, const RangeEntry& e) {
    // A number of its own at the go level (「５区」, 「７号」) is not the go of a banchi
    // (「２－５」).
    if (e.nChome == 0 && e.nBanchi == 0 && e.nGo != 0 && a.nBanchi != 0) return false;
    return (e.nChome == 0 || e.nChome == a.nChome) && (e.nBanchi == 0 || e.nBanchi == a.nBanchi) &&
           (e.nGo == 0 || e.nGo == a.nGo);
}

bool AtLeast(const RangeEntry& a, const RangeEntry& e) {
    if (e.nChome != 0 && a.nChome != e.nChome) return a.nChome > e.nChome;
    if ((e.nChome != 0 || e.nBanchi != 0) && a.nBanchi != e.nBanchi) return a.nBanchi > e.nBanchi;
    return a.nGo >= e.nGo;
}

bool AtMost(const RangeEntry& a, const RangeEntry& e) {
    if (e.nChome != 0 && a.nChome != e.nChome) return a.nChome < e.nChome;
    if (e.nBanchi != 0 && a.nBanchi != e.nBanchi) return a.nBanchi < e.nBanchi;
    // Under a given chome or banchi a 0 go is no bound; on its own it is a bound of 0.
    if (e.nChome != 0 || e.nBanchi != 0) return e.nGo == 0 || a.nGo <= e.nGo;
    return a.nGo <= e.nGo;
}

// Does every entry of the condition begin with a chome (「１～１８丁目」, 「５丁目１番地」)?
bool LedByChomes(const RangeList& e) {
    if (e.empty()) return false;
    for (const RangeEntry& entry : e) {
        if (entry.nChome == 0) return false;
    }
    return true;
}

bool Between(std::int32_t v, std::int32_t low, std::int32_t high) { return low <= v && v <= high; }

// The chome before `nChome`, wrapping like the numbers that the reader produces.
std::int32_t PreviousChome(std::int32_t nChome) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nChome) - 1u);
}

}  // namespace

CAddressNumbers ReadAddressNumbers(std::string_view rest) {
    CAddressNumbers read;
    RangeEntry& a = read.numbers;
    CUnitReader s(rest);

    // First number: everything before the first numeral is passed over.
    std::string_view c = s.Take();
    while (!IsNumeralUnit(c)) {
        if (s.Empty()) return read;
        c = s.Take();
    }
    std::string digits(c);
    c = s.Take();
    while (IsNumeralUnit(c)) {
        digits += c;
        if (s.Empty()) break;
        c = s.Take();
    }
    std::int32_t b = ReadNumeral(digits);
    s.PutBack(c);
    if (s.Drop(kChome) || s.Drop(kSenMinami) || s.Drop(kChiwari) || s.Drop(kSen) ||
        s.Drop(kChoCounter)) {
        a.nChome = b;
    } else if (s.Drop(kBanchi) || s.Drop(kBan)) {
        a.nBanchi = b;
        // 「９番地の４」: the go follows the 「の」.
        if (s.StartsWith(kNo) && IsNumeralUnit(s.PeekAfter(kNo.size()))) s.Drop(kNo);
    } else if (s.StartsWith(kKu) || s.StartsWith(kGo) || s.StartsWith(kKai) || s.StartsWith(kBu) ||
               s.StartsWith(kFloorF) || s.StartsWith(kFloorSmallF)) {
        a.nGo = b;
        return read;
    } else if (s.Drop(kDash) || s.Drop(kNo)) {
        a.nChome = 0;
        a.nBanchi = b;
        read.bFirstBare = true;
    } else {
        a.nBanchi = b;
        read.bFirstBare = true;
        return read;
    }

    // Second number, into the first free field of banchi and go.
    if (!IsNumeralUnit(s.Peek())) return read;
    b = ReadNumeral(ReadDigits(s, s.Take(), c));
    s.PutBack(c);
    std::int32_t& free = a.nBanchi == 0 ? a.nBanchi : a.nGo;
    if (s.StartsWith(kKu) || s.StartsWith(kGo) || s.StartsWith(kKai) || s.StartsWith(kBu)) {
        a.nGo = b;
        return read;
    }
    free = b;
    if (!(s.Drop(kBanchi) || s.Drop(kBan) || s.Drop(kDash))) s.Drop(kNo);

    // Third number; a go already given moves the first two numbers up a level.
    c = s.Take();
    if (!IsNumeralUnit(c)) return read;
    const std::string third = ReadDigits(s, c, c);
    if (a.nGo != 0 && a.nChome == 0) {
        a.nChome = a.nBanchi;
        a.nBanchi = a.nGo;
    }
    a.nGo = ReadNumeral(third);
    return read;
}

RangeEntry NumbersAgainst(const RangeList& e, std::string_view rest) {
    const CAddressNumbers read = ReadAddressNumbers(rest);
    const RangeEntry& a = read.numbers;
    if (read.bFirstBare && a.nChome == 0 && LedByChomes(e)) return RangeEntry{a.nBanchi, a.nGo, 0};
    return a;
}

bool ConditionMet(const RangeList& e, std::int32_t nKind, std::string_view rest) {
    const RangeEntry a = NumbersAgainst(e, rest);
    switch (nKind) {
        case COND_ANY_OF:
            for (const RangeEntry& entry : e) {
                if (Matches(a, entry)) return true;
            }
            return false;
        case COND_AT_LEAST:
            return e.size() >= 1 && AtLeast(a, e[0]);
        case COND_AT_MOST:
            return e.size() >= 1 && AtMost(a, e[0]);
        case COND_RANGE:
            return e.size() >= 2 && AtLeast(a, e[0]) && AtMost(a, e[1]);
        case COND_NONE_OF:
            for (const RangeEntry& entry : e) {
                if (Matches(a, entry)) return false;
            }
            return true;
        case COND_CHOME_RANGE_PLUS_BANCHI:
            return e.size() >= 3 &&
                   ((AtLeast(a, e[0]) && AtMost(a, RangeEntry{PreviousChome(e[1].nChome), 0, 0})) ||
                    (AtLeast(a, e[1]) && AtMost(a, e[2])));
        case COND_EXCEPT_TWO:
            if (e.size() < 2) return false;
            if (a.nChome == e[0].nChome) return !Matches(a, e[0]);
            if (a.nChome == e[1].nChome) return !Matches(a, e[1]);
            return true;
        case COND_QUOTED_SPAN:
            if (e.size() < 2) return false;
            return (a.nChome == e[0].nChome && Between(a.nBanchi, e[0].nBanchi, e[0].nGo)) ||
                   (e[0].nChome < a.nChome && a.nChome < e[1].nChome) ||
                   (a.nChome == e[1].nChome && Between(a.nBanchi, e[1].nBanchi, e[1].nGo));
        default:
            return false;
    }
}
