// The town choice: candidates ranked by one order of preference, on fixtures cut from the national
// file, with the code each address must get and the code the first-fit walk used to give.
#include <gtest/gtest.h>

#include "control/TaveskCtrl.h"
#include "resolve/notes/FloorReader.h"
#include "resolve/town/TownChoice.h"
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
                EXPECT_EQ(ctrl->LastResolution().nMatchLevel, c.level) << c.address;
            }
        }
    }
}

TEST_F(TownChoiceTest, ChooseTownInAnswersForOneMunicipality) {
    int j = 0;
    while (ctrl->Header().m_aIndex2[j].m_strName != Sj("大阪市北区")) ++j;
    CTownChooser chooser;
    const CTownCandidate tower = chooser.ChooseTownIn(*ctrl, j, Sj("天満橋ＯＡＰタワー１階"));
    ASSERT_TRUE(tower.Found());
    EXPECT_EQ(chooser.Records()[tower.nRecord].m_strCode, "5306001");
    const CTownCandidate none = chooser.ChooseTownIn(*ctrl, j, Sj("梅田１丁目"));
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
        // Place-type words before the name and at its joints are covered, not compared.
        {"大字山田１２", "山田", 4, true},
        {"字才天２２７", "才天", 3, true},
        {"小字和浦９４", "和浦", 4, true},
        {"小字１２", "小", 1, true},  // the town 「小」 and 字
        {"大字１２", "大字", 0, false},
        {"常呂町字常呂５７３", "常呂町常呂", 6, false},
        {"浪岡大字浪岡字平野", "浪岡浪岡", 6, false},
        {"阿寒町大字大正", "阿寒町大正", 7, false},
        {"栗沢町万字曙町", "栗沢町万字曙町", 7, true},
        {"栗沢町字万字曙町", "栗沢町万字曙町", 8, false},
        {"山都町大字山中", "山都町大山中", 0, false},  // the 字 of 大字 is no word of its own
        {"常呂町字", "常呂町常呂", 0, false},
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

// One place-type word a joint: a long run of them is refused without deep recursion.
TEST(NameMatch, OnePlaceTypeWordAtAJoint) {
    std::string text = Sj("常呂町");
    for (int i = 0; i < 200000; ++i) text += Sj("字");
    text += Sj("常呂");
    EXPECT_FALSE(MatchNameAtStart(text, Sj("常呂町常呂")));
    EXPECT_FALSE(MatchNameAtStart(Sj("常呂町字字常呂"), Sj("常呂町常呂")));
    EXPECT_EQ(MatchNameAtStart(Sj("常呂町大字常呂"), Sj("常呂町常呂")).nTextBytes, 14u);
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

namespace {

// Real records whose notes the first-fit walk misread, as the dictionary holds them (the
// builder empties the town of 「…の次に…番地がくる場合」 and keeps its numbers as the note).
const std::vector<FixtureMunicipality> kNoteDictionary = {
    {"北海道",
     "余市郡仁木町",
     {{"", "", "0480000"},
      {"大江",
       "１丁目、２丁目「６５１、６６２、６６８番地」以外、３丁目５、１３－４、２０、６７８、６８７"
       "番地",
       "0482402"},
      {"大江",
       "２丁目６５１、６６２、６６８番地、３丁目１０３、１１８、２１０、２５４、２６７、３７２、４"
       "４４、４６９番地",
       "0482331"}}},
    {"青森県",
     "青森市",
     {{"", "", "0300000"}, {"滝沢", "下川原１９０－１", "0300924"}, {"滝沢", "その他", "0393524"}}},
    {"青森県",
     "下北郡東通村",
     {{"", "", "0394200"},
      {"野牛", "稲崎平３０２番地・３１５番地、トクサ沢", "0350003"},
      {"野牛", "その他", "0350103"}}},
    {"青森県",
     "上北郡六戸町",
     {{"", "", "0392300"},
      {"犬落瀬",
       "内金矢、内山、岡沼、金沢、金矢、上淋代、木越、権現沢、四木、七百、下久保「１７４を除く」、"
       "下淋代、"
       "高森、通目木、坪毛沢「２５、６３７、６４１、６４３、６４７を除く」、中屋敷、沼久保、根古橋"
       "、堀切沢、"
       "南平、柳沢、大曲",
       "0330071"},
      {"犬落瀬", "その他", "0392371"}}},
    {"岩手県",
     "和賀郡西和賀町",
     {{"", "", "0295500"},
      {"左草１地割～左草６地割", "", "0295501"},
      {"下前７地割～下前１４地割", "", "0295502"}}},
    {"岩手県",
     "二戸郡一戸町",
     {{"", "", "0285300"},
      {"中山", "新田１７－２、３７番地、東火行１番地", "0285233"},
      {"中山", "その他", "0285133"}}},
    {"宮城県",
     "刈田郡蔵王町",
     {{"", "", "9890800"},
      {"円田", "釜沢、善舞森、土浮谷地、土浮山２～５番地", "9890921"},
      {"円田", "その他", "9890821"}}},
    {"東京都",
     "日野市",
     {{"", "", "1910000"}, {"豊田", "大字", "1910051"}, {"豊田", "丁目", "1910053"}}},
    {"東京都",
     "港区",
     {{"", "", "1050000"},
      {"赤坂", "次のビルを除く", "1070052"},
      {"赤坂赤坂Ｂｉｚタワー", "地階・階層不明", "1076390"},
      {"赤坂赤坂Ｂｉｚタワー", "１階", "1076301"},
      {"赤坂赤坂Ｂｉｚタワー", "２２階", "1076322"}}},
    {"山梨県",
     "北都留郡小菅村",
     {{"", "", "4090200"}, {"", "１～６６３番地", "4090142"}, {"", "６６４番地以降", "4090211"}}},
    {"長野県",
     "北佐久郡立科町",
     {{"", "", "3840000"},
      {"茂田井", "１～５００「２１１番地を除く」「古町」、２５２７～２５２９「土遠」", "3842304"},
      {"茂田井", "その他", "3842211"}}},
    {"香川県",
     "仲多度郡琴平町",
     {{"", "", "7660000"},
      {"", "１～４２６番地、川東", "7660002"},
      {"", "４２７番地以降、川西", "7660001"},
      {"榎井", "", "7660004"}}},
};

const ChoiceCase kNoteCases[] = {
    // Split towns: the 「丁目」 record takes a chome, however written; the other the rest.
    {"東京都日野市豊田３丁目５", "191-0053", "191-0000", MATCH_NUMBER},
    {"東京都日野市豊田三丁目５", "191-0053", "191-0000", MATCH_NUMBER},
    {"東京都日野市豊田２－５－１", "191-0053", "191-0000", MATCH_NUMBER},
    {"東京都日野市豊田１２３", "191-0051", "191-0000", MATCH_TOWN},
    {"東京都日野市大字豊田１２３", "191-0051", "191-0000", MATCH_TOWN},
    // A place word with numbers: the numbers apply after their own word only.
    {"青森県青森市滝沢下川原１９０－１", "030-0924", "030-0924", MATCH_NUMBER},
    {"青森県青森市滝沢下川原１９１", "039-3524", "039-3524", MATCH_TOWN},
    {"青森県下北郡東通村野牛稲崎平３１５", "035-0003", "035-0103", MATCH_NUMBER},
    {"青森県下北郡東通村野牛稲崎平３１６", "035-0103", "035-0103", MATCH_TOWN},
    {"青森県下北郡東通村野牛トクサ沢", "035-0003", "035-0003", MATCH_TOWN},
    {"岩手県二戸郡一戸町中山新田３７", "028-5233", "028-5233", MATCH_NUMBER},
    {"岩手県二戸郡一戸町中山東火行１", "028-5233", "028-5133", MATCH_NUMBER},
    {"岩手県二戸郡一戸町中山東火行２", "028-5133", "028-5133", MATCH_TOWN},
    {"宮城県刈田郡蔵王町円田土浮山３番地", "989-0921", "989-0821", MATCH_NUMBER},
    {"宮城県刈田郡蔵王町円田土浮山６番地", "989-0821", "989-0821", MATCH_TOWN},
    {"宮城県刈田郡蔵王町円田善舞森１０", "989-0921", "989-0921", MATCH_TOWN},
    // Chome-led lists: each banchi list belongs to the chome before it.
    {"北海道余市郡仁木町大江２丁目６５１", "048-2331", "048-2331", MATCH_NUMBER},
    {"北海道余市郡仁木町大江２丁目１００", "048-2402", "048-2402", MATCH_NUMBER},
    {"北海道余市郡仁木町大江３丁目５", "048-2402", "048-2402", MATCH_NUMBER},
    {"北海道余市郡仁木町大江３丁目１０３", "048-2331", "048-2402", MATCH_NUMBER},
    // A quoted exclusion belongs to its own word; the other words still match.
    {"青森県上北郡六戸町犬落瀬下久保１７４", "039-2371", "039-2371", MATCH_TOWN},
    {"青森県上北郡六戸町犬落瀬下久保１７５", "033-0071", "039-2371", MATCH_NUMBER},
    {"青森県上北郡六戸町犬落瀬大曲２", "033-0071", "039-2371", MATCH_TOWN},
    {"長野県北佐久郡立科町茂田井２１１", "384-2211", "384-2304", MATCH_TOWN},
    // 地割 towns written as ranges.
    {"岩手県和賀郡西和賀町左草２地割３５－４", "029-5501", "029-5500", MATCH_NUMBER},
    {"岩手県和賀郡西和賀町下前１４地割５", "029-5502", "029-5502", MATCH_NUMBER},
    {"岩手県和賀郡西和賀町下前１５地割５", "029-5500", "029-5502", MATCH_MUNICIPALITY},
    // Whole-municipality ranges choose by the banchi.
    {"山梨県北都留郡小菅村３００", "409-0142", "409-0211", MATCH_NUMBER},
    {"山梨県北都留郡小菅村７００", "409-0211", "409-0211", MATCH_NUMBER},
    {"山梨県北都留郡小菅村", "409-0200", "409-0211", MATCH_MUNICIPALITY},
    {"香川県仲多度郡琴平町４２６", "766-0002", "766-0001", MATCH_NUMBER},
    {"香川県仲多度郡琴平町４２７", "766-0001", "766-0001", MATCH_NUMBER},
    {"香川県仲多度郡琴平町榎井５", "766-0004", "766-0004", MATCH_TOWN},
    // Kanji numerals in house numbers read as digits would.
    {"北海道余市郡仁木町大江三丁目百三番地", "048-2331", "048-2402", MATCH_NUMBER},
    {"長野県北佐久郡立科町茂田井二千五百二十八番地", "384-2304", "384-2211", MATCH_NUMBER},
    {"長野県北佐久郡立科町茂田井百九十番地の一", "384-2304", "384-2304", MATCH_NUMBER},
    // A building after the house numbers, or with its town named once; Latin in any case.
    {"東京都港区赤坂Bizﾀﾜｰ1F", "107-6301", "107-0052", MATCH_BUILDING},
    {"東京都港区赤坂ＢＩＺタワー１階", "107-6301", "107-0052", MATCH_BUILDING},
    {"東京都港区赤坂５－３－１赤坂Ｂｉｚタワー２２階", "107-6322", "107-0052", MATCH_BUILDING},
    {"東京都港区赤坂５－３－１赤坂Ｂｉｚタワー地下１階", "107-6390", "107-0052", MATCH_TOWN},
    {"東京都港区赤坂５－３－１", "107-0052", "107-0052", MATCH_TOWN},
};

}  // namespace

TEST(NoteChoice, RealRecordsGetTheirCodes) {
    CTempDir dir;
    WriteFixtureDictionary(dir.File("PostCode"), kNoteDictionary);
    CScriptedHostUi ui;
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ctrl->SetHostUi(&ui);
    ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
    for (const ChoiceCase& c : kNoteCases) {
        ctrl->m_szFullAddress = Sj(c.address);
        ctrl->OnSzFullAddressChanged();
        EXPECT_EQ(ctrl->m_szPostCode, c.code) << c.address << " (used to be " << c.used << ")";
        EXPECT_EQ(ctrl->LastResolution().nMatchLevel, c.level) << c.address;
    }
}
