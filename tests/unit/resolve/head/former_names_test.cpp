// The municipality change list in the builder, the stored section of former names, and what
// resolution makes of a damaged one. Real records and real lines of the change list.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/DictionaryBuilder.h"
#include "control/TaveskCtrl.h"
#include "dictionary/IndexSections.h"
#include "lookup/ImagePrefixTable.h"
#include "platform/Codepage.h"
#include "resolve/head/FormerNames.h"
#include "support/DictionaryFiles.h"
#include "support/KenAllFixtures.h"
#include "support/TestSupport.h"

namespace {

const std::vector<KenAllRow> kRows = {
    {"01610", "0560017", "北海道", "日高郡新ひだか町", "静内御幸町"},
    {"15103", "9518067", "新潟県", "新潟市中央区", "本町通"},
    {"15105", "9560864", "新潟県", "新潟市秋葉区", "新津本町"},
    {"15226", "9497302", "新潟県", "南魚沼市", "浦佐"},
    {"19201", "4093711", "山梨県", "甲府市", "梯町"},
    {"19366", "4092102", "山梨県", "南巨摩郡南部町", "福士"},
    {"19430", "4010336", "山梨県", "南都留郡富士河口湖町", "精進"},
    {"20201", "3810000", "長野県", "長野市", "以下に掲載がない場合"},
    {"21206", "5080501", "岐阜県", "中津川市", "山口"},
    {"23211", "4412522", "愛知県", "豊田市", "武節町"},
    {"23213", "4450000", "愛知県", "西尾市", "以下に掲載がない場合"},
    {"23213", "4440427", "愛知県", "西尾市", "一色町赤羽"},
};

// Lines of the real list: a merger, one into a designated city, a rename, one into another
// prefecture, a division, a rename then a merger, one still in use, and a prefecture the
// fixture lacks.
const char* const kChanges =
    "\"都道府県\",\"変更前\",\"変更後\",\"変更日\"\r\n"
    "\"愛知県\",\"幡豆郡一色町\",\"西尾市\",\"平成23年4月1日\"\r\n"
    "\"新潟県\",\"新津市\",\"新潟市\",\"平成17年3月21日\"\r\n"
    "\"北海道\",\"静内郡静内町\",\"日高郡新ひだか町\",\"平成18年3月31日\"\r\n"
    "\"長野県\",\"木曽郡山口村\",\"岐阜県中津川市\",\"平成17年2月13日\"\r\n"
    "\"山梨県\",\"西八代郡上九一色村（分村：富士ケ嶺・本栖・精進）\",\"南都留郡富士河口湖町\","
    "\"平成18年3月1日\"\r\n"
    "\"山梨県\",\"西八代郡上九一色村（分村：梯・古関）\",\"甲府市\",\"平成18年3月1日\"\r\n"
    "\"愛知県\",\"北設楽郡稲武町\",\"東加茂郡稲武町\",\"平成15年4月1日\"\r\n"
    "\"愛知県\",\"東加茂郡稲武町\",\"豊田市\",\"平成17年4月1日\"\r\n"
    "\"山梨県\",\"南巨摩郡南部町\",\"南巨摩郡南部町（旧富沢町域のみ掲載）\",\"平成15年3月1日\"\r\n"
    "\"福岡県\",\"宗像郡福間町・津屋崎町\",\"福津市\",\"平成17年1月24日\"\r\n";

class FormerNamesBuild : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir.File("KEN_ALL.CSV"), KenAllCsv(kRows));
        WriteBytes(dir.File("changes.csv"), kChanges);
    }
    BuildReport Build(const std::string& changes, const std::string& prefix) {
        BuildOptions options;
        options.m_strSource = dir.File("KEN_ALL.CSV");
        options.m_strChanges = changes;
        options.m_strPrefix = dir.File(prefix);
        BuildReport report;
        BuildDictionary(options, report);
        return report;
    }
    // The index's former names as a fresh control reads them.
    std::vector<CFormerName> StoredNames(const std::string& prefix) {
        CTaveskCtrl ctrl;
        ctrl.SetHostUi(&ui);
        if (!ctrl.Initialize(dir.File(prefix + ".idx"))) return {};
        return CImageFormerNames(*ctrl.Image()).Names();
    }
    struct Answer {
        std::string code, address1, former;
    };
    Answer Resolve(const std::string& prefix, const char* address) {
        CTaveskCtrl ctrl;
        ctrl.SetHostUi(&ui);
        if (!ctrl.Initialize(dir.File(prefix + ".idx"))) return {"(not opened)", "", ""};
        ctrl.m_szFullAddress = Utf8ToCp932(address);
        ctrl.OnSzFullAddressChanged();
        return {ctrl.m_szPostCode, Utf8(ctrl.m_szAddress1), Utf8(ctrl.LastResolution().strFormer)};
    }

    CTempDir dir;
    CScriptedHostUi ui;
};

// Municipality entries in the fixture's index order.
enum {
    kShinhidaka,
    kChuo,
    kAkiha,
    kMinamiuonuma,
    kKofu,
    kNanbu,
    kKawaguchiko,
    kNagano,
    kNakatsugawa,
    kToyota,
    kNishio
};

}  // namespace

TEST_F(FormerNamesBuild, KeepsTheNamesNoLongerInUseWithTheirSuccessors) {
    const BuildReport report = Build(dir.File("changes.csv"), "PostCode");
    ASSERT_EQ(report.m_strError, "");
    EXPECT_EQ(report.m_nChangeRows, 10);
    EXPECT_EQ(report.m_nFormerNames, 7);
    EXPECT_EQ(report.m_nFormerInUse, 1);    // 南部町
    EXPECT_EQ(report.m_nFormerUnknown, 2);  // 福間町 and 津屋崎町: no 福岡県 in the fixture

    const std::vector<CFormerName> names = StoredNames("PostCode");
    std::vector<std::string> written;
    for (const CFormerName& n : names) written.push_back(Utf8(n.strName));
    EXPECT_EQ(written,
              (std::vector<std::string>{"幡豆郡一色町", "新津市", "静内郡静内町", "木曽郡山口村",
                                        "西八代郡上九一色村", "北設楽郡稲武町", "東加茂郡稲武町"}));
    ASSERT_EQ(names.size(), 7u);
    using Successors = std::vector<std::vector<int>>;
    EXPECT_EQ(names[0].aSuccessors, (Successors{{kNishio}}));
    EXPECT_EQ(names[1].aSuccessors, (Successors{{kChuo, kAkiha}}));  // the wards of 新潟市
    EXPECT_EQ(names[2].aSuccessors, (Successors{{kShinhidaka}}));
    EXPECT_EQ(names[3].aSuccessors, (Successors{{kNakatsugawa}}));  // in 岐阜県
    EXPECT_EQ(names[4].aSuccessors, (Successors{{kKawaguchiko}, {kKofu}}));
    EXPECT_EQ(names[5].aSuccessors, (Successors{{kToyota}}));  // through 東加茂郡稲武町
    EXPECT_EQ(names[6].aSuccessors, (Successors{{kToyota}}));
    EXPECT_EQ(names[3].nPrefecture, 3);  // 長野県, the prefecture it was in
}

TEST_F(FormerNamesBuild, TheListInCodePage932UnquotedGivesTheSameIndex) {
    ASSERT_EQ(Build(dir.File("changes.csv"), "utf8").m_strError, "");
    std::string plain = Utf8ToCp932(kChanges);
    std::erase(plain, '"');
    WriteBytes(dir.File("changes-sjis.csv"), plain);
    ASSERT_EQ(Build(dir.File("changes-sjis.csv"), "sjis").m_strError, "");
    EXPECT_EQ(ReadBytes(dir.File("sjis.idx")), ReadBytes(dir.File("utf8.idx")));
}

// Without the list the files are what they always were; with it the index only grows by the
// section after the prefix table, which a reader of the table alone does not mind.
TEST_F(FormerNamesBuild, WithoutTheListNothingChanges) {
    ASSERT_EQ(Build("", "without").m_strError, "");
    ASSERT_EQ(Build(dir.File("changes.csv"), "with").m_strError, "");
    const std::string without = WithoutIdentitySection(ReadBytes(dir.File("without.idx")));
    const std::string with = WithoutIdentitySection(ReadBytes(dir.File("with.idx")));
    EXPECT_EQ(ReadBytes(dir.File("with.dat")), ReadBytes(dir.File("without.dat")));
    ASSERT_GT(with.size(), without.size());
    EXPECT_EQ(with.substr(0, without.size()), without);
    EXPECT_EQ(with.substr(without.size(), 4), "TVFN");
    EXPECT_TRUE(StoredNames("without").empty());

    CTaveskCtrl ctrl;
    ctrl.SetHostUi(&ui);
    ASSERT_TRUE(ctrl.Initialize(dir.File("with.idx")));
    const CImagePrefixTable table(ctrl.Image());
    EXPECT_TRUE(table.IsStored());
    EXPECT_EQ(Utf8(std::string(table.Entry(444))), "愛知県西尾市");
    EXPECT_EQ(ctrl.GetAddress("4440427"), Utf8ToCp932("愛知県西尾市一色町赤羽"));
    EXPECT_EQ(Resolve("without", "愛知県幡豆郡一色町赤羽").code, "");
}

TEST_F(FormerNamesBuild, ABrokenListIsAnErrorAndNothingIsWritten) {
    WriteBytes(dir.File("broken.csv"), std::string(kChanges) + "\"愛知県\",\"幡豆郡吉良町\"\r\n");
    const BuildReport report = Build(dir.File("broken.csv"), "broken");
    EXPECT_NE(report.m_strError.find("broken.csv: line 12"), std::string::npos)
        << report.m_strError;
    EXPECT_FALSE(std::filesystem::exists(dir.File("broken.idx")));
    EXPECT_NE(Build(dir.File("missing.csv"), "missing").m_strError, "");
    WriteBytes(dir.File("empty.csv"), "");
    EXPECT_NE(Build(dir.File("empty.csv"), "empty").m_strError.find("holds no changes"),
              std::string::npos);
}

TEST_F(FormerNamesBuild, AddressesWithFormerNamesResolveInTheFixture) {
    ASSERT_EQ(Build(dir.File("changes.csv"), "PostCode").m_strError, "");
    const struct {
        const char* written;
        const char* code;
        const char* address1;
        const char* former;
    } cases[] = {
        {"愛知県幡豆郡一色町赤羽１２－３", "444-0427", "愛知県西尾市", "幡豆郡一色町"},
        {"新潟県新津市本町１", "956-0864", "新潟県新潟市秋葉区", "新津市"},
        {"北海道静内郡静内町御幸町", "056-0017", "北海道日高郡新ひだか町", "静内郡静内町"},
        {"長野県木曽郡山口村山口", "508-0501", "岐阜県中津川市", "木曽郡山口村"},
        {"稲武町武節町", "441-2522", "愛知県豊田市", "北設楽郡稲武町"},
        {"山梨県西八代郡上九一色村精進", "", "山梨県", "西八代郡上九一色村"},
        {"山梨県南巨摩郡南部町福士", "409-2102", "山梨県南巨摩郡南部町", ""},
        {"愛知県西尾市一色町赤羽", "444-0427", "愛知県西尾市", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const Answer answer = Resolve("PostCode", c.written);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.address1, c.address1);
        EXPECT_EQ(answer.former, c.former);
    }
}

// A damaged section is no section: every byte changed and every cut is refused, and the
// dictionary then answers for current names as before and for former names not at all.
TEST_F(FormerNamesBuild, ADamagedSectionIsIgnored) {
    ASSERT_EQ(Build("", "without").m_strError, "");
    ASSERT_EQ(Build(dir.File("changes.csv"), "with").m_strError, "");
    const std::size_t at = WithoutIdentitySection(ReadBytes(dir.File("without.idx"))).size();
    const std::string idx = ReadBytes(dir.File("with.idx"));
    CTaveskCtrl ctrl;
    ctrl.SetHostUi(&ui);
    ASSERT_TRUE(ctrl.Initialize(dir.File("with.idx")));
    const CHeader& header = ctrl.Header();
    const std::string section = WithoutIdentitySection(idx).substr(at);
    std::vector<CFormerName> names;
    ASSERT_TRUE(DecodeFormerNames(section, header, names));
    for (std::size_t i = 0; i < section.size(); ++i) {
        std::string damaged = section;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x40);
        EXPECT_FALSE(DecodeFormerNames(damaged, header, names)) << "byte " << i;
        EXPECT_FALSE(DecodeFormerNames(section.substr(0, i), header, names)) << "cut at " << i;
    }
    EXPECT_FALSE(DecodeFormerNames(section + "x", header, names));

    // Sound checksums over bodies that break the form.
    const auto encoded = [&](CFormerName name) { return EncodeFormerNames(header, {name}); };
    EXPECT_FALSE(DecodeFormerNames(encoded({0, "", {{0}}}), header, names));
    EXPECT_FALSE(DecodeFormerNames(encoded({47, "x", {{0}}}), header, names));
    EXPECT_FALSE(DecodeFormerNames(encoded({0, "x", {}}), header, names));
    EXPECT_FALSE(DecodeFormerNames(encoded({0, "x", {{}}}), header, names));
    EXPECT_FALSE(DecodeFormerNames(encoded({0, "x", {{kNishio + 1}}}), header, names));
    EXPECT_TRUE(DecodeFormerNames(encoded({0, "x", {{kNishio}}}), header, names));

    // The file itself (the section last, as before build identities): a body byte changed, the
    // section cut short, its length past the end.
    const std::string last = WithoutIdentitySection(idx);
    std::string flipped = last;
    flipped[last.size() - 3] ^= 0x01;
    std::string longer = last;
    longer[at + 10] = '\x7F';
    for (const std::string& damaged : {flipped, last.substr(0, last.size() - 5), longer}) {
        WriteBytes(dir.File("damaged.idx"), damaged);
        std::filesystem::copy_file(dir.File("with.dat"), dir.File("damaged.dat"),
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(StoredNames("damaged").empty());
        EXPECT_EQ(Resolve("damaged", "愛知県幡豆郡一色町赤羽").code, "");
        EXPECT_EQ(Resolve("damaged", "愛知県西尾市一色町赤羽").code, "444-0427");
    }
}
