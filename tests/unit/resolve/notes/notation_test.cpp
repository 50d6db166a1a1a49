#include <gtest/gtest.h>

#include "resolve/notes/NotationMatcher.h"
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
    // A quote belongs to the word before it: behind a word that does not begin the rest it is
    // passed over, and the words after it are still tried.
    {"山田、「１～３番地」、川口", "川口５番地", true},
    {"山田、「１～３番地」、川口", "川口２番地", true},
    // Words first, then numbers: the numbers are read from the whole rest.
    {"山田、５番地", "川口５番地", true},
    // Numbers and words of one note are alternatives in any order.
    {"５番地、山田", "山田", true},
    {"５番地、山田", "川口６番地", false},
    {"", "５番地", false},
    {"その他", "５番地", true},
    {"次のビルを除く", "", false},
};

}  // namespace

TEST(NotationMatcher, ConditionsAgainstAddressRests) {
    for (const NotationCase& c : kNotationCases) {
        EXPECT_EQ(FitNotation(Sj(c.cond), Sj(c.rest)).bFits, c.fits) << c.cond << " / " << c.rest;
    }
}

TEST(NotationMatcher, WordConditionWithEmptyRestSetsTheFallback) {
    // The record answers as the fallback: the fit says so (bWordListOfEmptyRest).
    const CNotationFit words = FitNotation(Sj("山田、川口"), "");
    EXPECT_FALSE(words.bFits);
    EXPECT_TRUE(words.bWordListOfEmptyRest);
    // Not with a rest, nor for a numeric condition, nor for an empty one.
    for (const CNotationFit& fit : {FitNotation(Sj("山田、川口"), Sj("大川")),
                                    FitNotation(Sj("１～３番地"), ""), FitNotation("", "")}) {
        EXPECT_FALSE(fit.bFits);
        EXPECT_FALSE(fit.bWordListOfEmptyRest);
    }
}

TEST(NotationMatcher, QuotesAreReadWithoutNesting) {
    // A quote that is never closed takes the rest of the note.
    EXPECT_TRUE(FitNotation(Sj("山田「１～３番地"), Sj("山田２番地")).bFits);
    EXPECT_FALSE(FitNotation(Sj("山田「１～３番地"), Sj("山田５番地")).bFits);
    // Quotes inside quotes are text of the outer one, however deep a damaged note nests them.
    std::string nested;
    for (int i = 0; i < 10000; ++i) nested += "Ａ「";
    EXPECT_FALSE(FitNotation(Sj(nested + "１番地"), Sj("Ｂ１番地")).bFits);
}
