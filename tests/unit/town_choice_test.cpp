// The town choice: candidates ranked by one order of preference, on fixtures cut from the national
// file, with the code each address must get and the code the first-fit walk used to give.
#include <gtest/gtest.h>

#include "control/TaveskCtrl.h"
#include "resolve/FloorReader.h"
#include "resolve/TownChoice.h"
#include "support/TestSupport.h"
#include "text/NameMatch.h"

namespace {

// Real records, in the national file's order within each municipality.
const std::vector<FixtureMunicipality> kChoiceDictionary = {
    {"北海道", "札幌市北区", {{"", "", "0010000"}, {"北二十四条西", "", "0010024"}}},
    {"北海道",
     "稚内市",
     {{"", "", "0970000"}, {"宗谷村", "増幌", "0986644"}, {"宗谷村", "増幌浜", "0986757"}}},
    {"北海道",
     "白糠郡白糠町",
     {{"", "", "0880300"},
      {"庶路", "", "0880567"},
      {"庶路", "宮下", "0880566"},
      {"庶路", "１区", "0880564"},
      {"庶路甲区", "", "0880563"}}},
    {"北海道",
     "久遠郡せたな町",
     {{"", "", "0494500"}, {"瀬棚区本町", "", "0494816"}, {"瀬棚区本町", "１区", "0494801"}}},
    {"宮城県",
     "仙台市青葉区",
     {{"", "", "9800000"},
      {"中央", "次のビルを除く", "9800021"},
      {"中央アエル", "地階・階層不明", "9806190"},
      {"中央アエル", "１階", "9806101"},
      {"中央アエル", "２階", "9806102"}}},
    {"茨城県", "猿島郡境町", {{"", "", "3060400"}, {"", "", "3060433"}, {"長井戸", "", "3060404"}}},
    {"愛知県",
     "名古屋市千種区",
     {{"", "", "4640000"}, {"星ケ丘", "", "4640801"}, {"星が丘元町", "", "4640802"}}},
    {"大阪府",
     "大阪市北区",
     {{"", "", "5300000"},
      {"天満", "", "5300043"},
      {"天満橋", "次のビルを除く", "5300042"},
      {"天満橋ＯＡＰタワー", "地階・階層不明", "5306090"},
      {"天満橋ＯＡＰタワー", "１階", "5306001"},
      {"天満橋ＯＡＰタワー", "２階", "5306002"}}},
};

struct ChoiceCase {
    const char* address;
    const char* code;  // the code it must get
    const char* used;  // the code the first-fit walk gave
    std::int32_t level;
};

const ChoiceCase kChoiceCases[] = {
    // The longest town name wins, whatever the file order; a tolerant spelling counts too.
    {"大阪府大阪市北区天満橋１丁目", "530-0042", "530-0043", MATCH_TOWN},
    {"大阪府大阪市北区天満４丁目", "530-0043", "530-0043", MATCH_TOWN},
    {"北海道稚内市宗谷村増幌浜", "098-6757", "098-6644", MATCH_TOWN},
    {"北海道稚内市宗谷村増幌", "098-6644", "098-6644", MATCH_TOWN},
    {"愛知県名古屋市千種区星が丘元町１５", "464-0802", "464-0801", MATCH_TOWN},
    {"愛知県名古屋市千種区星ヶ丘２丁目", "464-0801", "464-0801", MATCH_TOWN},
    // A note that decides beats the town's record without a note; a town of its own name beats
    // the same words read as another town's note.
    {"北海道久遠郡せたな町瀬棚区本町１区", "049-4801", "049-4816", MATCH_NUMBER},
    {"北海道久遠郡せたな町瀬棚区本町３２", "049-4816", "049-4816", MATCH_TOWN},
    {"北海道白糠郡白糠町庶路宮下１２", "088-0566", "088-0567", MATCH_TOWN},
    {"北海道白糠郡白糠町庶路甲区５", "088-0563", "088-0567", MATCH_TOWN},
    // Kanji and digits inside a town name are the same number.
    {"北海道札幌市北区北２４条西５丁目", "001-0024", "001-0000", MATCH_TOWN},
    {"北海道札幌市北区北二十四条西５丁目", "001-0024", "001-0024", MATCH_TOWN},
    // A building without any of the old building words: its floors, its whole, the town.
    {"宮城県仙台市青葉区中央アエル２階", "980-6102", "980-0021", MATCH_BUILDING},
    {"宮城県仙台市青葉区中央アエル", "980-6190", "980-0021", MATCH_TOWN},
    {"宮城県仙台市青葉区中央１丁目３－１", "980-0021", "980-0021", MATCH_TOWN},
    // Floors however written; a basement or an unlisted floor is the building as a whole.
    {"大阪府大阪市北区天満橋ＯＡＰタワー２階", "530-6002", "530-6002", MATCH_BUILDING},
    {"大阪府大阪市北区天満橋OAPﾀﾜｰ2F", "530-6002", "530-6002", MATCH_BUILDING},
    {"大阪府大阪市北区天満橋ＯＡＰタワー二階", "530-6002", "530-6002", MATCH_BUILDING},
    {"大阪府大阪市北区天満橋ＯＡＰタワー地下１階", "530-6090", "530-6001", MATCH_TOWN},
    {"大阪府大阪市北区天満橋ＯＡＰタワーB1", "530-6090", "530-6001", MATCH_TOWN},
    {"大阪府大阪市北区天満橋ＯＡＰタワー４５階", "530-6090", "530-6090", MATCH_TOWN},
    // Fallbacks: 「…の次に番地がくる場合」 only before a number, the catch-all otherwise.
    {"茨城県猿島郡境町１２３４", "306-0433", "306-0433", MATCH_MUNICIPALITY},
    {"茨城県猿島郡境町未知町５", "306-0400", "306-0433", MATCH_MUNICIPALITY},
    {"茨城県猿島郡境町長井戸１２", "306-0404", "306-0404", MATCH_TOWN},
};

class TownChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureDictionary(dir.File("PostCode"), kChoiceDictionary);
        ctrl->SetHostUi(&ui);
        ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
    }
    CTempDir dir;
    CScriptedHostUi ui;
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
};

}  // namespace

TEST_F(TownChoiceTest, RealRecordsGetTheirCodes) {
    // Twice: the first pass scans each run, the second looks the records up in its index.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ChoiceCase& c : kChoiceCases) {
            for (int repeat = 0; repeat < 2; ++repeat) {
                ctrl->m_szFullAddress = Sj(c.address);
                ctrl->OnSzFullAddressChanged();
                EXPECT_EQ(ctrl->m_szPostCode, c.code)
                    << c.address << " (used to be " << c.used << ")";
                EXPECT_EQ(ctrl->m_nMatchLevel, c.level) << c.address;
            }
        }
    }
}

TEST_F(TownChoiceTest, ChooseTownInAnswersForOneMunicipality) {
    int j = 0;
    while (ctrl->m_header.m_aIndex2[j].m_strName != Sj("大阪市北区")) ++j;
    const CTownCandidate tower = ctrl->ChooseTownIn(*ctrl, j, Sj("天満橋ＯＡＰタワー１階"));
    ASSERT_TRUE(tower.Found());
    EXPECT_EQ(ctrl->m_details[tower.nRecord].m_strCode, "5306001");
    const CTownCandidate none = ctrl->ChooseTownIn(*ctrl, j, Sj("梅田１丁目"));
    EXPECT_EQ(none.fit, FIT_CATCH_ALL);
    EXPECT_TRUE(RanksAbove(tower, none));
}

TEST(TownRanking, OneOrderOfPreference) {
    auto cand = [](int record, std::size_t town, std::size_t note, bool exact, TownFit fit) {
        CTownCandidate c;
        c.nRecord = record;
        c.nTownCovered = town;
        c.nNoteCovered = note;
        c.bExact = exact;
        c.fit = fit;
        return c;
    };
    const struct {
        const char* rule;
        CTownCandidate better, worse;
    } kRows[] = {
        {"a candidate over none", cand(5, 0, 0, false, FIT_CATCH_ALL), CTownCandidate{}},
        {"a town over the municipality", cand(9, 2, 0, false, FIT_EXCEPT_BUILDINGS),
         cand(0, 0, 0, false, FIT_MUNICIPALITY_NUMBER)},
        {"more of the address covered", cand(9, 6, 0, false, FIT_SONOTA),
         cand(1, 4, 0, true, FIT_FLOOR)},
        {"town and note word count together", cand(9, 6, 8, false, FIT_NOTE_WORD),
         cand(1, 10, 0, true, FIT_PLAIN)},
        {"exact over tolerant", cand(9, 6, 0, true, FIT_SONOTA), cand(1, 6, 0, false, FIT_FLOOR)},
        {"a town name of its own over a note word", cand(9, 8, 0, true, FIT_PLAIN),
         cand(1, 4, 4, true, FIT_NOTE_WORD)},
        {"what the note decided", cand(9, 6, 0, true, FIT_NOTE_NUMBER),
         cand(1, 6, 0, true, FIT_PLAIN)},
        {"a later fallback does not overwrite a better one", cand(3, 0, 0, false, FIT_NEXT_BANCHI),
         cand(0, 0, 0, false, FIT_CATCH_ALL)},
        {"file order last", cand(1, 6, 0, true, FIT_PLAIN), cand(9, 6, 0, true, FIT_PLAIN)},
    };
    for (const auto& row : kRows) {
        EXPECT_TRUE(RanksAbove(row.better, row.worse)) << row.rule;
        EXPECT_FALSE(RanksAbove(row.worse, row.better)) << row.rule;
    }
}

TEST(NameMatch, CoveredBytesAndExactness) {
    const struct {
        const char* text;
        const char* name;
        std::size_t covered;  // characters of the text
        bool exact;
    } kCases[] = {
        {"天満橋１丁目", "天満", 2, true},
        {"星が丘元町", "星ケ丘", 3, false},
        {"北２４条西５丁目", "北二十四条西", 5, false},
        {"北二十四条西", "北２４条西", 6, false},
        {"太平十条３丁目", "太平１０条", 4, false},
        {"東池袋サンシャイン６０１階", "東池袋サンシャイン６０", 11, true},
        {"赤坂ＢＩＺタワー１Ｆ", "赤坂Ｂｉｚタワー", 8, false},
        {"大字山田１２", "山田", 4, false},
        {"北二十条", "北２４条", 0, false},
        {"天", "天満", 0, false},
        {"天満", "", 0, false},
    };
    for (const auto& c : kCases) {
        const NameMatch m = MatchNameAtStart(Sj(c.text), Sj(c.name));
        EXPECT_EQ(m.nTextBytes, 2 * c.covered) << c.text << " / " << c.name;
        EXPECT_EQ(m.bExact, c.exact) << c.text << " / " << c.name;
    }
}

TEST(FloorReader, FloorsOfNotesAndAddresses) {
    EXPECT_EQ(ReadFloorNote(Sj("１２階")), 12);
    EXPECT_EQ(ReadFloorNote(Sj("地階・階層不明")), 0);
    EXPECT_EQ(ReadFloorNote(Sj("１２階以上")), 0);
    const struct {
        const char* rest;
        int floor;
    } kRests[] = {
        {"１階", 1},
        {"１Ｆ", 1},
        {"一階", 1},
        {"十二階", 12},
        {"　３階", 3},
        {"１２ｆ", 12},
        {"地下２階", kBasement},
        {"Ｂ２Ｆ", kBasement},
        {"Ｂ１", kBasement},
        {"", 0},
        {"１２", 0},
        {"ＢＩＺ", 0},
    };
    for (const auto& c : kRests) EXPECT_EQ(ReadAddressFloor(Sj(c.rest)), c.floor) << c.rest;
}
