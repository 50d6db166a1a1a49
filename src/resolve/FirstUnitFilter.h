// A quick refusal for comparing many names with the beginning of one text by the tolerant
// comparison (MatchAddressName), which fails at once when the first units of name and text do not
// agree. Two different units can only agree when both are numerals or both are among the few
// characters that the comparison lets stand for one another (ヶ ケ ヵ カ が, の ノ, and the variant
// characters of text/VariantFolds.h); for every
// other pair the answer is known without asking. Every name that is not refused still goes through
// MatchAddressName.
#pragma once

#include <string_view>

class CFirstUnitFilter {
public:
    // REQUIRES: `text` outlives the filter.
    explicit CFirstUnitFilter(std::string_view text);

    // False only when MatchAddressName(text, or a beginning of it, name) is surely 0.
    bool MayBegin(std::string_view name) const;

private:
    std::string_view m_textUnit;
    bool m_bOff;           // a text that begins with "大字", or a short one: refuse nothing
    bool m_bTextVariable;  // the text's first unit may agree with a different unit
};

// True for the units that may agree with a unit other than themselves: numerals, the
// interchangeable kana and particles, and the variant characters and their forms.
bool HasVariants(std::string_view unit);
