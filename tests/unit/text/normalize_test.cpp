#include "text/Normalize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MbString.h"
#include "support/TestSupport.h"

namespace {

std::string Normalized(std::string text) { return NormalizeAddressText(text); }

struct FormRow {
    unsigned char byte;
    const char* form;  // UTF-8
};

// Rows stated for the table, and a few of the ordinary ones around them.
const FormRow kFormRows[] = {
    {0x20, "　"}, {0x21, "！"}, {0x22, "”"},  {0x23, "＃"}, {0x27, "’"},  {0x2D, "－"},
    {0x30, "０"}, {0x39, "９"}, {0x41, "Ａ"}, {0x5A, "Ｚ"}, {0x5B, "［"}, {0x5C, "￥"},
    {0x5D, "］"}, {0x5E, "＾"}, {0x5F, "＿"}, {0x60, "‘"},  {0x61, "ａ"}, {0x7A, "ｚ"},
    {0x7B, "｛"}, {0x7C, "｜"}, {0x7D, "｝"}, {0x7E, "￣"}, {0x7F, "　"}, {0x80, "　"},
    {0xA0, "　"}, {0xA1, "。"}, {0xA2, "「"}, {0xA3, "」"}, {0xA4, "、"}, {0xA5, "　"},
    {0xA6, "ヲ"}, {0xA7, "ァ"}, {0xAF, "ッ"}, {0xB0, "ー"}, {0xB1, "ア"}, {0xDD, "ン"},
    {0xDE, "　"}, {0xDF, "　"},
};

TEST(FullWidthForms, HoldsTheStatedRows) {
    for (const FormRow& row : kFormRows) {
        EXPECT_EQ(FullWidthForms[row.byte - 0x20], Sj(row.form)) << std::hex << int(row.byte);
    }
}

TEST(FullWidthForms, EveryEntryIsOneDoubleByteCharacter) {
    for (std::size_t i = 0; i < FullWidthForms.size(); ++i) {
        ASSERT_EQ(FullWidthForms[i].size(), 2u) << i;
        EXPECT_TRUE(IsDBCSLeadByte(static_cast<unsigned char>(FullWidthForms[i][0]))) << i;
    }
}

TEST(FullWidthForms, AsciiRowsFollowTheFullWidthBlock) {
    // Apart from the overridden rows, 0x21..0x7E map to U+FF01..U+FF5E (letters keep their case).
    for (int b = 0x21; b <= 0x7E; ++b) {
        if (b == 0x22 || b == 0x27 || b == 0x5C || b == 0x60 || b == 0x7E) continue;
        const int target = b;
        const char32_t cp = 0xFF01 + (target - 0x21);
        std::string utf8 = {static_cast<char>(0xE0 | (cp >> 12)),
                            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (cp & 0x3F))};
        EXPECT_EQ(FullWidthForms[b - 0x20], Sj(utf8)) << std::hex << b;
    }
}

struct NormalizeCase {
    std::string text;      // code page 932 input
    const char* expected;  // UTF-8
};

TEST(NormalizeAddressText, ConvertsEachCharacter) {
    const NormalizeCase cases[] = {
        {Sj("ｶﾞ"), "ガ"},
        {Sj("ﾊﾞ"), "バ"},
        {Sj("ﾊﾟ"), "パ"},
        {Sj("ﾍﾟ"), "ペ"},
        {Sj("ｿﾞﾄﾞﾎﾞ"), "ゾドボ"},
        {Sj("ｳﾞ"), "ウ　"},
        {Sj("ｻﾟ"), "サ　"},
        {Sj("ﾞ"), "　"},
        {Sj("ｶ"), "カ"},
        {Sj("ﾄｳｷｮｳ"), "トウキョウ"},
        {"abc", "ａｂｃ"},
        {"ABC", "ＡＢＣ"},
        {"1-2", "１－２"},
        {"\\", "￥"},
        {"~", "￣"},
        {Sj("･"), "　"},
        {Sj("東京都千代田区"), "東京都千代田区"},
        {Sj("丸の内1-1ﾋﾞﾙ"), "丸の内１－１ビル"},
        {"", ""},
        // Control and unassigned bytes become full-width spaces.
        {std::string("a\tb\nc\0d", 7), "ａ　ｂ　ｃ　ｄ"},
        {"\xFD\xFE\xFF", "　　　"},
        // The trail byte of a double-byte character is never converted: 表 is 0x95 0x5C.
        {Sj("表") + "\\", "表￥"},
    };
    for (const NormalizeCase& c : cases) {
        EXPECT_EQ(Utf8(Normalized(c.text)), c.expected) << Utf8(c.text);
    }
}

TEST(NormalizeAddressText, LeadByteAtTheEndIsCopiedAlone) {
    EXPECT_EQ(Normalized("a\x82"), Sj("ａ") + "\x82");
}

TEST(NormalizeAddressText, ConsumesItsArgument) {
    std::string text = Sj("東京都 abc");
    const std::string result = NormalizeAddressText(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(result, Sj("東京都　ａｂｃ"));
}

TEST(NormalizeAddressText, EveryByteValueGivesDoubleByteOutput) {
    for (int b = 0; b < 256; ++b) {
        std::string text(1, static_cast<char>(b));
        text += "a";
        const std::string result = NormalizeAddressText(text);
        if (IsDBCSLeadByte(static_cast<unsigned char>(b))) {
            EXPECT_EQ(result.size(), 2u) << b;  // the lead byte takes "a" as its trail byte
        } else {
            EXPECT_EQ(result.size(), 4u) << b;
        }
    }
}

}  // namespace

namespace {

struct FoldCase {
    const char* text;    // UTF-8, normalised
    const char* folded;  // UTF-8
};

const FoldCase kFoldCases[] = {
    // Spaces between the parts go; one space between two digits or letters stays.
    {"宮城県仙台市　若林区　土樋９９９", "宮城県仙台市若林区土樋９９９"},
    {"　東京都　　千代田区　", "東京都千代田区"},
    {"丸の内１－１　丸の内ビル", "丸の内１－１丸の内ビル"},
    {"１　２", "１　２"},
    {"１　　　２", "１　２"},
    {"Ａ　３", "Ａ　３"},
    // Hyphens of every kind after a numeral; a long vowel after kana stays.
    {"１ー２‐３―４─５━６－７", "１－２－３－４－５－６－７"},
    {"三ー五", "三－五"},
    {"センター１ー２", "センター１－２"},
    {"ー１", "ー１"},
    {"", ""},
};

}  // namespace

TEST(FoldForComparison, DropsSpacesAndFoldsHyphensKeepingPositions) {
    std::string folded;
    std::vector<FoldGap> gaps;
    for (const FoldCase& c : kFoldCases) {
        const std::string text = Sj(c.text);
        FoldForComparison(text, folded, gaps);
        EXPECT_EQ(Utf8(folded), c.folded) << c.text;
        EXPECT_EQ(TextOffsetOf(gaps, folded.size()), text.size()) << c.text;
        // Every unit kept stands at its place in the text, hyphens folded aside.
        for (std::size_t k = 0; k + 1 < folded.size(); k += 2) {
            const std::string_view original =
                std::string_view(text).substr(TextOffsetOf(gaps, k), 2);
            EXPECT_TRUE(original == folded.substr(k, 2) || folded.substr(k, 2) == Sj("－"))
                << c.text << " at " << k;
        }
    }
}

TEST(FullWidthReading, ServesEachCharacterAsWhatItStandsFor) {
    const struct {
        const char* file;  // half-width, as Japan Post's files write readings
        const char* served;
    } cases[] = {
        {"ﾇｳﾞｵﾄﾝ ﾃｸﾉﾛｼﾞ-ｼﾞﾔﾊﾟﾝ", "ヌヴオトン　テクノロジージヤパン"},
        {"ﾋﾟ-･ｴﾂｸｽ", "ピー・エツクス"},
        {"ｳﾞｨﾗ", "ヴィラ"},
        {"ｲﾏﾃﾞｶﾞﾜﾁｮｳ", "イマデガワチョウ"},
        {"ｶﾌﾞｼｷｶﾞｲｼﾔ", "カブシキガイシヤ"},  // the large ヤ as written
        {"ﾀﾞｲ1-2", "ダイ１－２"},            // a hyphen between digits stays one
        {"-ｱ", "－ア"},                      // and one before any kana
        {"ｳ", "ウ"},
        {"ｰ", "ー"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(FullWidthReading(Sj(c.file))), c.served) << c.file;
    // A lead byte at the end is copied alone, as normalisation does.
    EXPECT_EQ(FullWidthReading("\xB3\x82"), Sj("ウ") + "\x82");
}

TEST(SpellAsTheNationalFile, WritesTheKanaOfKanjiTheFileLacks) {
    for (const char* kanji : {"\xED\x7D", "\xFA\x9A"}) {  // 埇 in both rows of code page 932
        std::string text = Sj("高") + kanji + Sj("３－１") + kanji;
        SpellAsTheNationalFile(text);
        EXPECT_EQ(Utf8(text), "高そね３－１そね");
    }
    std::string plain = Sj("高知市");
    SpellAsTheNationalFile(plain);
    EXPECT_EQ(Utf8(plain), "高知市");
}
