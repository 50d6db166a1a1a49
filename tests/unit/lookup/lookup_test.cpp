/*
 * Pins how the control turns postal codes into addresses and lists the names one level below an
 * address, using a small dictionary written afresh for each fixture test. SetUp attaches the
 * scripted host and opens the index; the tests then call the lookups directly or through Invoke by
 * dispatch id. Results are compared as UTF-8, while the control works in code page 932 bytes.
 * Several tests swap in another dictionary, an index without its data file or a data file cut in
 * half, to fix what may survive the change.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "lookup/AddressLookup.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

namespace {

// The order of rows is part of the expectations, as the first match answers and lists follow first
// occurrence. Code 1000099 stands in two municipalities, while 0600807 and 4360100 put 札幌市北区 and
// 菊川市 into entries 60 and 436 beside another municipality.
const std::vector<FixtureMunicipality> kFixture = {
    {"北海道", "札幌市中央区", {{"大通西", "１～１９丁目", "0600042"}, {"", "", "0600000"}}},
    {"北海道", "札幌市北区", {{"", "", "0010000"}, {"北七条西", "", "0600807"}}},
    {"東京都",
     "千代田区",
     {{"", "", "1000000"},
      {"丸の内", "", "1000005"},
      {"大手町", "", "1000005"},  // the same code again: the first record wins
      {"千代田", "", "1000001"},
      {"丸の内", "ＪＰタワー", "1000006"},
      {"永田町", "", "1000014"},
      {"皇居外苑", "", "1000099"}}},
    {"東京都", "大島町", {{"", "", "1000100"}, {"元町", "", "1000101"}, {"差木地", "", "1000099"}}},
    {"静岡県", "掛川市", {{"", "", "4360000"}, {"掛川", "", "4360001"}}},
    {"静岡県", "菊川市", {{"", "", "4390000"}, {"加茂", "", "4360100"}}},
    {"秋田県", "鹿角郡小坂町", {{"", "", "0170200"}, {"", "", "0170201"}}},
};

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctrl->SetHostUi(&ui);
        WriteFixtureDictionary(dir.File("PostCode"), kFixture);
        // The writer takes a path without extension and leaves PostCode.idx and PostCode.dat;
        // Initialize is given the index. A fatal assertion in SetUp keeps the test body from
        // running without a dictionary.
        ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
    }
    // The code goes in unconverted, so a caller with characters beyond ASCII must wrap it in Sj
    // itself; Choice converts for its caller.
    std::string Address(const std::string& code) { return Utf8(ctrl->GetAddress(code)); }
    std::string Choice(const char* utf8) { return Utf8(ctrl->AddressChoice(Sj(utf8))); }

    CTempDir dir;
    // Declared before ctrl, so it is destroyed after it: the control is handed this object's
    // address in SetUp.
    CScriptedHostUi ui;
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
};

// The first message answers a code of the wrong form, the second a well-formed one without a
// record. Form is a matter of length here: "abcdefg" has seven characters and so gets the second.
const char* const kBadCode = "ERROR:郵便番号の指定が間違っています";
const char* const kNotFound = "ERROR:該当の住所が見つかりません";

// One hyphen may stand anywhere: "1000-005" without it is 1000005, whose first three digits select
// entry 100, and that entry's municipalities are searched in order. "100-00-05" keeps a hyphen and
// eight characters after losing one, so it is refused before any search.
TEST_F(LookupTest, GetAddressAnswersCodesAndMessages) {
    const struct {
        std::string code;
        const char* expected;  // UTF-8
    } cases[] = {
        {"1000005", "東京都千代田区丸の内"},
        {"100-0005", "東京都千代田区丸の内"},
        {"1000-005", "東京都千代田区丸の内"},
        {"-1000005", "東京都千代田区丸の内"},
        {"1000006", "東京都千代田区丸の内（ＪＰタワー）"},
        {"0600042", "北海道札幌市中央区大通西（１～１９丁目）"},
        {"1000000", "東京都千代田区"},
        {"1000101", "東京都大島町元町"},
        // Listed in two municipalities of entry 100: the one listed first answers.
        {"1000099", "東京都千代田区皇居外苑"},
        // Entry 436 names 掛川市, whose 掛 has 0x7C as its trail byte, before 菊川市.
        {"4360001", "静岡県掛川市掛川"},
        {"4360100", "静岡県菊川市加茂"},
        {"100-00-05", kBadCode},
        {"100000", kBadCode},
        {"10000055", kBadCode},
        {"", kBadCode},
        {"0001234", kNotFound},
        {"1009999", kNotFound},
        {"9999999", kNotFound},
        {"--123456", kNotFound},  // "-123456" reads as -12: no entry
        {"abcdefg", kNotFound},   // reads as 0
        {" 100005", kBadCode},    // the space around a typed code is dropped: six digits
    };
    for (const auto& c : cases) EXPECT_EQ(Address(c.code), c.expected) << c.code;
}

// The key is the first three digits read as a number, so 0600042 falls under 60 and 0010000 under
// 1. A municipality appears under every entry its codes touch: 札幌市北区 is in both.
TEST_F(LookupTest, PrefixTableFollowsTheIndex) {
    EXPECT_EQ(Utf8(ctrl->PrefixTable(*ctrl, 100)), "東京都千代田区|東京都大島町");
    EXPECT_EQ(Utf8(ctrl->PrefixTable(*ctrl, 436)), "静岡県掛川市|静岡県菊川市");
    EXPECT_EQ(Utf8(ctrl->PrefixTable(*ctrl, 60)), "北海道札幌市中央区|北海道札幌市北区");
    EXPECT_EQ(Utf8(ctrl->PrefixTable(*ctrl, 1)), "北海道札幌市北区");
    // No fixture code begins with 000, and -1 and 1000 lie outside what three digits can spell;
    // all three give an empty string rather than an error.
    EXPECT_EQ(ctrl->PrefixTable(*ctrl, 0), "");
    EXPECT_EQ(ctrl->PrefixTable(*ctrl, -1), "");
    EXPECT_EQ(ctrl->PrefixTable(*ctrl, 1000), "");
    EXPECT_FALSE(ctrl->PrefixTableWasStored());  // a plain dictionary: derived from the data
}

TEST_F(LookupTest, AddressChoiceGoesOneLevelDown) {
    // The address must name a whole level from the prefecture down; a part of a name or a missing
    // prefecture gives "". 千代田区 has seven records, one without a town and two for 丸の内, which
    // leaves five names.
    const struct {
        const char* address;   // UTF-8
        const char* expected;  // UTF-8
    } cases[] = {
        {"東京都", "千代田区,大島町"},
        {"北海道", "札幌市中央区,札幌市北区"},
        // Distinct town names in order of first occurrence; empty names left out.
        {"東京都千代田区", "丸の内,大手町,千代田,永田町,皇居外苑"},
        {"静岡県掛川市", "掛川"},
        {"東京都千代田区丸の内", ""},
        {"千代田区", ""},
        {"東京都千代田", ""},
        {"東京都港区", ""},
        {"大阪府", ""},
        {"秋田県鹿角郡小坂町", ""},  // every record has an empty town name
        {"東京都大島町", "元町,差木地"},
        {"東京都大島町元町", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Choice(c.address), c.expected) << c.address;
}

TEST(AddressChoice, EmptyAddressGivesThePrefectureListWithoutADictionary) {
    // Initialize is not called, so the list cannot come from a dictionary. Its order is fixed too,
    // and differs from the fixture's, which begins with 北海道.
    auto ctrl = std::make_unique<CTaveskCtrl>();
    const std::string list = Utf8(ctrl->AddressChoice(""));
    EXPECT_EQ(list,
              "東京都,神奈川県,千葉県,埼玉県,茨城県,栃木県,群馬県,山梨県,静岡県,長野県,福島県,"
              "新潟県,秋田県,宮城県,岩手県,山形県,青森県,北海道,富山県,石川県,福井県,岐阜県,"
              "愛知県,三重県,滋賀県,京都府,奈良県,和歌山県,大阪府,兵庫県,香川県,徳島県,高知県,"
              "愛媛県,岡山県,鳥取県,島根県,広島県,山口県,福岡県,大分県,長崎県,佐賀県,熊本県,"
              "宮崎県,鹿児島県,沖縄県");
    EXPECT_EQ(ctrl->AddressChoice(Sj("東京都")), "");
    EXPECT_EQ(Utf8(ctrl->GetAddress("1000005")), kNotFound);
}

TEST_F(LookupTest, IndexWithoutDataFileAnswersAsIfNoRecords) {
    // Copying the index under a new name leaves it without a matching .dat beside it.
    std::filesystem::copy_file(dir.File("PostCode.idx"), dir.File("Alone.idx"));
    EXPECT_FALSE(ctrl->Initialize(dir.File("Alone.idx")));  // the data-file dialog is cancelled
    EXPECT_FALSE(ctrl->IsDictionaryOpen());
    EXPECT_EQ(Address("1000005"), kNotFound);
    EXPECT_EQ(Choice("東京都千代田区"), "");
    EXPECT_EQ(Choice("東京都"), "千代田区,大島町");  // the index alone answers this level
}

TEST_F(LookupTest, NewDictionaryReplacesTheDerivedTable) {
    // Looking up a code first puts the old dictionary's table to use, so the last check would
    // notice entry 100 surviving the switch.
    EXPECT_EQ(Address("1000005"), "東京都千代田区丸の内");
    WriteFixtureDictionary(dir.File("Other"),
                           {{"大阪府", "大阪市北区", {{"梅田", "", "5300001"}}}});
    ASSERT_TRUE(ctrl->Initialize(dir.File("Other.idx")));
    EXPECT_EQ(Address("5300001"), "大阪府大阪市北区梅田");
    EXPECT_EQ(Address("1000005"), kNotFound);
}

TEST_F(LookupTest, DataFileErrorsEndTheCallAndInvokeReportsThem) {
    // Cut the data file inside 千代田区's run and open it again.
    const std::string dat = ReadBytes(dir.File("PostCode.dat"));
    WriteBytes(dir.File("Cut.dat"), dat.substr(0, dat.size() / 2));
    std::filesystem::copy_file(dir.File("PostCode.idx"), dir.File("Cut.idx"));
    ASSERT_TRUE(ctrl->Initialize(dir.File("Cut.idx")));
    // Initialize accepts the shortened file; the damage shows when a lookup reads the records. A
    // direct call lets the exception through, while Invoke turns it into a status and an error
    // text.
    EXPECT_THROW(ctrl->GetAddress("1000005"), CFileException);
    const InvokeResult r = Invoke(*ctrl, 8, InvokeKind::method, {"1000005"});
    EXPECT_EQ(r.status, InvokeStatus::exception);
    EXPECT_FALSE(r.error.empty());
    // The control stays usable: a sound dictionary answers again.
    ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
    EXPECT_EQ(Address("1000005"), "東京都千代田区丸の内");
}

// A resolution that a read error ends leaves no result of the one before it.
TEST_F(LookupTest, AReadErrorLeavesNoEarlierResolution) {
    // This put resolves the address and fills the result members. Without a non-empty code here,
    // the empty values checked at the end would prove nothing.
    Invoke(*ctrl, 1, InvokeKind::propertyPut, {Sj("東京都千代田区丸の内")});
    ASSERT_EQ(ctrl->m_szPostCode, "100-0005");
    const std::string dat = ReadBytes(dir.File("PostCode.dat"));
    WriteBytes(dir.File("Cut.dat"), dat.substr(0, dat.size() / 2));
    std::filesystem::copy_file(dir.File("PostCode.idx"), dir.File("Cut.idx"));
    ASSERT_TRUE(ctrl->Initialize(dir.File("Cut.idx")));
    const InvokeResult r = Invoke(*ctrl, 1, InvokeKind::propertyPut, {Sj("東京都千代田区丸の内")});
    EXPECT_EQ(r.status, InvokeStatus::exception);
    EXPECT_EQ(ctrl->m_szPostCode, "");
    EXPECT_EQ(ctrl->m_szAddress2, "");
}

TEST_F(LookupTest, DispatchReachesBothLookups) {
    InvokeResult r = Invoke(*ctrl, 8, InvokeKind::method, {"100-0005"});
    ASSERT_EQ(r.status, InvokeStatus::ok);
    EXPECT_EQ(Utf8(r.value.str), "東京都千代田区丸の内");
    r = Invoke(*ctrl, 7, InvokeKind::method, {Sj("北海道")});
    ASSERT_EQ(r.status, InvokeStatus::ok);
    EXPECT_EQ(Utf8(r.value.str), "札幌市中央区,札幌市北区");
    // Lookups are queries and must not mark the control as changed.
    EXPECT_FALSE(ctrl->IsModified());
}

}  // namespace

namespace {

// Codes as people type them answer the code's address; anything else is still an error, and
// never another code's address.
TEST_F(LookupTest, CodesAsPeopleTypeThemAnswerAndNothingElseDoes) {
    const std::string address = "東京都千代田区丸の内";
    for (const char* typed :
         {"１００－０００５", "１０００００５", "〒100-0005", "〒 1000005", "〒１００ー０００５",
          " 1000005", "1000005　", "\t100-0005 ", "100ー0005", "100‐0005", "100―0005", "100−0005",
          "100ｰ0005", "　〒　１００－０００５　", "100 0005", "100　0005", "１００　０００５",
          "〒100  0005"}) {
        EXPECT_EQ(Address(Sj(typed)), address) << typed;
    }
    // A space counts as the separator only after the third digit and not beside a dash, so "10
    // 00005" and "100 - 0005" fail. The postal mark may stand once, in front. Either error message
    // will do here.
    for (const char* typed :
         {"10 00005", "100 - 0005", "〒〒1000005", "100--0005", "100－0005－", "１００＿０００５",
          "1000005〒", "〒", "　", "100～0005", "１００－０００５０"}) {
        EXPECT_TRUE(Address(Sj(typed)).starts_with("ERROR:")) << typed;
    }
}

}  // namespace
