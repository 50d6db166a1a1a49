#include <gtest/gtest.h>

#include "resolve/notes/RangeTests.h"
#include "support/TestSupport.h"

namespace {

std::string Triple(const RangeEntry& e) {
    return "(" + std::to_string(e.nChome) + "," + std::to_string(e.nBanchi) + "," +
           std::to_string(e.nGo) + ")";
}

struct NumbersCase {
    const char* rest;
    RangeEntry numbers;
};

const NumbersCase kNumbersCases[] = {
    {"１丁目２番地３号", {1, 2, 3}},
    {"１－２－３", {1, 2, 3}},
    {"１丁目２－３", {1, 2, 3}},
    {"１－２", {0, 1, 2}},
    {"５番地", {0, 5, 0}},
    {"５", {0, 5, 0}},
    {"３丁目", {3, 0, 0}},
    {"３丁目５", {3, 5, 0}},
    {"１０号", {0, 0, 10}},
    {"２Ｆ", {0, 0, 2}},
    {"１２番地の３", {0, 12, 3}},
    {"百九十番地の一", {0, 190, 1}},
    {"二千二百九十六番地", {0, 2296, 0}},
    {"三丁目二十一番九号", {3, 21, 9}},
    {"１２番地の森", {0, 12, 0}},
    {"三丁目", {3, 0, 0}},
    {"２丁１－５", {2, 1, 5}},
    {"ＡＢＣ", {0, 0, 0}},
    {"", {0, 0, 0}},
    // Leading words are passed over; only the first run of numerals and what follows it count.
    {"ＡＢ３丁目４", {3, 4, 0}},
    {"ビル５階", {0, 0, 5}},
    {"１２３４", {0, 1234, 0}},
    {"５線南６", {5, 6, 0}},
    {"２地割３番地４", {2, 3, 4}},
    {"１の２の３", {1, 2, 3}},
    {"１－２号", {0, 1, 2}},
    {"１丁目２番３号ＡＢ４", {1, 2, 3}},
    {"１丁目２－３－４", {1, 2, 3}},
    // A go given by the second number is not overwritten by a third it never reads.
    {"１－２Ｆ", {0, 1, 2}},
};

}  // namespace

TEST(RangeTests, ReadAddressNumbers) {
    for (const NumbersCase& c : kNumbersCases) {
        EXPECT_EQ(Triple(ReadAddressNumbers(Sj(c.rest)).numbers), Triple(c.numbers)) << c.rest;
    }
}

namespace {

struct KindCase {
    std::int32_t kind;
    RangeList entries;
    std::vector<RangeEntry> accepted;
    std::vector<RangeEntry> refused;
};

// Address numbers as a rest the reader gives them back from: chome, banchi and go written out.
std::string RestOf(const RangeEntry& a) {
    std::string rest;
    if (a.nChome) rest += std::to_string(a.nChome) + "丁目";
    if (a.nBanchi) rest += std::to_string(a.nBanchi) + "番地";
    if (a.nGo) rest += std::to_string(a.nGo) + "号";
    std::string wide;  // UTF-8 with full-width digits U+FF10..U+FF19
    for (char ch : rest) {
        if (ch >= '0' && ch <= '9') {
            wide += "\xEF\xBC";
            wide += static_cast<char>(0x90 + (ch - '0'));
        } else {
            wide += ch;
        }
    }
    return Sj(wide);
}

const KindCase kKindCases[] = {
    {COND_ANY_OF, {{0, 5, 0}}, {{0, 5, 0}, {2, 5, 7}, {0, 5, 1}}, {{0, 6, 0}}},
    {COND_ANY_OF, {}, {}, {{0, 5, 0}, {0, 0, 0}}},
    {COND_AT_LEAST, {{0, 20, 0}}, {{0, 20, 0}, {0, 21, 0}}, {{0, 19, 9}}},
    {COND_AT_LEAST, {{2, 5, 0}}, {{2, 5, 0}, {3, 1, 0}, {2, 6, 0}}, {{1, 9, 0}, {2, 4, 9}}},
    {COND_AT_LEAST, {{0, 0, 4}}, {{0, 0, 4}, {9, 9, 5}}, {{9, 9, 3}}},
    {COND_AT_LEAST, {}, {}, {{0, 5, 0}}},
    {COND_AT_MOST, {{0, 1, 5}}, {{0, 1, 5}, {0, 0, 9}, {0, 1, 0}}, {{0, 1, 6}, {0, 2, 0}}},
    {COND_AT_MOST, {{3, 0, 0}}, {{3, 99, 9}, {2, 0, 0}}, {{4, 1, 0}}},
    {COND_AT_MOST, {{0, 0, 0}}, {{5, 5, 0}}, {{0, 0, 1}}},
    {COND_RANGE,
     {{3, 0, 0}, {5, 0, 0}},
     {{3, 1, 0}, {4, 99, 0}, {5, 7, 3}},
     {{2, 9, 0}, {6, 1, 0}}},
    {COND_RANGE, {{3, 0, 0}, {5, 10, 0}}, {{5, 10, 0}, {5, 9, 4}}, {{5, 11, 0}}},
    {COND_RANGE, {{3, 0, 0}}, {}, {{3, 0, 0}}},
    {COND_NONE_OF, {{0, 1, 2}, {0, 5, 0}}, {{0, 1, 3}}, {{0, 1, 2}, {0, 5, 3}}},
    {COND_NONE_OF, {}, {{0, 5, 0}}, {}},
    {COND_CHOME_RANGE_PLUS_BANCHI,
     {{1, 0, 0}, {3, 10, 0}, {3, 20, 0}},
     {{1, 4, 0}, {2, 99, 0}, {3, 10, 0}, {3, 20, 5}},
     {{3, 9, 0}, {3, 21, 0}, {4, 1, 0}}},
    {COND_CHOME_RANGE_PLUS_BANCHI, {{1, 0, 0}, {3, 10, 0}}, {}, {{2, 1, 0}}},
    {COND_EXCEPT_TWO,
     {{1, 2, 3}, {4, 5, 6}},
     {{1, 2, 4}, {4, 5, 0}, {2, 2, 3}},
     {{1, 2, 3}, {4, 5, 6}}},
    {COND_QUOTED_SPAN,
     {{1, 1, 5}, {3, 1, 8}},
     {{1, 3, 0}, {2, 50, 0}, {3, 8, 0}},
     {{1, 6, 0}, {3, 9, 0}, {4, 1, 0}}},
    {5, {{0, 5, 0}}, {}, {{0, 5, 0}}},
    {COND_NONE, {{0, 5, 0}}, {}, {{0, 5, 0}}},
};

}  // namespace

TEST(RangeTests, TestConditionByKind) {
    for (const KindCase& c : kKindCases) {
        for (const RangeEntry& a : c.accepted) {
            EXPECT_TRUE(ConditionMet(c.entries, c.kind, RestOf(a)))
                << "kind " << c.kind << " " << Triple(a);
            EXPECT_EQ(NumbersAgainst(c.entries, RestOf(a)), a);
        }
        for (const RangeEntry& a : c.refused) {
            EXPECT_FALSE(ConditionMet(c.entries, c.kind, RestOf(a)))
                << "kind " << c.kind << " " << Triple(a);
        }
    }
}

// Against a condition led by chomes, numbers written without their words begin with the chome
// (「北一条西（１～１９丁目）」 and 「北一条西２－５」, 「八幡（５丁目１番地）」 and
// 「八幡５－１」); a condition without chomes, or a unit word after the first number, keeps the
// plain reading.
TEST(RangeTests, BareNumbersBeginWithTheChomeOfAChomeCondition) {
    struct Case {
        std::int32_t kind;
        RangeList entries;
        const char* rest;
        bool fits;
    };
    const Case cases[] = {
        {COND_RANGE, {{1, 0, 0}, {19, 0, 0}}, "２－５", true},
        {COND_RANGE, {{1, 0, 0}, {19, 0, 0}}, "２", true},
        {COND_RANGE, {{1, 0, 0}, {19, 0, 0}}, "２０－５", false},
        {COND_RANGE, {{1, 0, 0}, {19, 0, 0}}, "２－５－７", true},
        {COND_RANGE, {{1, 0, 0}, {19, 0, 0}}, "５番地", false},
        {COND_ANY_OF, {{3, 0, 0}}, "３の５", true},
        {COND_NONE_OF, {{3, 0, 0}}, "３－５", false},
        {COND_ANY_OF, {{0, 3, 0}}, "３－５", true},
        {COND_ANY_OF, {{5, 1, 0}}, "５－１", true},
        {COND_ANY_OF, {{5, 1, 0}}, "５", false},
        {COND_RANGE, {{1, 1, 0}, {1, 77, 0}}, "１－４６", true},
        {COND_RANGE, {{1, 1, 0}, {1, 77, 0}}, "２－４６", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConditionMet(c.entries, c.kind, Sj(c.rest)), c.fits) << c.rest;
    }
}

TEST(RangeTests, ChomeRangeWrapsBelowTheSmallestChome) {
    // A chome read from a note can be any 32-bit value; the chome before the smallest wraps to the
    // largest instead of overflowing.
    const RangeList entries = {{1, 0, 0}, {INT32_MIN, 1, 0}, {INT32_MIN, 5, 0}};
    EXPECT_TRUE(ConditionMet(entries, COND_CHOME_RANGE_PLUS_BANCHI, Sj("２丁目")));
}
