#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "text/ConditionScanner.h"

namespace {

// Every token of a text, in UTF-8, each followed by "|"; "#" ends a scan whose last call answered
// true with an empty token.
std::string Tokens(const std::string& utf8) {
    CConditionScanner scanner;
    scanner.m_strScanText = Sj(utf8);
    scanner.ScanNextChar();
    std::string out;
    for (int guard = 0; guard < 100 && scanner.ScanNextToken(); ++guard) {
        if (scanner.m_strScanToken.empty()) out += "#";
        out += Utf8(scanner.m_strScanToken) + "|";
    }
    EXPECT_TRUE(scanner.m_strScanToken.empty());
    EXPECT_TRUE(scanner.m_strScanChar.empty());
    return out;
}

struct TokenCase {
    const char* text;
    const char* tokens;
};

const TokenCase kTokenCases[] = {
    {"１～３番地", "１|～|３|番地|"},
    {"１、３番地", "１|、|３|番地|"},
    {"１及び３", "１|、|３|"},
    {"３番地の５", "３|番地|５|"},
    {"３番の５", "３|番|の|５|"},
    {"第２地割", "２|地割|"},
    {"１丁目", "１|丁目|"},
    {"三丁目", "三|丁目|"},
    {"三番町", "三番町|"},
    {"六本木", "六本木|"},
    {"２０以上", "２０|以上|"},
    {"５以下、７以外", "５|以下|、|７|以外|"},
    {"１～３番地を除く", "１|～|３|番地|を除く|"},
    {"１～３番地を含む", "１|～|３|番地|"},
    {"３の一部", "３|"},
    {"３番地の一部", "３|番地|一部|"},
    {"その他", "その他|"},
    {"「その他」", "その他|"},
    {"「ＡＢ」", "「|ＡＢ」|"},
    {"次のビルを除く", "次のビルを除く|"},
    {"地階・階層不明", "地階・階層不明|"},
    {"ＡＢ、ＣＤ", "ＡＢ|ＣＤ|"},
    {"３５－１", "３５|－|１|"},
    {"１二３", "１二３|"},
    {"", ""},
    {"５線南、６線", "５|線南|、|６|線|"},
    {"１区、２号、３階、４部", "１|区|、|２|号|、|３|階|、|４|部|"},
    {"１・２", "１|・|２|"},
    {"１丁目「２～３」", "１|丁目|「|２|～|３|」|"},
    // Fixed words that do not complete are read afresh from their first character.
    {"以東", "以東|"},
    {"を含まない", "を含まない|"},
    {"地区", "地区|"},
    {"丁字", "丁字|"},
    {"「そのほか」", "「|そのほか」|"},
    {"の一", "の|一|"},
    {"及ぶ", "及ぶ|"},
    // Skipped phrases that end the text, or follow one another.
    {"の一部", ""},
    {"を含むの一部５", "５|"},
    // A "第" before anything but a numeral stays at the front of the word read next.
    {"第ＡＢ", "第ＡＢ|"},
    {"第", "第|"},
    {"第三番町", "三番町|"},
    // A trailing single byte is a character of its own.
    {"１\x01", "１|\x01|"},
};

}  // namespace

TEST(ConditionScanner, TokenSequences) {
    for (const TokenCase& c : kTokenCases) {
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    }
}

TEST(ConditionScanner, PushBackUndoesNextChar) {
    CConditionScanner scanner;
    scanner.m_strScanText = Sj("ＡＢＣ");
    scanner.ScanNextChar();
    const std::string before = scanner.m_strScanChar;
    ASSERT_TRUE(scanner.ScanNextChar());
    scanner.ScanPushBack(before);
    EXPECT_EQ(scanner.m_strScanChar, Sj("Ａ"));
    EXPECT_EQ(scanner.m_strScanText, Sj("ＢＣ"));
    // With the empty string, nothing is current and the text is whole again.
    scanner.ScanPushBack("");
    EXPECT_EQ(scanner.m_strScanChar, "");
    EXPECT_EQ(scanner.m_strScanText, Sj("ＡＢＣ"));
    scanner.m_strScanText.clear();
    EXPECT_FALSE(scanner.ScanNextChar());
    EXPECT_EQ(scanner.m_strScanChar, "");
}

TEST(ConditionScanner, RememberAndRestoreReturnToTheSameToken) {
    CConditionScanner scanner;
    scanner.m_strScanText = Sj("１～３番地");
    scanner.ScanNextChar();
    scanner.ScanNextToken();
    const CScanMark mark = scanner.ScanRemember();
    scanner.ScanNextToken();
    scanner.ScanNextToken();
    scanner.ScanRestore(mark);
    EXPECT_EQ(scanner.m_strScanToken, Sj("１"));
    scanner.ScanNextToken();
    EXPECT_EQ(scanner.m_strScanToken, Sj("～"));
}
