#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "text/AddressCompare.h"

namespace {

struct MatchCase {
    const char* subject;  // UTF-8
    const char* pattern;  // UTF-8
    int expected;
};

const MatchCase kMatchCases[] = {
    // Empty pattern, exact matches, subject too short.
    {"", "", 0},
    {"東京都", "", 0},
    {"東京都", "東京都", 6},
    {"東京都千代田区", "東京都", 6},
    {"東京", "東京都", 0},
    {"東京府", "東京都", 0},
    // Interchangeable kana, either role; の/ノ; nothing else.
    {"ケ丘", "ヶ丘", 4},
    {"が丘", "ヶ丘", 4},
    {"ヵ丘", "ヶ丘", 4},
    {"カ丘", "ヶ丘", 4},
    {"ヶ丘", "が丘", 4},
    {"の", "ノ", 2},
    {"ノ", "の", 2},
    {"之", "の", 0},
    {"が", "の", 0},
    // Digit pairs agree without reading numbers.
    {"１", "一", 2},
    {"０", "〇", 2},
    {"一", "９", 0},
    // The value rule.
    {"１２", "十二", 4},
    {"２０", "二十", 0},
    {"１０", "十", 2},
    {"１", "十", 0},
    {"十", "１０", 0},
    {"三丁目", "３丁目", 6},
    {"三番町", "３番町", 6},
    {"六本木", "６本木", 6},
    // 大字 on the subject is dropped once and not counted; never on the pattern.
    {"大字ＡＢＣ", "ＡＢ", 4},
    {"大字大字Ａ", "大字Ａ", 6},
    {"大字千代", "千代田", 0},
    {"大字千代田", "大字千代田", 0},
    // Variant characters agree with the forms the national file writes, either role.
    {"髙槻市", "高槻市", 6},
    {"高槻市", "髙槻市", 6},
    {"長\uFA11", "長崎", 4},
    {"宝\uFA10", "宝塚", 4},
    {"菟道", "莵道", 4},
    {"莵田野", "菟田野", 6},
    {"濵田", "濱田", 4},
    {"浜田", "濱田", 4},
    {"嶋田", "島田", 4},
    {"桧原", "檜原", 4},
    {"松原", "檜原", 0},
    {"高", "崎", 0},
    // Odd lengths.
    {"ＡＢ", "Ａx", 0},
};

TEST(MatchAddressName, ComparesWithTheTolerances) {
    for (const MatchCase& c : kMatchCases) {
        EXPECT_EQ(MatchAddressName(Sj(c.subject), Sj(c.pattern)), c.expected)
            << c.subject << " / " << c.pattern;
    }
}

TEST(MatchAddressName, OddPatternCountsItsLengthPlusOne) {
    EXPECT_EQ(MatchAddressName("abc", "abc"), 4);
    EXPECT_EQ(MatchAddressName("abcd", "abc"), 0);  // units "ab" "cd" against "ab" "c"
    EXPECT_EQ(MatchAddressName("ab", "abc"), 0);
    EXPECT_EQ(MatchAddressName(Sj("東京") + "x", Sj("東京") + "x"), 6);
}

}  // namespace

// The extension rows' two codes of one character (NEC-selected and IBM) both fold.
TEST(MatchAddressName, BothCodesOfAnExtensionKanjiFold) {
    const std::string saki = Sj("崎");
    EXPECT_EQ(MatchAddressName("\xED\x95", saki), 2);  // 﨑, NEC-selected row
    EXPECT_EQ(MatchAddressName("\xFA\xB1", saki), 2);  // 﨑, IBM row
    EXPECT_EQ(MatchAddressName(saki, "\xFA\xB1"), 2);
    EXPECT_EQ(MatchAddressName("\xEE\xE0", "\xFB\xFC"), 2);  // 髙 and 髙
}
