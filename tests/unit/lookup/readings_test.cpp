// The readings of places: kept with the offices, read from KEN_ALL's kana columns without what they
// read for notes and placeholders, served full-width through the control's members; a dictionary
// without them answers "", and a damaged block is an error of the reading members alone.
#include <gtest/gtest.h>

#include "builder/DictionaryBuilder.h"
#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "dictionary/BuildIdentity.h"
#include "support/KenAllFixtures.h"
#include "support/TestSupport.h"

namespace {

// Real lines of the 2026-05-29 edition, kana columns as the file writes them.
const char* const kAreaLines[] = {
    R"x(01101,"060  ","0600000","ﾎｯｶｲﾄﾞｳ","ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ","ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ","北海道","札幌市中央区","以下に掲載がない場合",0,0,0,0,0,0)x",
    R"x(01101,"060  ","0600042","ﾎｯｶｲﾄﾞｳ","ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ","ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)","北海道","札幌市中央区","大通西（１～１９丁目）",1,0,1,0,0,0)x",
    R"x(01224,"066  ","0660005","ﾎｯｶｲﾄﾞｳ","ﾁﾄｾｼ","ｷｮｳﾜ(88-2､271-10､343-2､404-1､427-","北海道","千歳市","協和（８８－２、２７１－１０、３４３－２、４０４－１、４２７－",1,0,0,0,0,0)x",
    R"x(01224,"066  ","0660005","ﾎｯｶｲﾄﾞｳ","ﾁﾄｾｼ","3､431-12､443-6､608-2､641-8､814､842-","北海道","千歳市","３、４３１－１２、４４３－６、６０８－２、６４１－８、８１４、８４２－",1,0,0,0,0,0)x",
    R"x(01224,"066  ","0660005","ﾎｯｶｲﾄﾞｳ","ﾁﾄｾｼ","5､1137-3､1392､1657､1752ﾊﾞﾝﾁ)","北海道","千歳市","５、１１３７－３、１３９２、１６５７、１７５２番地）",1,0,0,0,0,0)x",
    R"x(08546,"30604","3060433","ｲﾊﾞﾗｷｹﾝ","ｻｼﾏｸﾞﾝｻｶｲﾏﾁ","ｻｶｲﾏﾁﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ","茨城県","猿島郡境町","境町の次に番地がくる場合",0,0,0,0,0,0)x",
    R"x(13101,"100  ","1000004","ﾄｳｷｮｳﾄ","ﾁﾖﾀﾞｸ","ｵｵﾃﾏﾁ(ﾂｷﾞﾉﾋﾞﾙｦﾉｿﾞｸ)","東京都","千代田区","大手町（次のビルを除く）",0,0,1,0,0,0)x",
    R"x(13101,"100  ","1000005","ﾄｳｷｮｳﾄ","ﾁﾖﾀﾞｸ","ﾏﾙﾉｳﾁ(ﾂｷﾞﾉﾋﾞﾙｦﾉｿﾞｸ)","東京都","千代田区","丸の内（次のビルを除く）",0,0,1,0,0,0)x",
    R"x(23105,"450  ","4506201","ｱｲﾁｹﾝ","ﾅｺﾞﾔｼﾅｶﾑﾗｸ","ﾒｲｴｷﾐｯﾄﾞﾗﾝﾄﾞｽｸｴｱ(ｺｳｿｳﾄｳ)(1ｶｲ)","愛知県","名古屋市中村区","名駅ミッドランドスクエア（高層棟）（１階）",0,0,0,0,0,0)x",
    // The first and last of the eight lines of one record, each repeating the town's reading.
    R"x(26102,"602  ","6028368","ｷｮｳﾄﾌ","ｷｮｳﾄｼｶﾐｷﾞｮｳｸ","ｷﾀﾏﾁ","京都府","京都市上京区","北町（上の下立売通天神道西入上る、上の下立売通御前西入、上",0,0,0,0,0,0)x",
    R"x(26102,"602  ","6028368","ｷｮｳﾄﾌ","ｷｮｳﾄｼｶﾐｷﾞｮｳｸ","ｷﾀﾏﾁ","京都府","京都市上京区","通西裏下立売上る）",0,0,0,0,0,0)x",
    R"x(42212,"85724","8572427","ﾅｶﾞｻｷｹﾝ","ｻｲｶｲｼ","ｵｵｼﾏﾁｮｳﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ","長崎県","西海市","大島町の次に番地がくる場合",0,0,0,0,0,0)x",
};

const std::vector<OfficeRow> kOffices = {
    {"13101", "ﾆﾂﾎﾟﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ", "日本郵便　株式会社", "東京都", "千代田区", "大手町",
     "２－３－１", "1008792", 0},
    {"13101", "ﾄｳｷﾖｳﾁﾕｳｵｳﾕｳﾋﾞﾝｷﾖｸ", "東京中央郵便局", "東京都", "千代田区", "丸の内",
     "２丁目７－２", "1008994", 0},
};

struct Dictionaries {
    CTempDir dir;
    Dictionaries() {
        std::string csv;
        for (const char* line : kAreaLines) csv += std::string(line) + "\r\n";
        WriteBytes(dir.File("KEN_ALL.CSV"), Sj(csv));
        WriteBytes(dir.File("JIGYOSYO.CSV"), OfficeCsv(kOffices));
        for (const char* offices : {"", "JIGYOSYO.CSV"}) {
            BuildOptions options;
            options.m_strSource = dir.File("KEN_ALL.CSV");
            options.m_strSecondSource = *offices ? dir.File(offices) : "";
            options.m_strPrefix = dir.File(*offices ? "both" : "alone");
            BuildReport report;
            if (!BuildDictionary(options, report)) ADD_FAILURE() << report.m_strError;
        }
    }
    std::unique_ptr<CTaveskCtrl> Open(const char* name) const {
        auto ctrl = std::make_unique<CTaveskCtrl>();
        EXPECT_TRUE(ctrl->Initialize(dir.File(std::string(name) + ".idx")));
        return ctrl;
    }
};

std::string Call(CTaveskCtrl& ctrl, const char* member, const std::string& arg) {
    const InvokeResult result = Invoke(ctrl, FindDispEntry(member, DispScope::automation)->nDispId,
                                       InvokeKind::method, {arg});
    EXPECT_EQ(result.status, InvokeStatus::ok) << member << ": " << result.error;
    return Utf8(result.value.str);
}

TEST(Readings, EachCodeAnswersItsKindOfficeAndReadings) {
    const Dictionaries d;
    const auto ctrl = d.Open("both");
    struct Case {
        const char* code;
        const char* kind;
        const char* kana;
        const char* office;
        const char* officeKana;
    };
    const Case cases[] = {
        // The catch-all reads no town; a note's reading is cut off.
        {"0600000", "area", "ホッカイドウサッポロシチュウオウク", "", ""},
        {"060-0042", "area", "ホッカイドウサッポロシチュウオウクオオドオリニシ", "", ""},
        // A record joined from three lines, its reading too.
        {"0660005", "area", "ホッカイドウチトセシキョウワ", "", ""},
        // A record whose lines each repeat the reading: read once.
        {"6028368", "area", "キョウトフキョウトシカミギョウクキタマチ", "", ""},
        // 「XXの次に番地がくる場合」: of the municipality no town; of a town, the town's reading.
        {"3060433", "area", "イバラキケンサシマグンサカイマチ", "", ""},
        {"8572427", "area", "ナガサキケンサイカイシオオシマチョウ", "", ""},
        // Two bracket groups: the building's reading without either.
        {"4506201", "area", "アイチケンナゴヤシナカムラクメイエキミッドランドスクエア", "", ""},
        // An office: its town read from the area record that names the same town.
        {"〒100-8792", "office", "トウキョウトチヨダクオオテマチ", "日本郵便　株式会社",
         "ニツポンユウビン　カブシキガイシヤ"},
        {"1008994", "office", "トウキョウトチヨダクマルノウチ", "東京中央郵便局",
         "トウキヨウチユウオウユウビンキヨク"},
        {"9999999", "", "", "", ""},
        {"12", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string code = Sj(c.code);
        EXPECT_EQ(Call(*ctrl, "GetKind", code), c.kind);
        EXPECT_EQ(Call(*ctrl, "GetAddressKana", code), c.kana);
        EXPECT_EQ(Call(*ctrl, "GetOfficeName", code), c.office);
        EXPECT_EQ(Call(*ctrl, "GetOfficeKana", code), c.officeKana);
    }
    const std::vector<CAddressParts> parts = ctrl->FindAddressParts("1000004");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Utf8(parts[0].m_strPrefectureKana), "トウキョウト");
    EXPECT_EQ(Utf8(parts[0].m_strMunicipalityKana), "チヨダク");
    EXPECT_EQ(Utf8(parts[0].m_strTownKana), "オオテマチ");
}

TEST(Readings, AResolutionReadsAsFarAsItMatched) {
    const Dictionaries d;
    for (const char* name : {"both", "alone"}) {
        SCOPED_TRACE(name);
        const auto ctrl = d.Open(name);
        const bool kept = std::string(name) == "both";
        const auto kana = [&](const char* address) {
            ctrl->m_szFullAddress = Sj(address);
            ctrl->OnSzFullAddressChanged();
            return Utf8(ctrl->Kana());
        };
        EXPECT_EQ(kana("東京都千代田区丸の内２丁目"), kept ? "トウキョウトチヨダクマルノウチ" : "");
        EXPECT_EQ(kana("東京都千代田区"), kept ? "トウキョウトチヨダク" : "");
        EXPECT_EQ(kana("北海道札幌市中央区大通西５丁目"),
                  kept ? "ホッカイドウサッポロシチュウオウクオオドオリニシ" : "");
        EXPECT_EQ(kana("どこでもない"), "");
        // Without readings the other answers are those of the dictionary with them.
        EXPECT_EQ(Call(*ctrl, "GetKind", "1000005"), "area");
        EXPECT_EQ(Call(*ctrl, "GetAddressKana", "1000005"),
                  kept ? "トウキョウトチヨダクマルノウチ" : "");
    }
}

// szKana is read when asked for, but is the resolution's: results written afterwards, or another
// dictionary opened, do not change it.
TEST(Readings, TheResolutionsReadingStaysWithItsResolution) {
    const Dictionaries d;
    const auto ctrl = d.Open("both");
    const auto get = [&](const char* name) {
        const InvokeResult r = Invoke(*ctrl, FindDispEntry(name, DispScope::automation)->nDispId,
                                      InvokeKind::propertyGet, {});
        return Utf8(r.value.str);
    };
    const auto put = [&](const char* name, const std::string& value) {
        Invoke(*ctrl, FindDispEntry(name, DispScope::automation)->nDispId, InvokeKind::propertyPut,
               {value});
    };
    put("szFullAddress", Sj("東京都千代田区丸の内２丁目"));
    put("szPostCode", "8572427");
    put("szAddress1", Sj("長崎県西海市"));
    EXPECT_EQ(get("szKana"), "トウキョウトチヨダクマルノウチ");
    put("szFullAddress", Sj("東京都千代田区大手町"));
    ASSERT_TRUE(ctrl->Initialize(d.dir.File("alone.idx")));
    EXPECT_EQ(get("szKana"), "トウキョウトチヨダクオオテマチ");
}

TEST(Readings, ADamagedBlockFailsTheReadingMembersOnly) {
    const Dictionaries d;
    std::string dat = ReadBytes(d.dir.File("both.dat"));
    const std::size_t block = dat.rfind("TVKB");
    ASSERT_NE(block, std::string::npos);
    dat[dat.size() - kBuildTrailerSize - 3] ^= 0x55;  // in the last municipality's readings
    WriteBytes(d.dir.File("both.dat"), dat);
    const auto ctrl = d.Open("both");
    const int kana = FindDispEntry("GetAddressKana", DispScope::automation)->nDispId;
    const InvokeResult broken = Invoke(*ctrl, kana, InvokeKind::method, {"8572427"});
    EXPECT_EQ(broken.status, InvokeStatus::exception);
    EXPECT_NE(broken.error.find("readings are damaged"), std::string::npos) << broken.error;
    // A resolution there, a write of its results and another Initialize still succeed.
    const InvokeResult resolved =
        Invoke(*ctrl, 1, InvokeKind::propertyPut, {Sj("長崎県西海市大島町")});
    EXPECT_EQ(resolved.status, InvokeStatus::ok);
    EXPECT_EQ(Invoke(*ctrl, 3, InvokeKind::propertyPut, {"x"}).status, InvokeStatus::ok);
    ctrl->m_szFullAddress = Sj("長崎県西海市大島町");
    ctrl->OnSzFullAddressChanged();
    EXPECT_TRUE(ctrl->Initialize(d.dir.File("both.idx")));
    // The addresses and the other municipalities' readings still answer.
    EXPECT_EQ(Utf8(ctrl->GetAddress("8572427")), "長崎県西海市大島町");
    EXPECT_EQ(Call(*ctrl, "GetAddressKana", "1000005"), "トウキョウトチヨダクマルノウチ");
}

}  // namespace
