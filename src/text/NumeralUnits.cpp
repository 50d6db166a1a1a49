/*
 * Answers the numeral question for one unit by running IsNumeralStart over all 65536 two-byte
 * codes on the first such request and looking later ones up in that bitset.
 */
#include "text/NumeralUnits.h"

#include <bitset>
#include <memory>

namespace {

// Bit (first byte << 8 | second byte) of every 2-byte unit that is a numeral.
const std::bitset<65536>& NumeralPairs() {
    static const std::unique_ptr<const std::bitset<65536>> table = [] {
        auto bits = std::make_unique<std::bitset<65536>>();
        for (unsigned code = 0; code < 65536; ++code) {
            const char unit[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            (*bits)[code] = IsNumeralStart(std::string_view(unit, 2));
        }
        return std::unique_ptr<const std::bitset<65536>>(std::move(bits));
    }();
    return *table;
}

}  // namespace

bool IsNumeralUnit(std::string_view unit) {
    // Other lengths have no place in the table: an empty unit is no numeral, the rest go to
    // IsNumeralStart.
    if (unit.size() != 2) return !unit.empty() && IsNumeralStart(unit);
    return NumeralPairs()[static_cast<unsigned char>(unit[0]) << 8 |
                          static_cast<unsigned char>(unit[1])];
}
