// The large-office and PO-box codes: the builder reads Japan Post's second file beside KEN_ALL,
// GetAddress answers its codes, a dictionary without it is what it always was, and bad rows or
// damaged office records are errors, never crashes or other answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/DictionaryBuilder.h"
#include "control/TaveskCtrl.h"
#include "dictionary/BuildIdentity.h"
#include "dictionary/OfficeSection.h"
#include "platform/Errors.h"
#include "support/DictionaryFiles.h"
#include "support/KenAllFixtures.h"
#include "support/TestSupport.h"

namespace {

// Real records of the 2026-05-29 editions.
const std::vector<KenAllRow> kAreas = {
    {"01101", "0600000", "北海道", "札幌市中央区", "以下に掲載がない場合"},
    {"01101", "0600001", "北海道", "札幌市中央区", "北一条西（１～１９丁目）"},
    {"01101", "0600002", "北海道", "札幌市中央区", "北二条西（１～１９丁目）"},
    {"13101", "1000004", "東京都", "千代田区", "大手町（次のビルを除く）"},
    {"13101", "1000005", "東京都", "千代田区", "丸の内（次のビルを除く）"},
};

// Seven rows under five different codes, with 0608797 shared by three of them, so a count of rows
// and a count of codes differ. The last value of a row is its kind, 1 for the single PO box. Each
// municipality code and name agrees with kAreas, and no office code occurs there, because the
// builder refuses both faults. The order matters too: the tests read the offices of 0608797 by
// position, and the refusal test changes copies of rows 0 and 1.
const std::vector<OfficeRow> kOffices = {
    // A town that KEN_ALL also has (北一条西).
    {"01101", "(ｶﾌﾞ) ﾆﾎﾝｹｲｻﾞｲｼﾝﾌﾞﾝｼﾔ ｻﾂﾎﾟﾛｼｼﾔ", "株式会社　日本経済新聞社　札幌支社", "北海道",
     "札幌市中央区", "北一条西", "６丁目１－２アーバンネット札幌ビル２Ｆ", "0608621", 0},
    // A PO box, the box in brackets.
    {"01101", "ｴﾇｴｲﾁｹｲｻﾂﾎﾟﾛｷﾖﾃﾝﾎｳｿｳｷﾖｸ", "ＮＨＫ札幌拠点放送局", "北海道", "札幌市中央区",
     "北一条西", "９丁目１－５（札幌中央郵便局私書箱第２９号）", "0608703", 1},
    // One code, several offices: the first in the file answers.
    {"01101", "ｶﾌﾞｼｷｶｲｼﾔ ﾕｳﾁﾖｷﾞﾝｺｳ ｻﾂﾎﾟﾛｼﾃﾝ", "株式会社　ゆうちょ銀行　札幌支店", "北海道",
     "札幌市中央区", "北二条西", "４丁目３番地", "0608797", 0},
    {"01101", "ｶﾌﾞｼｷｶﾞｲｼﾔ ｶﾝﾎﾟｾｲﾒｲ ｻﾂﾎﾟﾛｼﾃﾝ", "株式会社　かんぽ生命　札幌支店", "北海道",
     "札幌市中央区", "北二条西", "４丁目３番地", "0608797", 0},
    {"01101", "ｶﾌﾞｼｷｶﾞｲｼﾔ ﾕｳﾁﾖｷﾞﾝｺｳ ﾄﾞｳｵｳﾁｲｷｾﾝﾀ-", "株式会社　ゆうちょ銀行　道央地域センター",
     "北海道", "札幌市中央区", "北二条西", "４丁目３日本郵政グループ札幌ビル７Ｆ", "0608797", 0},
    {"13101", "ﾄｳｷﾖｳﾁﾕｳｵｳﾕｳﾋﾞﾝｷﾖｸ", "東京中央郵便局", "東京都", "千代田区", "丸の内",
     "２丁目７－２", "1008994", 0},
    {"13101", "ﾆﾂﾎﾟﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ", "日本郵便　株式会社", "東京都", "千代田区", "大手町",
     "２－３－１", "1008792", 0},
};

BuildReport Build(const std::string& first, const std::string& second, const std::string& prefix) {
    BuildOptions options;
    options.m_strSource = first;
    options.m_strSecondSource = second;
    options.m_strPrefix = prefix;
    BuildReport report;
    BuildDictionary(options, report);
    return report;
}

// Gives each test a directory of its own with valid sources: the areas as a plain CSV and the
// offices in a zip archive. The directory is declared first because the constructor body writes
// into it, and the dictionaries of the test go there as well.
struct Sources {
    CTempDir dir;
    Sources() {
        WriteBytes(dir.File("KEN_ALL.CSV"), KenAllCsv(kAreas));
        WriteZip(dir.File("jigyosyo.zip"), "JIGYOSYO.CSV", OfficeCsv(kOffices));
    }
};

// Returns null when the control refuses the dictionary, so one helper serves both the tests that
// need it open and the one that expects a refusal. The prefix is passed without an extension, as
// it is to Build.
std::unique_ptr<CTaveskCtrl> Open(const std::string& prefix) {
    auto ctrl = std::make_unique<CTaveskCtrl>();
    if (!ctrl->Initialize(prefix + ".idx")) return nullptr;
    return ctrl;
}

TEST(BuilderOffices, ReadsBothFilesInEitherOrderAndEveryForm) {
    Sources s;
    WriteZip(s.dir.File("ken_all.zip"), "KEN_ALL.CSV", KenAllCsv(kAreas));
    WriteBytes(s.dir.File("utf.csv"), OfficeUtf8Csv(kOffices));
    // This build is the reference that the two builds in the loop must match.
    const BuildReport report =
        Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("jigyosyo.zip"), s.dir.File("a"));
    ASSERT_EQ(report.m_strError, "");
    // Rows are counted, not codes: the three offices of 0608797 count as three, and the PO box is
    // among the seven.
    EXPECT_EQ(report.m_nOffices, 7);
    EXPECT_EQ(report.m_nPoBoxes, 1);
    // The report says which path turned out to be which kind, and this must not depend on the
    // order in which they were given.
    EXPECT_EQ(report.m_strOfficeSource, s.dir.File("jigyosyo.zip"));
    EXPECT_EQ(report.m_strAreaSource, s.dir.File("KEN_ALL.CSV"));
    // Alike but for the names of the sources in the edition section at the end.
    const auto withoutEdition = [](const std::string& idx) {
        // Cuts at the last TVED tag, which also drops the identity section behind it. Without such
        // a tag rfind gives npos and the whole text stays.
        return idx.substr(0, idx.rfind("TVED"));
    };
    const std::string idx = withoutEdition(ReadBytes(s.dir.File("a.idx")));
    const std::string dat = ReadBytes(s.dir.File("a.dat"));
    // The first pair swaps the two arguments; the second changes the form of both files, areas
    // from a zip and offices from UTF-8.
    for (auto [first, second] :
         {std::pair{"jigyosyo.zip", "KEN_ALL.CSV"}, std::pair{"ken_all.zip", "utf.csv"}}) {
        SCOPED_TRACE(first);
        ASSERT_EQ(Build(s.dir.File(first), s.dir.File(second), s.dir.File("b")).m_strError, "");
        EXPECT_EQ(withoutEdition(ReadBytes(s.dir.File("b.idx"))), idx);
        // The data file is compared whole, trailer included, so nothing in it may depend on the
        // order, names or packing of the sources.
        EXPECT_EQ(ReadBytes(s.dir.File("b.dat")), dat);
    }
}

TEST(BuilderOffices, GetAddressAnswersOfficeCodesAndAddressChoiceListsNoOffice) {
    Sources s;
    ASSERT_EQ(
        Build(s.dir.File("jigyosyo.zip"), s.dir.File("KEN_ALL.CSV"), s.dir.File("d")).m_strError,
        "");
    auto ctrl = Open(s.dir.File("d"));
    ASSERT_TRUE(ctrl);
    // Codes are given both with and without the hyphen. 0608622 lies one above a real office code
    // and is in neither file, so it must give the not-found text and not its neighbour's address.
    const struct {
        const char* code;
        const char* address;
    } cases[] = {
        {"0608621", "北海道札幌市中央区北一条西６丁目１－２アーバンネット札幌ビル２Ｆ"},
        {"060-8703", "北海道札幌市中央区北一条西９丁目１－５（札幌中央郵便局私書箱第２９号）"},
        {"0608797", "北海道札幌市中央区北二条西４丁目３番地"},
        {"1008994", "東京都千代田区丸の内２丁目７－２"},
        {"100-8792", "東京都千代田区大手町２－３－１"},
        // Area codes answer as before.
        {"0600001", "北海道札幌市中央区北一条西（１～１９丁目）"},
        {"1000005", "東京都千代田区丸の内（次のビルを除く）"},
        {"0600000", "北海道札幌市中央区"},
        {"0608622", "ERROR:該当の住所が見つかりません"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(ctrl->GetAddress(c.code)), c.address) << c.code;
    }
    // GetAddress can give only one address for 0608797, while FindOffices lists all its offices in
    // file order. The first two share one address, so it is the name at index 0 that shows the
    // order was kept.
    const std::vector<COfficeAddress> shared = FindOffices(*ctrl, "0608797");
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_EQ(Utf8(shared[0].m_pOffice->m_strName), "株式会社　ゆうちょ銀行　札幌支店");
    EXPECT_EQ(Utf8(shared[2].m_pOffice->m_strRest), "４丁目３日本郵政グループ札幌ビル７Ｆ");
    EXPECT_EQ(Utf8(shared[1].m_pOffice->m_strKana), "ｶﾌﾞｼｷｶﾞｲｼﾔ ｶﾝﾎﾟｾｲﾒｲ ｻﾂﾎﾟﾛｼﾃﾝ");
    // at(0) throws on an empty list, so a code that is not found fails the test instead of reading
    // past the end.
    EXPECT_EQ(FindOffices(*ctrl, "0608703").at(0).m_pOffice->m_kind, EOfficeKind::poBox);
    EXPECT_TRUE(FindOffices(*ctrl, "0600001").empty());
    // 北一条西 and 北二条西 occur in both files but are listed once, without their bracketed notes. An
    // office's town must neither double an entry nor add one.
    EXPECT_EQ(Utf8(ctrl->AddressChoice(Sj("北海道札幌市中央区"))), "北一条西,北二条西");
    EXPECT_EQ(Utf8(ctrl->AddressChoice(Sj("東京都千代田区"))), "大手町,丸の内");
    // The barcode of an individual code has no address part; an area code's reads the rest.
    EXPECT_EQ(ctrl->BarcodeOfCode("100-8792", Sj("２－３－１")), "1008792ddddddddddddd0");
    // The postal mark, full-width digits and full-width hyphen are all accepted in the code. Its
    // digits add up to 24, and 24 + 182 = 206 needs 3 to reach 209.
    EXPECT_EQ(ctrl->BarcodeOfCode(Sj("〒０６０－８７０３"), Sj("９丁目１－５（私書箱第２９号）")),
              "0608703ddddddddddddd3");
    // 丁目 turns into a hyphen, giving 2-7-2, and eight d fill the rest. The sum is 6 + 31 + 112 =
    // 149, and 3 brings it to 152 = 8 * 19.
    EXPECT_EQ(ctrl->BarcodeOfCode("1000005", Sj("２丁目７－２")), "10000052-7-2dddddddd3");
    EXPECT_EQ(ctrl->BarcodeOfCode("0600000", ""), "");  // a whole municipality
}

TEST(BuilderOffices, TheDictionaryRecordsItsSourcesAndEditions) {
    Sources s;
    const BuildReport report =
        Build(s.dir.File("jigyosyo.zip"), s.dir.File("KEN_ALL.CSV"), s.dir.File("d"));
    ASSERT_EQ(report.m_strError, "");
    ASSERT_EQ(report.m_strAreaEdition.size(), 10u);
    auto ctrl = Open(s.dir.File("d"));
    ASSERT_TRUE(ctrl);
    // The editions are taken from the report because that of a plain CSV follows its modification
    // time. A zip source is recorded as archive/member and neither name keeps its directory. The
    // last numbers are the rows of kAreas and kOffices.
    const std::vector<CSourceEdition> expected = {
        {CSourceEdition::areas, report.m_strAreaEdition, "KEN_ALL.CSV", 5},
        {CSourceEdition::offices, report.m_strOfficeEdition, "jigyosyo.zip/JIGYOSYO.CSV", 7}};
    EXPECT_EQ(ctrl->Editions(), expected);
    ASSERT_EQ(Build(s.dir.File("KEN_ALL.CSV"), "", s.dir.File("alone")).m_strError, "");
    // A dictionary built from the area file alone holds no edition at all, not even that of its
    // areas.
    EXPECT_TRUE(Open(s.dir.File("alone"))->Editions().empty());
}

TEST(BuilderOffices, WithoutOfficesTheFilesAreUnchangedAndOldReadersIgnoreThem) {
    Sources s;
    ASSERT_EQ(Build(s.dir.File("KEN_ALL.CSV"), "", s.dir.File("alone")).m_strError, "");
    ASSERT_EQ(
        Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("jigyosyo.zip"), s.dir.File("both")).m_strError,
        "");
    // Both end with their build identity; before it, the offices add three sections at the
    // index's end (offices, readings, editions) and two blocks at the data file's end.
    const std::string aloneIdx = WithoutIdentitySection(ReadBytes(s.dir.File("alone.idx")));
    const std::string aloneDat = WithoutTrailer(ReadBytes(s.dir.File("alone.dat")));
    const std::string bothIdx = WithoutIdentitySection(ReadBytes(s.dir.File("both.idx")));
    const std::string bothDat = WithoutTrailer(ReadBytes(s.dir.File("both.dat")));
    // The first two added sections take 34 bytes each, so the third starts at 68. The size is
    // asserted first because substr throws when its start lies past the end.
    ASSERT_GT(bothIdx.size(), aloneIdx.size() + 68);
    EXPECT_EQ(bothIdx.substr(0, aloneIdx.size()), aloneIdx);
    EXPECT_EQ(bothIdx.substr(aloneIdx.size(), 4), "TVOF");
    EXPECT_EQ(bothIdx.substr(aloneIdx.size() + 34, 4), "TVKN");
    EXPECT_EQ(bothIdx.substr(aloneIdx.size() + 68, 4), "TVED");
    ASSERT_GT(bothDat.size(), aloneDat.size());
    EXPECT_EQ(bothDat.substr(0, aloneDat.size()), aloneDat);
    // A reader of the runs alone sees the same dictionary.
    const LoadedDictionary alone = ReadDictionary(s.dir.File("alone"));
    const LoadedDictionary both = ReadDictionary(s.dir.File("both"));
    // The counts are asserted, not just expected, because the loops index both dictionaries with
    // the same numbers.
    ASSERT_EQ(alone.runs.size(), both.runs.size());
    for (std::size_t j = 0; j < alone.runs.size(); ++j) {
        ASSERT_EQ(alone.runs[j].size(), both.runs[j].size());
        for (std::size_t k = 0; k < alone.runs[j].size(); ++k) {
            EXPECT_EQ(alone.runs[j][k].m_strCode, both.runs[j][k].m_strCode);
        }
    }
    auto ctrl = Open(s.dir.File("alone"));
    ASSERT_TRUE(ctrl);
    // A dictionary without offices answers an office code like any unknown code, with a text and
    // not an exception.
    EXPECT_EQ(Utf8(ctrl->GetAddress("0608621")), "ERROR:該当の住所が見つかりません");
    // The stored prefix table before the section still serves.
    auto withOffices = Open(s.dir.File("both"));
    ASSERT_TRUE(withOffices);
    EXPECT_EQ(withOffices->GetAddress("1000005"), ctrl->GetAddress("1000005"));
    EXPECT_TRUE(withOffices->PrefixTableWasStored());
}

TEST(BuilderOffices, RefusesBadRowsNamingTheLineAndReplacesNothing) {
    const std::string ok = OfficeCsv({kOffices[0]});
    OfficeRow inBoth = kOffices[1];
    inBoth.code = "0600002";
    // Both code and name change here, so the lookup by code fails. otherName below keeps the known
    // code 01101 and changes only the name, which leads to the comparison of names instead.
    OfficeRow unknownTown = kOffices[1];
    unknownTown.localCode = "01102";
    unknownTown.municipality = "札幌市北区";
    OfficeRow otherName = kOffices[1];
    otherName.municipality = "札幌市北区";
    const struct {
        const char* what;
        std::string offices;
        const char* error;
    } cases[] = {
        {"12 columns",
         ok + Sj("01101,\"ｶﾅ\",\"名\",\"北海道\",\"札幌市中央区\",\"北一条西\",\"１\","
                 "\"0608621\",\"060  \",\"局\",0,0\r\n"),
         "line 2: has 12 columns; an office line has 13"},
        {"a code in both files", ok + OfficeCsv({inBoth}),
         "line 2: the code 0600002 is also an area code (line 3 of"},
        {"a municipality KEN_ALL lacks", ok + OfficeCsv({unknownTown}),
         "line 2: the municipality code 01102 is not in the area file"},
        {"another municipality name", ok + OfficeCsv({otherName}),
         "line 2: the municipality code 01101 has another name in the area file (line 1)"},
        {"a kind that is none",
         ok + Sj("01101,\"ｶﾅ\",\"名\",\"北海道\",\"札幌市中央区\",\"北一条西\","
                 "\"１\",\"0608621\",\"060  \",\"局\",2,0,0\r\n"),
         "line 2: the kind \"2\" is neither 0 nor 1"},
        {"a short code",
         ok + Sj("01101,\"ｶﾅ\",\"名\",\"北海道\",\"札幌市中央区\",\"北一条西\","
                 "\"１\",\"060862\",\"060  \",\"局\",0,0,0\r\n"),
         "line 2: the postal code \"060862\" is not 7 ASCII digits"},
    };
    // A new Sources for each case keeps the leftovers of one build from deciding the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sources s;
        WriteBytes(s.dir.File("JIGYOSYO.CSV"), c.offices);
        // These texts are no valid dictionary; they only have to be recognised afterwards. Since
        // they survive, a row must be refused before either old file is touched.
        WriteBytes(s.dir.File("out.idx"), "old index");
        WriteBytes(s.dir.File("out.dat"), "old data");
        const BuildReport report =
            Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("JIGYOSYO.CSV"), s.dir.File("out"));
        // Only a part of the message is compared, because the whole one can hold paths in the
        // temporary directory.
        EXPECT_NE(report.m_strError.find(c.error), std::string::npos) << report.m_strError;
        EXPECT_NE(report.m_strError.find("JIGYOSYO.CSV"), std::string::npos) << report.m_strError;
        EXPECT_EQ(ReadBytes(s.dir.File("out.idx")), "old index");
        EXPECT_EQ(ReadBytes(s.dir.File("out.dat")), "old data");
    }
}

TEST(BuilderOffices, RefusesEditionsMonthsApartAndTwoFilesOfOneKind) {
    Sources s;
    WriteBytes(s.dir.File("JIGYOSYO.CSV"), OfficeCsv(kOffices));
    // Both shifts below start from this one time, so the second gap is 47 days and not 45 + 47.
    const auto now = std::filesystem::last_write_time(s.dir.File("KEN_ALL.CSV"));
    // A gap of 45 days is accepted and one of 47 refused, so the limit lies between them. 46 is
    // left open here.
    std::filesystem::last_write_time(s.dir.File("JIGYOSYO.CSV"), now - std::chrono::hours(24 * 45));
    EXPECT_EQ(
        Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("JIGYOSYO.CSV"), s.dir.File("o")).m_strError,
        "");
    std::filesystem::last_write_time(s.dir.File("JIGYOSYO.CSV"), now - std::chrono::hours(24 * 47));
    const std::string gap =
        Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("JIGYOSYO.CSV"), s.dir.File("o")).m_strError;
    EXPECT_NE(gap.find("the editions are 47 days apart"), std::string::npos) << gap;
    // The same path twice has no gap in time, and the refusal must come from the contents: two
    // area files and no office file.
    EXPECT_NE(Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("KEN_ALL.CSV"), s.dir.File("o"))
                  .m_strError.find("both sources are area files"),
              std::string::npos);
    // The second source may be left out, but the one that remains has to be the area file.
    EXPECT_NE(Build(s.dir.File("JIGYOSYO.CSV"), "", s.dir.File("o"))
                  .m_strError.find("no area file (KEN_ALL) given"),
              std::string::npos);
}

// Every byte of the office section and the head of the office block, changed: the area codes
// answer as before, and an office code either answers its own address or raises, never another's.
TEST(BuilderOffices, DamagedOfficeRecordsAreAnErrorNotACrashOrAnotherAnswer) {
    Sources s;
    ASSERT_EQ(
        Build(s.dir.File("KEN_ALL.CSV"), s.dir.File("jigyosyo.zip"), s.dir.File("d")).m_strError,
        "");
    const std::string idx = ReadBytes(s.dir.File("d.idx"));
    const std::string dat = ReadBytes(s.dir.File("d.dat"));
    ASSERT_EQ(Build(s.dir.File("KEN_ALL.CSV"), "", s.dir.File("alone")).m_strError, "");
    // Offices are only appended, so the length of the build without them, less its trailer, is
    // where the office block starts in d.dat. The next line finds the start of the office section
    // in the index in the same way.
    const std::size_t blockAt = WithoutTrailer(ReadBytes(s.dir.File("alone.dat"))).size();
    const std::size_t sectionAt = WithoutIdentitySection(ReadBytes(s.dir.File("alone.idx"))).size();
    const std::string expected =
        Sj("北海道札幌市中央区北一条西６丁目１－２アーバンネット札幌ビル２Ｆ");
    // Opens one damaged pair in a fresh directory and asks for an area code and an office code.
    // ASSERT_TRUE leaves only this lambda, so the loops go on with the next byte.
    const auto check = [&](const std::string& i, const std::string& d) {
        CTempDir dir;
        WriteBytes(dir.File("x.idx"), i);
        WriteBytes(dir.File("x.dat"), d);
        auto ctrl = Open(dir.File("x"));
        // A changed byte must not stop the dictionary from opening: the area codes stay usable,
        // and the damage may show only when an office code is asked for.
        ASSERT_TRUE(ctrl);
        EXPECT_EQ(Utf8(ctrl->GetAddress("0600001")), "北海道札幌市中央区北一条西（１～１９丁目）");
        // Three outcomes pass: the office's own address, a text that starts with ERROR:, or a
        // CFileException that names the office records. An exception of another type is not caught
        // here and fails the test.
        try {
            const std::string answer = ctrl->GetAddress("0608621");
            EXPECT_TRUE(answer == expected || answer.starts_with("ERROR:")) << Utf8(answer);
        } catch (const CFileException& e) {
            EXPECT_NE(std::string(e.what()).find("office records are damaged"), std::string::npos)
                << e.what();
        }
    };
    // Covers the 30 bytes of the section behind its four-byte tag TVOF.
    for (std::size_t k = sectionAt + 4; k < sectionAt + 34; ++k) {
        std::string damaged = idx;
        // XOR with a value other than zero always changes the byte, whatever it held: 0x00 becomes
        // 0x5A and 0x5A becomes 0x00.
        damaged[k] = static_cast<char>(damaged[k] ^ 0x5A);
        SCOPED_TRACE("index byte " + std::to_string(k - sectionAt));
        check(damaged, dat);
    }
    // The first four offsets fall at the head of the block. The other two are 14 + 240 = 254 and
    // 14 + 4004 + 240 = 4258: entry 60 in each of two runs of four-byte entries, where 60 matches
    // the leading 060 of the code that check asks for.
    for (std::size_t k : {0, 6, 10, 14, 14 + 4 * 60, 14 + 4 * 1001 + 4 * 60}) {
        std::string damaged = dat;
        damaged[blockAt + k] = static_cast<char>(damaged[blockAt + k] ^ 0x5A);
        SCOPED_TRACE("block byte " + std::to_string(k));
        check(idx, damaged);
    }
    const std::size_t trailerAt = dat.size() - kBuildTrailerSize;
    // Every third of the last 40 bytes before the trailer is changed, 14 positions in all, which
    // reaches the far end of what the offices add.
    for (std::size_t k = trailerAt - 40; k < trailerAt; k += 3) {
        std::string damaged = dat;
        damaged[k] = static_cast<char>(damaged[k] ^ 0x5A);
        check(idx, damaged);
    }
    // Cut short, the data file has lost its trailer, and the pair is refused at opening.
    for (const std::size_t length : {dat.size() - 5, trailerAt, blockAt}) {
        CTempDir dir;
        WriteBytes(dir.File("x.idx"), idx);
        WriteBytes(dir.File("x.dat"), dat.substr(0, length));
        EXPECT_FALSE(Open(dir.File("x"))) << length;
    }
    // A section whose length runs past the end is no section.
    std::string longSection = idx;
    // 0x7F here makes the length far greater than the file. The office code may then go unfound,
    // which check accepts as an ERROR: text, while the area code must still answer.
    longSection[sectionAt + 13] = '\x7F';
    check(longSection, dat);
}

}  // namespace
