#include "text/VariantFolds.h"

#include <algorithm>
#include <array>
#include <bit>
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

constexpr std::size_t kMaxFoldMembers = 2 * std::size(kVariantFolds);

// For each member in code order, the unit it is compared as; and for each word of the bitmap, how
// many members come before it, so that a member's place is found without a search.
struct FoldForms {
    std::array<std::uint16_t, 65536 / 64> aRankBefore{};
    std::array<std::uint16_t, kMaxFoldMembers> aForm{};
};

// A member's place among the members in code order.
constexpr unsigned MemberRank(const FoldForms& forms,
                              const std::array<std::uint64_t, 65536 / 64>& bits, unsigned code) {
    const std::uint64_t below = bits[code / 64] & ((std::uint64_t{1} << (code % 64)) - 1);
    return forms.aRankBefore[code / 64] + static_cast<unsigned>(std::popcount(below));
}

// Every member first stands for itself, then each fold sets its variant's form: one pass over the
// bitmap and one over the folds, so the table stays within the compilers' constant-evaluation
// budgets.
constexpr FoldForms MakeFoldForms(const std::array<std::uint64_t, 65536 / 64>& bits) {
    FoldForms forms;
    std::uint16_t rank = 0;
    for (unsigned word = 0; word < bits.size(); ++word) {
        forms.aRankBefore[word] = rank;
        for (std::uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
            const unsigned code = word * 64 + static_cast<unsigned>(std::countr_zero(rest));
            forms.aForm[rank++] = static_cast<std::uint16_t>(code);
        }
    }
    for (const VariantFold& fold : kVariantFolds)
        forms.aForm[MemberRank(forms, bits, fold.wVariant)] = fold.wForm;
    return forms;
}

}  // namespace

constinit const std::array<std::uint64_t, 65536 / 64> kFoldMemberBits = MakeFoldMemberBits();

namespace {
constexpr FoldForms kFoldForms = MakeFoldForms(MakeFoldMemberBits());
}  // namespace

int FoldedUnitCode(int unit) {
    if (!TakesPartInFold(unit)) return unit;
    const auto code = static_cast<unsigned>(unit);
    const std::uint64_t below =
        kFoldMemberBits[code / 64] & ((std::uint64_t{1} << (code % 64)) - 1);
    return kFoldForms.aForm[kFoldForms.aRankBefore[code / 64] + std::popcount(below)];
}
