#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "text/Numerals.h"

namespace {

struct NumeralStartCase {
    const char* text;  // UTF-8
    bool expected;
};

const NumeralStartCase kNumeralStartCases[] = {
    // A leading full-width digit counts whatever follows.
    {"３", true},
    {"３番町", true},
    {"３本木", true},
    {"０", true},
    // A kanji run counts at the end of the text or before an address-unit word.
    {"三", true},
    {"三番", true},
    {"三番地", true},
    {"三丁目", true},
    {"二十三地割", true},
    {"五号", true},
    {"四線", true},
    {"十条", true},
    {"八　", true},
    {"八 ", true},
    {"〇", true},
    {"千", true},
    // Kanji numerals inside names, before a full-width digit, or no numeral at all.
    {"三番町", false},
    {"六本木", false},
    {"十日町", false},
    {"三３", false},
    {"番", false},
    {"", false},
    {"万", false},
    {"三地", false},
};

TEST(IsNumeralStart, FollowsTheUnitWordRules) {
    for (const NumeralStartCase& c : kNumeralStartCases) {
        EXPECT_EQ(IsNumeralStart(Sj(c.text)), c.expected) << c.text;
    }
}

TEST(IsNumeralStart, SingleCharactersAreTheTwentyThreeNumerals) {
    const std::string numerals = Sj("０１２３４５６７８９〇一二三四五六七八九十百千");
    int count = 0;
    for (std::size_t pos = 0; pos < numerals.size(); pos += 2) {
        EXPECT_TRUE(IsNumeralStart(numerals.substr(pos, 2))) << Utf8(numerals.substr(pos, 2));
        ++count;
    }
    EXPECT_EQ(count, 23);
    for (const char* other : {"万", "零", "壱", "Ａ", "丁", "ー", "1"}) {
        EXPECT_FALSE(IsNumeralStart(Sj(other))) << other;
    }
}

struct ReadCase {
    const char* text;  // UTF-8
    std::int32_t expected;
};

const ReadCase kReadCases[] = {
    // Full-width decimal.
    {"１２３番地", 123},
    {"０７", 7},
    {"１二", 1},
    {"９", 9},
    // Kanji digits read as decimal while the text holds no 十, 百 or 千.
    {"一二三", 123},
    {"三〇五", 305},
    {"〇", 0},
    {"五番地", 5},
    // Positional kanji.
    {"十", 10},
    {"二十", 20},
    {"二十三", 23},
    {"百五", 105},
    {"千二百三十四", 1234},
    {"百十", 110},
    {"二三十", 30},
    {"三〇五番地十", 3},
    {"九千九百九十九", 9999},
    // Not a numeral at the start.
    {"番十", 0},
    {"", 0},
    {"丁目", 0},
    {"Ａ１", 0},
};

TEST(ReadNumeral, ReadsDecimalAndPositionalForms) {
    for (const ReadCase& c : kReadCases) {
        EXPECT_EQ(ReadNumeral(Sj(c.text)), c.expected) << c.text;
    }
}

TEST(ReadNumeral, WrapsModuloTwoToTheThirtyTwo) {
    // 9999999999 mod 2^32 = 1410065407; 4294967296 wraps to 0, 4294967295 to -1.
    EXPECT_EQ(ReadNumeral(Sj("９９９９９９９９９９")), 1410065407);
    EXPECT_EQ(ReadNumeral(Sj("九九九九九九九九九九")), 1410065407);
    EXPECT_EQ(ReadNumeral(Sj("４２９４９６７２９６")), 0);
    EXPECT_EQ(ReadNumeral(Sj("４２９４９６７２９５")), -1);
    // A long run of units keeps adding without undefined behaviour.
    const std::string nineThousand = Sj("九千");
    std::string thousands;
    for (int i = 0; i < 500000; ++i) thousands += nineThousand;
    EXPECT_EQ(ReadNumeral(thousands), static_cast<std::int32_t>(4500000000u % 4294967296u));
}

TEST(ReadNumeral, OddTrailingByteEndsTheNumber) {
    EXPECT_EQ(ReadNumeral(Sj("１２") + "\x82"), 12);
    EXPECT_EQ(ReadNumeral(std::string("\x82", 1)), 0);
    EXPECT_FALSE(IsNumeralStart(Sj("三") + "\x94"));
}

}  // namespace
