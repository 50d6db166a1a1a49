#include "text/VariantFolds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

struct VariantFold {
    std::uint16_t wVariant;
    std::uint16_t wForm;
};

// Sorted by variant.
constexpr VariantFold kVariantFolds[] = {
#include "text/VariantFolds.inc"
};

// One bit for every 2-byte unit that is a variant or a form: most units are refused by one test.
struct FoldMembers {
    std::array<std::uint64_t, 65536 / 64> aBits{};
    constexpr void Set(unsigned code) { aBits[code / 64] |= std::uint64_t{1} << (code % 64); }
    constexpr bool Has(unsigned code) const { return (aBits[code / 64] >> (code % 64)) & 1; }
};
constexpr FoldMembers MakeFoldMembers() {
    FoldMembers members;
    for (const VariantFold& fold : kVariantFolds) {
        members.Set(fold.wVariant);
        members.Set(fold.wForm);
    }
    return members;
}
constexpr FoldMembers kFoldMembers = MakeFoldMembers();

}  // namespace

bool TakesPartInFold(int unit) {
    return unit >= 0 && unit < 0x10000 && kFoldMembers.Has(static_cast<unsigned>(unit));
}

int FoldedUnitCode(int unit) {
    if (!TakesPartInFold(unit)) return unit;
    const auto it =
        std::lower_bound(std::begin(kVariantFolds), std::end(kVariantFolds), unit,
                         [](const VariantFold& fold, int code) { return fold.wVariant < code; });
    return it != std::end(kVariantFolds) && it->wVariant == unit ? it->wForm : unit;
}
