// The condition parser's reading steps over the scanner, shared by its forms.
#include "resolve/ConditionParseState.h"

#include "resolve/ConditionWords.h"
#include "text/NumeralUnits.h"

using namespace condword;

std::int32_t CConditionParse::ReadToken() const { return ReadNumeral(Token()); }

bool CConditionParse::TokenIsNumeral() const { return BeginsWithNumeral(Token()); }

void CConditionParse::SkipBanchiUnit() {
    if (IsBanchiUnit(Token())) Advance();
}

// Without a numeral neither the scanner nor m_work.nGo moves, so the go number the caller set
// stays.
bool CConditionParse::ReadOptionalGo() {
    if (!TokenIsNumeral()) return false;
    m_work.nGo = ReadToken();
    Advance();
    // The word may be absent: in 「１番１～２３号」 the scanner stops on 「～」, which the caller tests next.
    if (Token() == kGo) Advance();
    return true;
}

void CConditionParse::ReadBound() {
    if (Token() == kIjo) {
        m_cond.nKind = COND_AT_LEAST;
        Advance();
    }
    // Tested after 以上 and not instead of it, so 以下 decides the kind when both follow.
    if (Token() == kIka) {
        m_cond.nKind = COND_AT_MOST;
        Advance();
    }
}
