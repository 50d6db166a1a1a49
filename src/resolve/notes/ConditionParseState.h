// The condition parser's state during one parse, private to the parser's two files
// (resolve/notes/ConditionParser.cpp: the first number and the bare and banchi forms;
// resolve/notes/ConditionParseState.cpp: the reading steps, the chome-led and banchi-go pair
// forms): the tokens it reads, the entry being built, and the condition so far. Parse runs once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "resolve/notes/ConditionParser.h"
#include "resolve/notes/ConditionTokens.h"

class CConditionParse {
public:
    CConditionParse(CConditionTokens& tokens, RangeList buffer) : m_tokens(tokens) {
        m_cond.aRanges = std::move(buffer);
        m_cond.aRanges.clear();
    }
    CCondition Parse();

private:
    // The reading steps over the tokens.
    const std::string& Token() const { return m_tokens.Token(); }
    void Advance() { m_tokens.Advance(); }
    std::int32_t ReadToken() const;
    bool TokenIsNumeral() const;
    void SetWork(std::int32_t nChome, std::int32_t nBanchi, std::int32_t nGo) {
        m_work = RangeEntry{nChome, nBanchi, nGo};
    }
    void AddWork() { m_cond.aRanges.push_back(m_work); }
    void SkipBanchiUnit();
    // A go number at the current token, with its "号": into nGo; false when there is none.
    bool ReadOptionalGo();
    // "以上" and then "以下" set the kind to a bound.
    void ReadBound();

    // The forms, by the token after the first number x.
    void ParseBareList(std::int32_t x);
    std::string UnitAfterNumbers();
    void ParseBareRange(std::int32_t x);
    void ParseBanchi(std::int32_t x);
    void ParseChomeLed(std::int32_t x);
    void ParseChomeBanchi(std::int32_t x);
    void ParseChomeBanchiRange(std::int32_t x);
    void ParseChomeBanchiList();
    void ParseChomeBanchiGo(std::int32_t x);
    void ParseQuotedSpan();
    void ParseExcludedPair();
    void ParseBanchiGoPair(std::int32_t x);
    void ParsePairRange(std::int32_t x);
    void ParsePairList();

    CConditionTokens& m_tokens;
    RangeEntry m_work;
    CCondition m_cond;
};
