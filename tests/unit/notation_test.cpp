#include <gtest/gtest.h>

#include "resolve/AddressResolver.h"
#include "support/TestSupport.h"

namespace {

struct NotationCase {
    const char* cond;
    const char* rest;
    bool fits;
};

const NotationCase kNotationCases[] = {
    {"１～５番地", "３番地２号", true},
    {"１～５番地", "７番地", false},
    {"１～５番地、７番地", "７番地", true},
    {"１～５番地、７番地", "９番地", false},
    {"３丁目、５丁目", "５丁目１番", true},
    {"３丁目、５丁目", "４丁目", false},
    {"１、２番地を除く", "２番地", false},
    {"１、２番地を除く", "３番地", true},
    {"山田、川口", "川口３番地", true},
    {"山田、川口", "大川", false},
    // A word with its numbers written on: the word must begin the rest byte for byte.
    {"山田１～３丁目", "山田２丁目５", true},
    {"山田１～３丁目", "山田４丁目", false},
    {"山田１～３丁目", "川口２丁目", false},
    {"山田その他", "山田９番地", true},
    {"山田その他", "川口９番地", false},
    {"山田、「１～３番地」", "山田２番地", true},
    {"山田、「１～３番地」", "山田５番地", false},
    // After a quoted sub-condition that fails, the words after it are still tried.
    {"山田、「１～３番地」、山田", "山田５番地", true},
    // Behind a word that does not begin the rest, the quote is read as numbers; the word after
    // them then ends the matching.
    {"山田、「１～３番地」、川口", "川口５番地", false},
    {"山田、「１～３番地」、川口", "川口２番地", true},
    // Words first, then numbers: the numbers are read from the whole rest.
    {"山田、５番地", "川口５番地", true},
    // Once the tests have begun, a word ends the matching.
    {"５番地、山田", "山田", false},
    {"", "５番地", false},
    {"その他", "５番地", true},
    {"次のビルを除く", "", false},
};

}  // namespace

TEST(NotationMatcher, ConditionsAgainstAddressRests) {
    CAddressResolver r;
    const CDetail record{Sj("町"), "", "1234567"};
    for (const NotationCase& c : kNotationCases) {
        EXPECT_EQ(r.MatchNotation(Sj(c.cond), Sj(c.rest), record), c.fits)
            << c.cond << " / " << c.rest;
    }
}

TEST(NotationMatcher, WordConditionWithEmptyRestSetsTheFallback) {
    CAddressResolver r;
    const CDetail record{Sj("町"), Sj("山田、川口"), "1234567"};
    r.m_strMatchCode = "old";
    EXPECT_FALSE(r.MatchNotation(Sj("山田、川口"), "", record));
    EXPECT_EQ(r.m_strMatchCode, "123-4567");
    // Not with a rest, nor for a numeric condition, nor for an empty one.
    r.m_strMatchCode = "old";
    EXPECT_FALSE(r.MatchNotation(Sj("山田、川口"), Sj("大川"), record));
    EXPECT_FALSE(r.MatchNotation(Sj("１～３番地"), "", record));
    EXPECT_FALSE(r.MatchNotation("", "", record));
    EXPECT_EQ(r.m_strMatchCode, "old");
}

namespace {

// Quotes that are never closed, nested `depth` times around "１番地". A word inside a quote loses
// the "、" that ends it when the enclosing level collects the sub-condition, so level l (the
// outermost is 1) writes l of them: every level then sees the word directly before its quote.
std::string NestedQuotes(int depth) {
    std::string cond;
    for (int level = 1; level <= depth; ++level) {
        cond += "Ａ";
        for (int i = 0; i < level; ++i) cond += "、";
        cond += "「";
    }
    return Sj(cond + "１番地");
}

std::string Words(int count) {
    std::string rest;
    for (int i = 0; i < count; ++i) rest += "Ａ";
    return Sj(rest + "１番地");
}

}  // namespace

TEST(NotationMatcher, QuotedSubConditionsNestToABound) {
    CAddressResolver r;
    const CDetail record{"", "", "1234567"};
    EXPECT_TRUE(r.MatchNotation(NestedQuotes(2), Words(2), record));
    EXPECT_FALSE(r.MatchNotation(NestedQuotes(2), Sj("ＡＡ２番地"), record));
    EXPECT_TRUE(r.MatchNotation(NestedQuotes(kMaxQuoteDepth), Words(kMaxQuoteDepth), record));
    // Deeper nesting, which only a damaged dictionary holds, is not followed.
    EXPECT_FALSE(
        r.MatchNotation(NestedQuotes(kMaxQuoteDepth + 1), Words(kMaxQuoteDepth + 1), record));
    EXPECT_FALSE(r.MatchNotation(NestedQuotes(40), Words(40), record));
}
