// The dictionary built from the hand-written sample (data/sample/KEN_ALL.CSV, real lines of Japan
// Post's file): every rule of the builder, record for record.
#include <gtest/gtest.h>

#include <memory>

#include "builder/DictionaryBuilder.h"
#include "control/TaveskCtrl.h"
#include "support/DictionaryFiles.h"
#include "support/TestSupport.h"

namespace {

// Carries only what the tests compare. The texts are UTF-8 so that they can be set against the
// literals in this source, while the dictionary itself holds Shift-JIS.
struct Rec {
    std::string town;  // UTF-8
    std::string note;  // UTF-8
    std::string code;
    bool operator==(const Rec&) const = default;
};

// GoogleTest finds this through the namespace of Rec, so it has to stay beside it. Without it a
// failed comparison would not show the fields as readable text.
void PrintTo(const Rec& r, std::ostream* os) {
    *os << "{" << r.town << "|" << r.note << "|" << r.code << "}";
}

// The dictionary is built and loaded once for the whole suite, and the tests share it. They must
// only read it, or the result of one would depend on which ran before.
class SampleDictionary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The directory lives as long as the suite, because the last test opens the built files
        // again through the control.
        s_dir = new CTempDir;
        BuildOptions options;
        options.m_strSource = TAVESK_SOURCE_DIR "/data/sample/KEN_ALL.CSV";
        options.m_strPrefix = s_dir->File("PostCode");
        s_report = new BuildReport;
        // A failed build returns from here with s_dic still null.
        ASSERT_TRUE(BuildDictionary(options, *s_report)) << s_report->m_strError;
        s_dic = new LoadedDictionary(ReadDictionary(options.m_strPrefix));
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds after a build that failed
        // halfway through the set-up.
        delete s_dic;
        delete s_report;
        delete s_dir;
    }

    // Names are turned into Shift-JIS for the lookup, and the records found back into UTF-8. The
    // stored order is kept, since it is what many of the tests check.
    static std::vector<Rec> Run(const char* prefecture, const char* municipality) {
        std::vector<Rec> out;
        for (const CDetail& d : s_dic->Run(Sj(prefecture), Sj(municipality))) {
            out.push_back({Utf8(d.m_strTown), Utf8(d.m_strNote), d.m_strCode});
        }
        return out;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the set-up of the
    // suite runs without one.
    static CTempDir* s_dir;
    static BuildReport* s_report;
    static LoadedDictionary* s_dic;
};
CTempDir* SampleDictionary::s_dir = nullptr;
BuildReport* SampleDictionary::s_report = nullptr;
LoadedDictionary* SampleDictionary::s_dic = nullptr;

TEST_F(SampleDictionary, OrdersPrefecturesAndMunicipalitiesByCode) {
    const CHeader& h = *s_dic->header;
    const char* prefectures[] = {"北海道", "東京都", "山梨県", "長野県", "静岡県",
                                 "愛知県", "滋賀県", "京都府", "香川県", "長崎県"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Utf8(h.m_aIndex1[i].m_strName), prefectures[i]);
    // Ten prefectures are in the sample, so the entry behind the last must be empty.
    EXPECT_EQ(h.m_aIndex1[10].m_strName, "");
    EXPECT_EQ(h.m_wIndex2Used, 15);
    EXPECT_EQ(h.m_aIndex1[0].m_wIndex2First, 0);
    // 北海道 has municipalities 0 to 2, so 東京都 has to start at 3. Index 5 is then its third
    // municipality, 利島村.
    EXPECT_EQ(h.m_aIndex1[0].m_wIndex2Count, 3);
    EXPECT_EQ(Utf8(h.m_aIndex2[2].m_strName), "札幌市清田区");
    EXPECT_EQ(h.m_aIndex1[1].m_wIndex2First, 3);
    EXPECT_EQ(Utf8(h.m_aIndex2[5].m_strName), "利島村");
    // The numbers fit together: 12 lines were joined into 3 records, which saves 9, and 57 - 9 =
    // 48.
    EXPECT_EQ(s_report->m_nLines, 57);
    EXPECT_EQ(s_report->m_nRecords, 48);
    EXPECT_EQ(s_report->m_nWritten, 48);
    EXPECT_EQ(s_report->m_nMergedRecords, 3);
    EXPECT_EQ(s_report->m_nMergedLines, 12);
}

TEST_F(SampleDictionary, SplitsTheTownFieldAtItsFirstBracket) {
    // The text before the bracket becomes the town and the text inside it the note, with the
    // brackets themselves dropped. The record for the whole municipality, with an empty town,
    // comes first.
    EXPECT_EQ(Run("北海道", "札幌市南区"), (std::vector<Rec>{{"", "", "0050000"},
                                                             {"常盤一条", "", "0050851"},
                                                             {"常盤", "１～１３１番地", "0050865"},
                                                             {"常盤", "その他", "0050863"}}));
    // Joined from two lines split inside a quote, with no separator.
    EXPECT_EQ(
        Run("静岡県", "島田市")[1],
        (Rec{"牧之原",
             "２５０～３４３番地「２５５、２５６、２５８、２５９、２６２、２７６、２９４～３００、"
             "３０２～３０４番地を除く」",
             "4280049"}));
    // Reads the stored record directly, because Run would turn the note into UTF-8 and change its
    // length. The size is counted in Shift-JIS bytes, not characters.
    EXPECT_EQ(s_dic->Run(Sj("京都府"), Sj("京都市上京区"))[1].m_strNote.size(), 496u);
}

TEST_F(SampleDictionary, TurnsPlaceholdersIntoFallbackRecords) {
    // Two records of one municipality may both have an empty town; neither replaces the other, and
    // both stand before the named towns.
    EXPECT_EQ(Run("長野県", "岡谷市"),
              (std::vector<Rec>{{"", "", "3940000"}, {"", "", "3940091"}, {"湊", "", "3940044"}}));
    EXPECT_EQ(Run("東京都", "利島村"), (std::vector<Rec>{{"", "", "1000301"}}));
    EXPECT_EQ(Run("長野県", "南佐久郡南相木村"), (std::vector<Rec>{{"", "", "3841211"}}));
    // 多賀町's 「一円」 is a real place, not the whole municipality.
    EXPECT_EQ(Run("滋賀県", "犬上郡多賀町"),
              (std::vector<Rec>{
                  {"", "", "5220300"}, {"一円", "", "5220317"}, {"大君ケ畑", "", "5220321"}}));
    // Number ranges the walk cannot test: empty towns, the range kept as the note for display.
    EXPECT_EQ(Run("山梨県", "北都留郡小菅村"),
              (std::vector<Rec>{{"", "", "4090200"},
                                {"", "１～６６３番地", "4090142"},
                                {"", "６６４番地以降", "4090211"}}));
    EXPECT_EQ(Run("香川県", "仲多度郡琴平町"),
              (std::vector<Rec>{{"", "", "7660000"},
                                {"", "１～４２６番地、川東", "7660002"},
                                {"", "４２７番地以降、川西", "7660001"}}));
    // A placeholder that names a town: that town, behind the towns whose names begin with it.
    EXPECT_EQ(Run("長崎県", "西海市"), (std::vector<Rec>{{"", "", "8513500"},
                                                         {"大島町内浦地区", "", "8572402"},
                                                         {"大島町大島", "", "8572426"},
                                                         {"大島町", "", "8572427"}}));
}

TEST_F(SampleDictionary, PutsLongerTownNamesBeforeTheNamesTheyBeginWith) {
    // A search that takes the first town its text begins with would stop at 平岡 for an address in
    // 平岡公園東. The order 平岡公園東, 平岡公園, 平岡 lets the longest fitting name win.
    EXPECT_EQ(Run("北海道", "札幌市清田区"), (std::vector<Rec>{{"", "", "0040000"},
                                                               {"平岡一条", "", "0040871"},
                                                               {"平岡三条", "", "0040873"},
                                                               {"平岡公園東", "", "0040882"},
                                                               {"平岡公園", "", "0040881"},
                                                               {"平岡", "", "0040889"}}));
    // Unrelated names keep their file order.
    EXPECT_EQ(Run("北海道", "札幌市中央区"),
              (std::vector<Rec>{
                  {"", "", "0600000"}, {"旭ケ丘", "", "0640941"}, {"大通東", "", "0600041"}}));
    // The building's name begins with 丸の内 and so goes before it. Its two records have the same
    // town and differ only in the note, so the note must be kept to tell the floors apart.
    EXPECT_EQ(Run("東京都", "千代田区"),
              (std::vector<Rec>{{"", "", "1000000"},
                                {"丸の内グラントウキョウサウスタワー", "地階・階層不明", "1006690"},
                                {"丸の内グラントウキョウサウスタワー", "１階", "1006601"},
                                {"丸の内", "次のビルを除く", "1000005"}}));
}

TEST_F(SampleDictionary, KeepsTheFloorOfATwoGroupBuildingField) {
    const std::vector<Rec> run = Run("愛知県", "名古屋市中村区");
    // Asserted, because the lines below index the run up to 4.
    ASSERT_EQ(run.size(), 5u);
    // The building's name stays in the town and only the floor becomes the note. These three
    // records are the ones m_nTwoGroups counts below.
    EXPECT_EQ(run[1], (Rec{"名駅ミッドランドスクエア", "地階・階層不明", "4506290"}));
    EXPECT_EQ(run[2], (Rec{"名駅ミッドランドスクエア", "１階", "4506201"}));
    EXPECT_EQ(run[3], (Rec{"名駅ミッドランドスクエア", "１２階", "4506212"}));
    EXPECT_EQ(run[4].town, "名駅");  // joined from two lines split inside a number
    EXPECT_EQ(run[4].note,
              "１－１－８、１－１－１２、１－１－１３、１－１－１４、１－３－４、１－３－７");
    EXPECT_EQ(s_report->m_nTwoGroups, 3);
}

TEST_F(SampleDictionary, AnswersPostalCodesThroughTheControl) {
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ASSERT_TRUE(ctrl->Initialize(s_dir->File("PostCode.idx")));
    // The control puts the brackets back around a note. With an empty town the note follows the
    // municipality directly, as for 4090142, and with neither the address ends there, as for
    // 1000301.
    const std::pair<const char*, const char*> cases[] = {
        {"4506212", "愛知県名古屋市中村区名駅ミッドランドスクエア（１２階）"},
        {"4090142", "山梨県北都留郡小菅村（１～６６３番地）"},
        {"1000301", "東京都利島村"},
        {"0040881", "北海道札幌市清田区平岡公園"},
        {"5220317", "滋賀県犬上郡多賀町一円"},
    };
    for (const auto& [code, address] : cases) EXPECT_EQ(Utf8(ctrl->GetAddress(code)), address);
}

}  // namespace
