// A quick refusal for comparing many names with the beginning of one text by the tolerant
// comparison (MatchAddressName), which fails at once when the first units of name and text do not
// agree. Two different units can only agree when both are numerals or both are among the few
// characters that the comparison lets stand for one another (ヶ ケ ヵ カ が, の ノ, and the variant
// characters of text/VariantFolds.h); for every
// other pair the answer is known without asking. Every name that is not refused still goes through
// MatchAddressName.
#pragma once

#include <string_view>

#include "text/VariantFolds.h"

class CFirstUnitFilter {
public:
    explicit CFirstUnitFilter(std::string_view text);

    // False only when MatchAddressName(text, or a beginning of it, name) is surely 0. Asked for
    // every record of a walk, so the usual answers come inline.
    bool MayBegin(std::string_view name) const {
        if (name.size() < 2) return !name.empty();
        if (m_bOff) return true;
        const int code =
            static_cast<unsigned char>(name[0]) << 8 | static_cast<unsigned char>(name[1]);
        if (code == m_nTextCode) return true;
        if (m_bTextFolds && TakesPartInFold(code) && FoldedUnitCode(code) == m_nTextFolded)
            return true;
        return m_bTextVariable && MayAgree(name);
    }

private:
    // A name whose first unit is not the text's: may they agree as numerals or kana?
    bool MayAgree(std::string_view name) const;

    int m_nTextCode;       // the text's first unit (UnitCodeAt)
    bool m_bOff;           // a text that begins with "大字", or a short one: refuse nothing
    bool m_bTextVariable;  // the text's first unit is a numeral or an interchangeable kana
    bool m_bTextFolds;     // the text's first unit is a variant character or the form of one
    int m_nTextFolded;     // the unit it is compared as (text/VariantFolds.h)
};

// True for the units that may agree with a unit other than themselves: numerals, the
// interchangeable kana and particles, and the variant characters and their forms.
bool HasVariants(std::string_view unit);
