#include <gtest/gtest.h>

#include <filesystem>

#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "resolve/head/FirstUnitFilter.h"
#include "resolve/town/KyotoStreets.h"
#include "support/TestSupport.h"
#include "text/AddressCompare.h"
#include "text/VariantFolds.h"

namespace {

// One municipality per walk case. Prefectures in order of first appearance.
const std::vector<FixtureMunicipality> kDictionary = {
    {"北海道",
     "札幌市中央区",
     {{"", "", "0600000"},
      {"大通西", "１～１９丁目", "0600042"},
      {"大通西", "その他", "0640820"},
      {"北一条西", "１～１９丁目", "0600001"},
      {"旭ケ丘", "", "0640941"}}},
    {"岩手県",
     "和賀郡西和賀町",
     {{"左草１地割～左草６地割", "", "0295611"}, {"湯田", "", "0295502"}}},
    {"岩手県",
     "九戸郡洋野町",
     {{"種市第１地割～第３地割", "八木南町、八木北町", "0287911"},
      {"種市第１５地割～第２１地割", "鹿糠、小路合", "0287912"}}},
    {"東京都",
     "千代田区",
     {{"", "", "1000000"},
      {"丸の内", "", "1000005"},
      {"丸の内", "１丁目", "1006590"},
      {"霞が関", "", "1000013"}}},
    // The plain town first, then the building's records.
    {"東京都",
     "新宿区",
     {{"西新宿", "次のビルを除く", "1600023"},
      {"西新宿新宿ビル", "地階・階層不明", "1636090"},
      {"西新宿新宿ビル", "１階", "1636001"},
      {"西新宿新宿ビル", "２階", "1636002"}}},
    // The building's records first, then the plain town.
    {"東京都",
     "豊島区",
     {{"東池袋サンシャイン６０", "地階・階層不明", "1706090"},
      {"東池袋サンシャイン６０", "１階", "1706001"},
      {"東池袋", "次のビルを除く", "1700013"}}},
    {"東京都", "府中市", {{"宮町", "", "1830023"}}},
    // A note that begins the rest marks a fallback; a town name with a range but no 地割 needs
    // its note to fit as well.
    {"東京都",
     "青梅市",
     {{"日向和田", "山田", "1980046"}, {"梅郷１～６丁目", "", "1980052"}, {"今寺", "", "1980021"}}},
    {"沖縄県", "国頭郡国頭村", {{"山田", "", "9051411"}, {"奥", "", "9051497"}}},
    {"広島県", "府中市", {{"府川町", "", "7260004"}}},
};

InvokeResult Put(CTaveskCtrl& ctrl, int id, const std::string& v) {
    return Invoke(ctrl, id, InvokeKind::propertyPut, {v});
}

class ResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureDictionary(dir.File("PostCode"), kDictionary);
        ctrl->SetHostUi(&ui);
        ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
    }
    // "szAddress1|szAddress2|szPostCode" in UTF-8 after assigning the address.
    std::string Resolve(const std::string& utf8) {
        EXPECT_EQ(Put(*ctrl, 1, Sj(utf8)).status, InvokeStatus::ok);
        EXPECT_EQ(ctrl->m_szFullAddress, "");
        return Utf8(ctrl->m_szAddress1) + "|" + Utf8(ctrl->m_szAddress2) + "|" +
               Utf8(ctrl->m_szPostCode);
    }

    CTempDir dir;
    CScriptedHostUi ui;
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
};

struct ResolveCase {
    const char* address;
    const char* resolved;
};

const ResolveCase kWalkCases[] = {
    // A record whose note decides beats the town's record without a note.
    {"東京都千代田区丸の内１丁目", "東京都千代田区|丸の内１丁目|100-6590"},
    {"東京都千代田区丸の内２丁目", "東京都千代田区|丸の内２丁目|100-0005"},
    {"東京都千代田区霞ヶ関１－２", "東京都千代田区|霞ヶ関１－２|100-0013"},
    // An empty town name is the fallback when nothing fits.
    {"東京都千代田区永田町１", "東京都千代田区|永田町１|100-0000"},
    {"東京都千代田区", "東京都千代田区||100-0000"},
    // Numeric notes, and "その他" for the rest of the town.
    {"北海道札幌市中央区大通西５丁目", "北海道札幌市中央区|大通西５丁目|060-0042"},
    {"北海道札幌市中央区大通西２０丁目", "北海道札幌市中央区|大通西２０丁目|064-0820"},
    {"北海道札幌市中央区旭ヶ丘３", "北海道札幌市中央区|旭ヶ丘３|064-0941"},
    // A town name with 地割 and "～" is a condition; its note is an alternative.
    {"岩手県和賀郡西和賀町左草３地割１２", "岩手県和賀郡西和賀町|左草３地割１２|029-5611"},
    {"岩手県和賀郡西和賀町湯田１０地割", "岩手県和賀郡西和賀町|湯田１０地割|029-5502"},
    {"岩手県九戸郡洋野町種市第２地割５", "岩手県九戸郡洋野町|種市第２地割５|028-7911"},
    {"岩手県九戸郡洋野町種市第１６地割", "岩手県九戸郡洋野町|種市第１６地割|028-7912"},
    {"岩手県九戸郡洋野町鹿糠", "岩手県九戸郡洋野町|鹿糠|028-7912"},
    {"岩手県九戸郡洋野町種市第１０地割", "岩手県九戸郡洋野町||"},
    // Without 地割 the town name and the note must both fit.
    {"東京都青梅市梅郷３丁目", "東京都青梅市||"},
    // A note that begins the rest makes its record the fallback.
    {"東京都青梅市山田２", "東京都青梅市|山田２|198-0046"},
    {"東京都青梅市今寺１", "東京都青梅市|今寺１|198-0021"},
    // A leading 「字」 after the municipality is dropped.
    {"沖縄県国頭郡国頭村字山田１２", "沖縄県国頭郡国頭村|山田１２|905-1411"},
    {"沖縄県国頭郡国頭村字奥", "沖縄県国頭郡国頭村|奥|905-1497"},
};

const ResolveCase kBuildingCases[] = {
    // Plain town first: a floor of the building, the building as a whole, the rest of the town.
    {"東京都新宿区西新宿新宿ビル２階", "東京都新宿区|西新宿新宿ビル２階|163-6002"},
    {"東京都新宿区西新宿新宿ビル", "東京都新宿区|西新宿新宿ビル|163-6090"},
    {"東京都新宿区西新宿新宿ビル９階", "東京都新宿区|西新宿新宿ビル９階|163-6090"},
    {"東京都新宿区西新宿２丁目８－１", "東京都新宿区|西新宿２丁目８－１|160-0023"},
    // Building first.
    {"東京都豊島区東池袋サンシャイン６０１階", "東京都豊島区|東池袋サンシャイン６０１階|170-6001"},
    {"東京都豊島区東池袋サンシャイン６０", "東京都豊島区|東池袋サンシャイン６０|170-6090"},
    {"東京都豊島区東池袋３丁目", "東京都豊島区|東池袋３丁目|170-0013"},
};

const ResolveCase kPrefectureAndMunicipalityCases[] = {
    // Without its prefecture: unique nationwide, or two 府中市 that the town decides between.
    {"千代田区霞が関１丁目", "東京都千代田区|霞が関１丁目|100-0013"},
    {"府中市宮町", "東京都府中市|宮町|183-0023"},
    {"府中市府川町", "広島県府中市|府川町|726-0004"},
    {"府中市", "||"},
    {"府中市本町", "||"},
    {"広島県府中市府川町", "広島県府中市|府川町|726-0004"},
    // A "県" later in the text does not stand for a prefecture.
    {"千代田区県道１", "東京都千代田区|県道１|100-0000"},
    {"どこか", "||"},
    {"", "||"},
    // A prefecture with a municipality the index lacks.
    {"東京都港区六本木", "東京都||"},
    // Half-width input is normalised first; against the town's chome record the first bare
    // number is the chome.
    {"東京都千代田区丸の内1-1", "東京都千代田区|丸の内１－１|100-6590"},
    {"東京都千代田区丸の内2-1", "東京都千代田区|丸の内２－１|100-0005"},
    {"東京都千代田区ﾏﾙﾉｳﾁ", "東京都千代田区|マルノウチ|100-0000"},
};

}  // namespace

TEST_F(ResolveTest, WalkCases) {
    for (const ResolveCase& c : kWalkCases) EXPECT_EQ(Resolve(c.address), c.resolved) << c.address;
}

TEST_F(ResolveTest, BuildingsInBothFileOrders) {
    for (const ResolveCase& c : kBuildingCases) {
        EXPECT_EQ(Resolve(c.address), c.resolved) << c.address;
    }
}

TEST_F(ResolveTest, PrefectureAndMunicipality) {
    for (const ResolveCase& c : kPrefectureAndMunicipalityCases) {
        EXPECT_EQ(Resolve(c.address), c.resolved) << c.address;
    }
}

TEST_F(ResolveTest, ResultsReplacedAndControlMarkedModified) {
    Resolve("東京都千代田区丸の内２丁目");
    // A resolved code builds the barcode from the code and the rest.
    EXPECT_FALSE(ctrl->m_szBarcode.empty());
    EXPECT_EQ(ctrl->m_szBarcode, ctrl->BuildBarcode("100-0005", Sj("丸の内２丁目")));
    ctrl->SetModifiedFlag(false);
    ctrl->m_szBarcode = "stale";
    EXPECT_EQ(Resolve(""), "||");
    EXPECT_EQ(ctrl->m_szBarcode, "");
    EXPECT_TRUE(ctrl->IsModified());
    // A code ending in 00 gets no barcode.
    EXPECT_EQ(Resolve("東京都千代田区永田町"), "東京都千代田区|永田町|100-0000");
    EXPECT_EQ(ctrl->m_szBarcode, "");
}

// The barcode reads the text after the town name as the resolution matched it (a numeral of the
// town's own name stays out), and the whole rest when no town name was matched; szAddress2 is the
// whole rest either way.
TEST_F(ResolveTest, BarcodeReadsTheTextAfterTheTownName) {
    const struct {
        const char* address;
        const char* address2;
        const char* after;
    } cases[] = {
        {"北海道札幌市中央区北１条西３丁目４", "北１条西３丁目４", "３丁目４"},
        {"北海道札幌市中央区北一条西３丁目４", "北一条西３丁目４", "３丁目４"},
        {"北海道札幌市中央区大通西５丁目１１", "大通西５丁目１１", "５丁目１１"},
        {"東京都千代田区霞ヶ関１－２", "霞ヶ関１－２", "１－２"},
        {"東京都千代田区　霞が関　１－２", "霞が関　１－２", "１－２"},
        {"沖縄県国頭郡国頭村字山田１２", "山田１２", "１２"},
        // The 地割 of a range share one code: the number written stays in.
        {"岩手県和賀郡西和賀町左草３地割１２", "左草３地割１２", "３地割１２"},
        {"岩手県九戸郡洋野町種市第２地割５", "種市第２地割５", "第２地割５"},
        // A building written first is part of the town name; written after the house numbers,
        // the numbers before it are read.
        {"東京都豊島区東池袋サンシャイン６０１階", "東池袋サンシャイン６０１階", "１階"},
        {"東京都新宿区西新宿２丁目８－１新宿ビル２階", "西新宿２丁目８－１新宿ビル２階",
         "２丁目８－１新宿ビル２階"},
        // No town name matched: the whole rest.
        {"東京都千代田区永田町１", "永田町１", "永田町１"},
        {"東京都青梅市山田２", "山田２", "山田２"},
    };
    for (const auto& c : cases) {
        Resolve(c.address);
        EXPECT_EQ(Utf8(ctrl->m_szAddress2), c.address2) << c.address;
        EXPECT_EQ(Utf8(ctrl->BarcodeAddressText()), c.after) << c.address;
        if (!ctrl->m_szBarcode.empty()) {
            EXPECT_EQ(ctrl->m_szBarcode, ctrl->BuildBarcode(ctrl->m_szPostCode, Sj(c.after)))
                << c.address;
        }
    }
    EXPECT_EQ(Resolve("北海道札幌市中央区北１条西３－４"),
              "北海道札幌市中央区|北１条西３－４|060-0001");
    EXPECT_EQ(ctrl->m_szBarcode, "06000013-4dddddddddd7");
    EXPECT_NE(ctrl->ExplainAddress(Sj("北海道札幌市中央区北１条西３－４"))
                  .find(Sj("after the town name: ３－４\n")),
              std::string::npos);
    // A failed resolution leaves no town name behind; nor does a host's shorter szAddress2.
    Resolve("どこか");
    EXPECT_EQ(ctrl->LastResolution().nTownEnd, 0u);
    Resolve("北海道札幌市中央区北１条西３－４");
    ctrl->m_szAddress2 = Sj("北");
    EXPECT_EQ(ctrl->BarcodeAddressText(), "");
}

TEST(ResolveImplicitDictionary, OpensPostCodeIdxFromTheCurrentFolder) {
    CTempDir dir;
    WriteFixtureDictionary(dir.File("PostCode"), kDictionary);
    const std::filesystem::path before = std::filesystem::current_path();
    CScriptedHostUi ui;
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ctrl->SetHostUi(&ui);

    // No dictionary beside us and the dialog cancelled: nothing changes.
    CTempDir empty;
    std::filesystem::current_path(empty.path());
    ctrl->m_szAddress1 = "keep";
    EXPECT_EQ(Put(*ctrl, 1, Sj("千代田区丸の内")).status, InvokeStatus::ok);
    EXPECT_EQ(ctrl->m_szFullAddress, Sj("千代田区丸の内"));
    EXPECT_EQ(ctrl->m_szAddress1, "keep");
    EXPECT_FALSE(ctrl->IsModified());
    EXPECT_FALSE(ctrl->IsDictionaryOpen());

    std::filesystem::current_path(dir.path());
    EXPECT_EQ(Put(*ctrl, 1, Sj("千代田区丸の内")).status, InvokeStatus::ok);
    std::filesystem::current_path(before);
    EXPECT_TRUE(ctrl->IsDictionaryOpen());
    EXPECT_EQ(ctrl->m_szPostCode, "100-0005");
    EXPECT_EQ(ctrl->m_szFullAddress, "");
    EXPECT_TRUE(ctrl->IsModified());
}

TEST(FirstUnitFilter, OnlyUnitsWithVariantsAgreeWithOthers) {
    // The filter refuses a name when its first unit differs from the text's and not both have
    // variants. Every 2-byte unit without variants must then agree with no unit but itself; checked
    // here against every unit that has variants and against its neighbours.
    std::vector<std::string> variants;
    for (unsigned code = 0x8140; code <= 0xFCFC; ++code) {
        const std::string unit{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        if (HasVariants(unit)) variants.push_back(unit);
    }
    // 7 interchangeable kana and particles, 23 numerals, and the variant characters and forms.
    std::size_t folding = 0;
    for (unsigned code = 0x8140; code <= 0xFCFC; ++code) folding += TakesPartInFold(code) ? 1 : 0;
    EXPECT_GT(folding, 100u);
    EXPECT_EQ(variants.size(), 30u + folding);
    for (unsigned code = 0x8140; code <= 0xFCFC; ++code) {
        const std::string unit{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        if (HasVariants(unit)) continue;
        const std::string next{static_cast<char>((code + 1) >> 8),
                               static_cast<char>((code + 1) & 0xFF)};
        for (const std::string& other : variants) {
            ASSERT_EQ(MatchAddressName(unit, other), 0) << code;
            ASSERT_EQ(MatchAddressName(other, unit), 0) << code;
        }
        ASSERT_EQ(MatchAddressName(unit, next), 0) << code;
    }
    // The filter itself: a different first unit refuses, a variant lets through.
    const std::string texts[] = {Sj("霞ヶ関"), Sj("ヶ丘"), Sj("大字山田"), Sj("１２")};
    const CFirstUnitFilter filter(texts[0]);
    EXPECT_TRUE(filter.MayBegin(Sj("霞が関")));
    EXPECT_FALSE(filter.MayBegin(Sj("丸の内")));
    EXPECT_FALSE(filter.MayBegin(""));
    EXPECT_TRUE(CFirstUnitFilter(texts[1]).MayBegin(Sj("が丘")));
    EXPECT_TRUE(CFirstUnitFilter(texts[2]).MayBegin(Sj("山田")));
    EXPECT_TRUE(CFirstUnitFilter(texts[3]).MayBegin(Sj("十二")));
}

TEST(KyotoStreets, DesignationsAndTheirKeys) {
    EXPECT_TRUE(IsKyotoWard(Sj("京都市中京区")));
    EXPECT_FALSE(IsKyotoWard(Sj("京都市")));
    EXPECT_FALSE(IsKyotoWard(Sj("京田辺市")));
    // The street runs to the end of its directions; 「上京」 is no direction.
    const struct {
        const char* text;
        const char* street;
    } kStreets[] = {
        {"河原町二条下ル一之船入町５３７－５０", "河原町二条下ル"},
        {"寺町通今出川上る西入ル鶴山町", "寺町通今出川上る西入ル"},
        {"上長者町通堀川東入一町目", "上長者町通堀川東入"},
        {"烏丸通蛸薬師南入ル手洗水町", "烏丸通蛸薬師南入ル"},
        {"河原町通二条下がる一之船入町", "河原町通二条下がる"},
        {"柳馬場通二条上ガル六丁目", "柳馬場通二条上ガル六丁目"},
        {"上京区一町目", ""},
        {"一之船入町５３７", ""},
        {"下ル", ""},
    };
    for (const auto& c : kStreets) {
        const std::string text = Sj(c.text);
        EXPECT_EQ(Utf8(text.substr(0, StreetDesignationLength(text))), c.street) << c.text;
    }
    EXPECT_EQ(StreetKey(Sj("河原町二条下ル")), StreetKey(Sj("河原町通二条下る")));
    EXPECT_EQ(StreetKey(Sj("河原町通り二条下る")), StreetKey(Sj("河原町通二条下る")));
    EXPECT_EQ(StreetKey(Sj("堀川東入ル")), StreetKey(Sj("堀川東入")));
    EXPECT_NE(StreetKey(Sj("河原町二条上ル")), StreetKey(Sj("河原町通二条下る")));
    EXPECT_EQ(StreetKey(Sj("河原町二条下がる")), StreetKey(Sj("河原町通二条下る")));
    EXPECT_EQ(StreetKey(Sj("烏丸蛸薬師南入ル")), StreetKey(Sj("烏丸通蛸薬師南入")));
    const std::string note = Sj("河原町通二条下る、木屋町通二条下る、二条通河原町東入");
    EXPECT_TRUE(IsStreetList(note));
    EXPECT_FALSE(IsStreetList(Sj("１～３丁目")));
    EXPECT_FALSE(IsStreetList(Sj("上京")));
    EXPECT_TRUE(IsStreetList(Sj("大和大路通七条下る２丁目")));  // a block count after the direction
    EXPECT_TRUE(NoteListsStreet(note, Sj("木屋町二条下ル")));
    EXPECT_TRUE(NoteListsStreet(note, Sj("二条河原町東入ル")));
    EXPECT_FALSE(NoteListsStreet(note, Sj("二条木屋町東入")));
    EXPECT_FALSE(NoteListsStreet(note, ""));
}

TEST(KyotoStreets, BlockCountsBelongToTheStreet) {
    const std::string text = Sj("上の下立売通御前西入３丁目北町");
    EXPECT_EQ(Utf8(text.substr(0, StreetDesignationLength(text))), "上の下立売通御前西入３丁目");
    const std::string note = Sj("上の下立売通御前西入、上の下立売通御前西入２丁目");
    EXPECT_TRUE(NoteListsStreet(note, Sj("上の下立売御前西入二丁目")));
    EXPECT_FALSE(NoteListsStreet(note, Sj("上の下立売通御前西入３丁目")));
    const std::string twice = Sj("御前通今出川上る２丁目西入ル神明町");
    EXPECT_EQ(Utf8(twice.substr(0, StreetDesignationLength(twice))),
              "御前通今出川上る２丁目西入ル");
    EXPECT_TRUE(CountsBlocks(twice));
    EXPECT_EQ(StreetDirectionsLength(twice), twice.find(Sj("神明町")));
    // A chome after the last direction may be the town's name: the directions end before it.
    const std::string chome = Sj("柳馬場通夷川上る五丁目２３０");
    EXPECT_EQ(Utf8(chome.substr(0, StreetDirectionsLength(chome))), "柳馬場通夷川上る");
    EXPECT_TRUE(CountsBlocks(Sj("柳馬場通夷川上る五丁目")));
    EXPECT_FALSE(CountsBlocks(Sj("柳馬場通夷川上る")));
}
