#include <gtest/gtest.h>

#include "resolve/notes/ConditionParser.h"
#include "support/TestSupport.h"

namespace {

std::string Describe(const CCondition& cond, const CConditionScanner& scanner) {
    std::string out = std::to_string(cond.nKind) + ":";
    for (const RangeEntry& e : cond.aRanges) {
        out += "(" + std::to_string(e.nChome) + "," + std::to_string(e.nBanchi) + "," +
               std::to_string(e.nGo) + ")";
    }
    return out + " [" + Utf8(scanner.m_strScanToken) + "]";
}

// Parses a note the way the notation matcher does, one call after another while each finds a
// condition and leaves tokens: "kind:(entries) [current token]" per call, joined by "; ".
std::string Parse(const std::string& utf8, int maxCalls = 3) {
    CConditionScanner scanner;
    scanner.m_strScanText = Sj(utf8);
    scanner.ScanNextChar();
    scanner.ScanNextToken();
    std::string out;
    RangeList buffer;
    for (int call = 0; call < maxCalls; ++call) {
        CCondition cond = ParseCondition(scanner, std::move(buffer));
        if (!out.empty()) out += "; ";
        out += Describe(cond, scanner);
        if (cond.nKind == COND_NONE || scanner.m_strScanToken.empty()) break;
        buffer = std::move(cond.aRanges);
    }
    return out;
}

struct ParseCase {
    const char* note;
    const char* parsed;
};

// Kinds: -1 none, 0 any of, 1 at least, 2 at most, 3 range, 4 none of, 6 chome range plus banchi,
// 7 except two, 8 quoted span.
const ParseCase kStartAndForms[] = {
    {"", "-1: []"},
    {"ＡＢ", "-1: [ＡＢ]"},
    {"、５", "0:(0,5,0) []"},
    // A: bare lists; the word after the list sets the level.
    {"１、３、５", "0:(0,1,0)(0,3,0)(0,5,0) []"},
    {"１、３、５丁目", "0:(1,0,0)(3,0,0)(5,0,0) []"},
    {"１、２－３、４番地", "0:(0,1,0)(0,2,3)(0,4,0) []"},
    {"２、４号", "0:(0,0,2)(0,0,4) []"},
    {"２、４を除く", "4:(0,2,0)(0,4,0) []"},
    {"２、４以外", "0:(0,2,0)(0,4,0) [以外]; -1: [以外]"},
    {"１、２－３", "0:(0,1,0)(0,2,0) []"},
    // An item that begins a range ends the list; the word after the whole run sets the level.
    {"１、３～５、７番地", "0:(0,1,0) [、]; 3:(0,3,0)(0,5,0) [、]; 0:(0,7,0) []"},
    {"１、３～５丁目", "0:(1,0,0) [、]; 3:(3,0,0)(5,0,0) []"},
    {"９３２－４、９３４～９６８", "0:(0,932,4) [、]; 3:(0,934,0)(0,968,0) []"},
    // B: bare ranges.
    {"３～５丁目", "3:(3,0,0)(5,0,0) []"},
    {"３～５丁目１０番地", "3:(3,0,0)(5,10,0) []"},
    {"３～５丁目１０～２０番地", "6:(3,0,0)(5,10,0)(5,20,0) []"},
    {"３～５丁目７丁目", "3:(3,0,0)(5,0,0) [７]; 0:(7,0,0) []"},
    {"３～５丁目１０", "3:(3,0,0)(5,10,0) []"},
    {"１～１９番地", "3:(0,1,0)(0,19,0) []"},
    {"１～３号", "3:(0,0,1)(0,0,3) []"},
    {"１～３", "3:(0,1,0)(0,3,0) []"},
    {"１～３－５番地", "3:(0,1,0)(0,3,5) []"},
    {"１～３、ＡＢ", "3:(0,1,0)(0,3,0) [、]; -1: [ＡＢ]"},
    // E, F, G, H.
    {"２０番地以上", "1:(0,20,0) []"},
    {"１番地５号以下", "2:(0,1,5) []"},
    {"５番地", "0:(0,5,0) []"},
    {"１番地～２０番地", "3:(0,1,0)(0,20,0) []"},
    {"５番地２～９番地", "3:(0,5,2)(0,9,0) []"},
    {"５番地１～５番地１６７", "3:(0,5,1)(0,5,167) []"},
    {"５番地を除く", "0:(0,5,0) [を除く]; -1: [を除く]"},
    {"７号", "0:(0,0,7) []"},
    {"７を除く", "4:(0,7,0) []"},
    {"７", "0:(0,7,0) []"},
    {"７ＡＢ", "0:(0,7,0) [ＡＢ]; -1: [ＡＢ]"},
};

const ParseCase kChomeAndPairForms[] = {
    // C: chome-led.
    {"１丁目～３丁目", "3:(1,0,0)(3,0,0) []"},
    {"１丁目、３丁目", "0:(1,0,0) [３]; 0:(3,0,0) []"},
    {"１丁目", "0:(1,0,0) []"},
    {"１丁目５番地", "0:(1,5,0) []"},
    {"１丁目５番地３号", "0:(1,5,0)(1,5,3) []"},
    {"１丁目５番地以上", "1:(1,5,0) []"},
    {"１丁目５・７番地", "0:(1,5,0)(1,7,0) []"},
    {"１丁目５～９番地", "3:(1,5,0)(1,9,0) []"},
    {"１丁目５～９－３号", "3:(1,5,0)(1,9,3) []"},
    {"１丁目５、７、９番地", "0:(1,5,0)(1,7,0)(1,9,0) []"},
    {"１丁目５、７番地３号", "0:(1,5,0)(1,7,3) []"},
    {"１丁目５、７を除く", "4:(1,5,0)(1,7,0) []"},
    {"１丁目５番地、２丁目３番地", "0:(1,5,0)(2,3,0) []"},
    {"１丁目５番地３号、２丁目４番地", "0:(1,5,0)(1,5,3)(2,4,0) []"},
    {"１丁目５番地、７番地", "0:(1,5,0)(1,7,0) []"},
    {"３丁目１番～２８２番", "3:(3,1,0)(3,282,0) []"},
    {"２丁目１番１～２３号", "3:(2,1,1)(2,1,23) []"},
    {"２線５", "0:(2,5,0) []"},
    {"１丁目「１～５」～３丁目「１～８」", "8:(1,1,5)(3,1,8) []"},
    {"１丁目「２番地３号」、４丁目「５番地６号」を除く", "7:(1,2,3)(4,5,6) [を除く]; -1: [を除く]"},
    // Read by position: without its 「号」 the first pair shifts the later positions by one.
    {"１丁目「２－３」、４丁目「５－６」", "7:(1,2,3)(0,5,6) []"},
    // The chome taken as included when an exclusion word follows it directly.
    {"１丁目を除く", "0:(1,0,0) []"},
    // D: banchi-go pairs.
    {"５－３", "0:(0,5,3) []"},
    {"５－３・７・９", "0:(0,5,3)(0,5,7)(0,5,9) []"},
    {"５－３～９", "3:(0,5,3)(0,5,9) []"},
    {"５－３～８－２", "3:(0,5,3)(0,8,2) []"},
    {"５－３～４", "3:(0,5,3)(0,5,4) []"},
    {"５－３～４番地", "3:(0,5,3)(0,5,4) []"},
    {"５－２～５－３", "3:(0,5,2)(0,5,3) []"},
    {"７９９の１～８６７番地", "3:(0,799,1)(0,867,0) []"},
    {"１－２－３", "0:(1,2,3) []"},
    {"１－２、３－４、５番地を除く", "4:(0,1,2)(0,3,4)(0,5,0) []"},
    {"１－２、３～５", "0:(0,1,2) [、]; 3:(0,3,0)(0,5,0) []"},
    {"１－２、３－４～５", "0:(0,1,2) [、]; 3:(0,3,4)(0,3,5) []"},
    {"１の２ＡＢ", "0:(0,1,2) []"},
};

}  // namespace

TEST(ConditionParser, StartBareFormsBanchiAndGo) {
    for (const ParseCase& c : kStartAndForms) EXPECT_EQ(Parse(c.note), c.parsed) << c.note;
}

TEST(ConditionParser, ChomeLedAndBanchiGoPairs) {
    for (const ParseCase& c : kChomeAndPairForms) EXPECT_EQ(Parse(c.note), c.parsed) << c.note;
}

TEST(ConditionParser, QuotedLayoutsOnShortNotesStopAtTheEnd) {
    // Read by position: a note cut short reads 0 for the missing numbers and still ends.
    EXPECT_EQ(Parse("１丁目「２～"), "8:(1,2,0)(0,0,0) []");
    EXPECT_EQ(Parse("１丁目「２"), "7:(1,2,0)(0,0,0) []");
}
