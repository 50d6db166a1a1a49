/*
 * Checks the two readers that strip what surrounds a pasted address: a post code in front and
 * telephone numbers behind. Both get text already normalised to full-width code page 932, so each
 * case passes through Normalized first. The expected remainders take the same path, which lets the
 * tables use half-width characters freely.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "text/Normalize.h"
#include "text/PastedAddress.h"

namespace {

std::string Normalized(const char* utf8) {
    // NormalizeAddressText empties the string it is given, so it needs a named local to work on.
    std::string text = Sj(utf8);
    return NormalizeAddressText(text);
}

}  // namespace

TEST(WrittenPostCode, CodesBeforeTheAddressInEveryForm) {
    struct Case {
        const char* text;
        const char* code;  // "" when none is set aside
        const char* after;
    };
    const Case cases[] = {
        {"〒100-0005 東京都", "100-0005", "東京都"},
        {"〒1000005東京都", "100-0005", "東京都"},
        {"〒１００－０００５　東京都", "100-0005", "東京都"},
        {"100-0005　東京都", "100-0005", "東京都"},
        {"  〒 100ｰ0005  東京都", "100-0005", "東京都"},
        {"郵便番号：100-0005 東京都", "100-0005", "東京都"},
        {"〒100-0005", "100-0005", ""},
        // Not a code: too few or too many digits, a hyphen in the wrong place, none at the start.
        {"〒100-000 東京都", "", ""},
        {"10000051 東京都", "", ""},
        {"1000-005 東京都", "", ""},
        {"〒100 東京都", "", ""},
        {"東京都 100-0005", "", ""},
    };
    for (const Case& c : cases) {
        const std::string text = Normalized(c.text);
        std::string code;
        const std::size_t n = WrittenPostCodeLength(text, code);
        // A refusal is judged by the zero length alone; code is not checked then.
        if (*c.code == 0) {
            EXPECT_EQ(n, 0u) << c.text;
            continue;
        }
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(Utf8(text.substr(n)), Utf8(Normalized(c.after))) << c.text;
    }
}

TEST(TelephoneTail, NumbersAfterTheAddressAndWordsThatAreNone) {
    struct Case {
        const char* text;
        const char* kept;  // what is left of the address
    };
    const Case cases[] = {
        {"丸の内1-1 TEL 03-1234-5678", "丸の内1-1"},
        {"丸の内1-1 tel:03-1234-5678", "丸の内1-1"},
        {"丸の内1-1（TEL）03-1234-5678", "丸の内1-1"},
        {"丸の内1-1 (電話 03-1234-5678)", "丸の内1-1"},
        {"丸の内1-1、電話番号：(03)1234-5678", "丸の内1-1"},
        {"丸の内1-1 TEL/FAX 03-1234-5678", "丸の内1-1"},
        {"丸の内1-1 FAX 03-1234-5679 TEL 03-1234-5678", "丸の内1-1"},
        {"丸の内1-1 ファクス 03-1234-5679", "丸の内1-1"},
        {"丸の内1-1 携帯電話 090-1234-5678", "丸の内1-1"},
        {"丸の内1-1 ℡ +81-3-1234-5678", "丸の内1-1"},
        // A word without a number after it, or inside a longer Latin word, stays.
        {"丸の内1-1 電話ビル3階", "丸の内1-1 電話ビル3階"},
        {"丸の内1-1 HOTEL 3F", "丸の内1-1 HOTEL 3F"},
        {"丸の内1-1 TELECOM 3F", "丸の内1-1 TELECOM 3F"},
        {"TEL 03-1234-5678", "TEL 03-1234-5678"},
    };
    for (const Case& c : cases) {
        const std::string text = Normalized(c.text);
        // The cut also drops the space, comma or bracket before the word. With no tail, any start
        // at or past the end passes, since substr clamps its length.
        EXPECT_EQ(Utf8(text.substr(0, TelephoneTailStart(text))), Utf8(Normalized(c.kept)))
            << c.text;
    }
}
