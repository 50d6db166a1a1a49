#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "barcode/BarcodeBuilder.h"
#include "control/TaveskCtrl.h"
#include "support/TestSupport.h"

namespace {

// The address display number of a rest: the barcode for 100-0013 without its code digits, CC4
// fill and check character.
std::string DisplayNumber(const std::string& rest) {
    CBarcodeBuilder builder;
    std::string barcode = builder.BuildBarcode("100-0013", rest);
    barcode.pop_back();
    const std::size_t fill = barcode.find_last_not_of('d');
    return barcode.substr(7, fill + 1 - 7);
}

int BarcodeSum(const std::string& barcode) {
    int sum = 0;
    for (char c : barcode) sum += CBarcodeBuilder::BarcodeCharValue(c);
    return sum;
}

bool IsBarcodeChar(char c) { return (c >= '0' && c <= '9') || c == '-' || (c >= 'a' && c <= 'h'); }

}  // namespace

TEST(BarcodeDisplayNumber, RestsGiveTheirNumbersAndLetters) {
    struct Case {
        const char* rest;  // UTF-8
        const char* number;
    };
    const Case cases[] = {
        {"霞が関１丁目３番１号", "1-3-1"},
        {"三丁目十二番地五", "3-12"},
        {"三百四十五番", "345"},
        {"二万三十番", "20030"},
        {"十三地割", "13"},
        {"十三地五", ""},  // 「地」 without 「割」 is no unit
        {"一〇五番", "105"},
        {"万番", "10000"},
        {"千百十一号", "1111"},
        {"五線", "5"},
        {"二の三", "2"},
        {"六本木一", ""},
        {"３Ｆ", "3"},
        {"３Ｆ号", "3"},
        {"１Ｆ２", "1-2"},
        {"Ｆ２", "a52"},  // no digit before the F: a letter like any other
        {"１ＦＦ２", "1-2"},
        {"１Ｂ２", "1a12"},
        {"１２－Ａ－３", "12a03"},
        {"Ｃ棟５０３号", "a2503"},
        {"ＡＢＣビル１０１", "101"},
        {"ａｂｃ１", "1"},
        {"１Ｋ", "1b0"},
        {"Ｕ１Ｚ", "c01c5"},
        {"１＆２", "12"},
        {"１・２", "12"},
        {"１／２．３", "123"},
        {"１　２", "1-2"},
        {"１－＆－２", "1-2"},
        {"－－１－－", "1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayNumber(Sj(c.rest)), c.number) << c.rest;
    }
}

TEST(BarcodeDisplayNumber, StrayBytesAreSeparatorsAndNumbersSaturate) {
    // One-byte characters the barcode has no use for read as "-", like unknown two-byte ones.
    EXPECT_EQ(DisplayNumber("1#2"), "1-2");
    EXPECT_EQ(DisplayNumber(std::string("1\x01"
                                        "2\xFF"
                                        "3",
                                        5)),
              "1-2-3");
    EXPECT_EQ(DisplayNumber("3f"), "3");     // ASCII letters count in capitals
    EXPECT_EQ(DisplayNumber("1\x81"), "1");  // a lead byte at the very end
    EXPECT_EQ(DisplayNumber(Sj("１") + "\xB1" + Sj("２")), "1-2");  // half-width katakana
    // A kanji number beyond 32 bits stays at the largest value instead of overflowing.
    EXPECT_EQ(DisplayNumber(Sj("九九九九九九九九九九九九番")), "2147483647");
    EXPECT_EQ(DisplayNumber(Sj("九万万万万万番")), "2147483647");
}

TEST(BarcodeString, CheckCharactersAndFillForOneHundredThirteen) {
    CBarcodeBuilder builder;
    EXPECT_EQ(builder.BuildBarcode("100-0013", Sj("霞が関１丁目３番１号")),
              "10000131-3-1dddddddd-");
    EXPECT_EQ(builder.BuildBarcode("100-0013", Sj("六本木一")), "1000013ddddddddddddd3");
    EXPECT_EQ(builder.BuildBarcode("100-0013", Sj("１－２－３－４－５－６－７－８－９－１０")),
              "10000131-2-3-4-5-6-72");
    // The cut may separate a control code from its digit.
    const std::string cut = builder.BuildBarcode("100-0013", Sj("１－２－３－４－５－６７Ｚ"));
    EXPECT_EQ(cut.substr(0, 20), "10000131-2-3-4-5-67c");
    EXPECT_EQ(BarcodeSum(cut) % 19, 0);
}

TEST(BarcodeString, PostalCodesThatTakeNoBarcode) {
    EXPECT_TRUE(CBarcodeBuilder::PostCodeTakesBarcode("100-0013"));
    EXPECT_TRUE(CBarcodeBuilder::PostCodeTakesBarcode("1000013"));
    EXPECT_FALSE(CBarcodeBuilder::PostCodeTakesBarcode("100-0000"));
    EXPECT_FALSE(CBarcodeBuilder::PostCodeTakesBarcode("060-0000"));
    EXPECT_FALSE(CBarcodeBuilder::PostCodeTakesBarcode("100-001"));
    EXPECT_FALSE(CBarcodeBuilder::PostCodeTakesBarcode(""));
    // A code that is not seven digits (a damaged dictionary) builds no barcode at all.
    CBarcodeBuilder builder;
    EXPECT_EQ(builder.BuildBarcode("1a0-0013", Sj("１")), "");
    EXPECT_EQ(builder.BuildBarcode("10-0-0013", Sj("１")), "");
}

TEST(BarcodeString, CheckCharacterCompletesAMultipleOfNineteen) {
    const std::string chars = "0123456789-abcdefgh";
    for (int sum = 0; sum < 400; ++sum) {
        const char check = CBarcodeBuilder::BarcodeCheckChar(sum);
        EXPECT_EQ((sum + CBarcodeBuilder::BarcodeCharValue(check)) % 19, 0) << sum;
    }
    EXPECT_EQ(CBarcodeBuilder::BarcodeCheckChar(0), '0');
    EXPECT_EQ(CBarcodeBuilder::BarcodeCheckChar(18), '1');
    EXPECT_EQ(CBarcodeBuilder::BarcodeCheckChar(9), '-');
    EXPECT_EQ(CBarcodeBuilder::BarcodeCheckChar(1), 'h');
    for (std::size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(CBarcodeBuilder::BarcodeCharValue(chars[i]), static_cast<int>(i));
    }
}

TEST(BarcodeString, ControlBuildsFromItsOwnProperties) {
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ctrl->m_szPostCode = "100-0013";
    ctrl->m_szAddress2 = Sj("霞が関１丁目３番１号");
    ctrl->BuildBarcode();
    EXPECT_EQ(ctrl->m_szBarcode, "10000131-3-1dddddddd-");
}

// Rests mixed at random from the pieces the builder knows and from arbitrary bytes: every barcode
// is 21 barcode characters summing to a multiple of 19, and every token read stays in its text.
TEST(BarcodeProperty, EveryRestGivesAWellFormedBarcode) {
    const std::vector<std::string> pieces = {
        Sj("０"),   Sj("１"),     Sj("５"), Sj("９"), Sj("一"), Sj("二"), Sj("九"), Sj("〇"),
        Sj("十"),   Sj("百"),     Sj("千"), Sj("万"), Sj("丁"), Sj("目"), Sj("番"), Sj("地"),
        Sj("割"),   Sj("号"),     Sj("線"), Sj("の"), Sj("ノ"), Sj("Ａ"), Sj("Ｆ"), Sj("Ｚ"),
        Sj("ｆ"),   Sj("－"),     Sj("　"), Sj("＆"), Sj("・"), Sj("／"), Sj("．"), Sj("棟"),
        Sj("ビル"), Sj("霞が関"), "1",      "F",      "z",      "-",      " ",      "&",
        ".",        "#",          "\x81",   "\xFF",
    };
    std::mt19937 rng(20230801);
    std::uniform_int_distribution<int> pieceCount(0, 24);
    std::uniform_int_distribution<std::size_t> pieceIndex(0, pieces.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> digit(0, 9);
    CBarcodeBuilder builder;
    for (int n = 0; n < 30000; ++n) {
        std::string rest;
        const int count = pieceCount(rng);
        for (int i = 0; i < count; ++i) {
            if (n % 3 == 0) {
                rest.push_back(static_cast<char>(byte(rng)));  // arbitrary bytes only
            } else {
                rest += pieces[pieceIndex(rng)];
            }
        }
        std::string code = "100-0013";
        for (char& c : code) {
            if (c != '-') c = static_cast<char>('0' + digit(rng));
        }
        const std::string barcode = builder.BuildBarcode(code, rest);
        ASSERT_EQ(barcode.size(), 21u) << Utf8(rest);
        EXPECT_EQ(BarcodeSum(barcode) % 19, 0) << Utf8(rest);
        for (char c : barcode) ASSERT_TRUE(IsBarcodeChar(c)) << barcode << " " << Utf8(rest);

        builder.m_strBarWork = rest;
        builder.m_nBarPos = 0;
        while (static_cast<std::size_t>(builder.m_nBarPos) < rest.size()) {
            const std::int32_t before = builder.m_nBarPos;
            builder.ReadBarToken();
            ASSERT_GT(builder.m_nBarPos, before) << Utf8(rest);
            ASSERT_LE(static_cast<std::size_t>(builder.m_nBarPos), rest.size()) << Utf8(rest);
        }
    }
}
