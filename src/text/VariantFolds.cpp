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

constexpr std::array<std::uint64_t, 65536 / 64> MakeFoldMemberBits() {
    std::array<std::uint64_t, 65536 / 64> bits{};
    for (const VariantFold& fold : kVariantFolds) {
        for (const unsigned code : {unsigned{fold.wVariant}, unsigned{fold.wForm}})
            bits[code / 64] |= std::uint64_t{1} << (code % 64);
    }
    return bits;
}

}  // namespace

constinit const std::array<std::uint64_t, 65536 / 64> kFoldMemberBits = MakeFoldMemberBits();

int FoldedUnitCode(int unit) {
    if (!TakesPartInFold(unit)) return unit;
    const auto it =
        std::lower_bound(std::begin(kVariantFolds), std::end(kVariantFolds), unit,
                         [](const VariantFold& fold, int code) { return fold.wVariant < code; });
    return it != std::end(kVariantFolds) && it->wVariant == unit ? it->wForm : unit;
}
