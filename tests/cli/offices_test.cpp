// The large-office and PO-box codes through the command line: mkdic with both files, their
// addresses, and the barcode of a code without resolving.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "ReadingsFixture.h"
#include "TaveskProcess.h"
#include "support/KenAllFixtures.h"
#include "support/TestSupport.h"

namespace {

// Real records of the 2026-05-29 editions.
const std::vector<KenAllRow> kAreas = {
    {"13101", "1000000", "東京都", "千代田区", "以下に掲載がない場合"},
    {"13101", "1000004", "東京都", "千代田区", "大手町（次のビルを除く）"},
    {"13101", "1000005", "東京都", "千代田区", "丸の内（次のビルを除く）"},
};
const std::vector<OfficeRow> kOffices = {
    {"13101", "ﾆﾂﾎﾟﾝﾕｳﾋﾞﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ", "日本郵便　株式会社", "東京都", "千代田区", "大手町",
     "２－３－１", "1008792", 0},
    {"13101", "ﾄｳｷﾖｳﾁﾕｳｵｳﾕｳﾋﾞﾝｷﾖｸ", "東京中央郵便局", "東京都", "千代田区", "丸の内",
     "２丁目７－２", "1008994", 0},
};

// One dictionary, built from both files, serves every test of this suite. The tests also write
// files of their own into its folder (bad.csv, b.svg), but D.idx has to stay as built, because
// gtest may run the tests in another order and most of them read it.
class OfficesCli : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The result of the build is kept in s_build and not
    // checked here, so that one test can examine its status and text without building again.
    static void SetUpTestSuite() {
        s_pDir = new CTempDir;
        WriteBytes(s_pDir->File("KEN_ALL.CSV"), KenAllCsv(kAreas));
        WriteZip(s_pDir->File("jigyosyo.zip"), "JIGYOSYO.CSV", OfficeCsv(kOffices));
        // The office archive comes first here and the area file second, while the failing build
        // below names the area file first. Between them the two runs show that mkdic does not
        // depend on the order of its inputs.
        s_build = RunTavesk({"mkdic", s_pDir->File("jigyosyo.zip"), s_pDir->File("KEN_ALL.CSV"),
                             "-o", s_pDir->File("D")});
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        // Reset with the folder, so that a repeated run of the suite starts from a new folder and
        // a new build instead of a dangling pointer.
        s_pDir = nullptr;
    }
    // Puts the dictionary option before the subcommand: On({"info"}) runs `--dic <folder>/D.idx
    // info`. The arguments are taken by value because they are extended here.
    static TaveskRun On(std::vector<std::string> args) {
        args.insert(args.begin(), {"--dic", s_pDir->File("D.idx")});
        return RunTavesk(args);
    }
    static CTempDir* s_pDir;
    static TaveskRun s_build;
};
CTempDir* OfficesCli::s_pDir = nullptr;
TaveskRun OfficesCli::s_build;

TEST_F(OfficesCli, MkdicTakesBothFilesAndSaysWhichItUsed) {
    // Checked first and as an assertion, since the other expectations of this test mean nothing
    // when the shared build failed.
    ASSERT_EQ(s_build.status, 0) << s_build.err;
    EXPECT_NE(s_build.out.find("offices from " + s_pDir->File("jigyosyo.zip")), std::string::npos)
        << s_build.out;
    EXPECT_NE(s_build.out.find("2 offices, 0 of them PO boxes"), std::string::npos);
    // Three input names are one too many. Status 2 marks a command line that is refused, as
    // opposed to 1 for input that cannot be used.
    const TaveskRun three = RunTavesk({"mkdic", "a", "b", "c", "-o", s_pDir->File("x")});
    EXPECT_EQ(three.status, 2);
    WriteBytes(s_pDir->File("bad.csv"), OfficeCsv(kOffices) + "13101,\"ｶﾅ\"\r\n");
    // The output is the suite's own dictionary D on purpose: a build that fails has to leave the
    // existing one as it was, and the other tests go on reading it.
    const TaveskRun bad = RunTavesk(
        {"mkdic", s_pDir->File("KEN_ALL.CSV"), s_pDir->File("bad.csv"), "-o", s_pDir->File("D")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.csv: line 3: has 2 columns; an office line has 13"),
              std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("(nothing written)"), std::string::npos);
}

TEST(OfficesCliReadings, AddressJsonSaysTheKindReadingsAndTheOfficesNameAndReading) {
    const TaveskRun run = RunTavesk({"--dic", ReadingsFixtureDic(), "address", "--json", "1008644",
                                     "〒１００－８９９４", "100-0005", "1000000", "9999999"});
    // Four codes have an address and 9999999 has none; one failure is enough for exit status 1,
    // while the others are still answered.
    EXPECT_EQ(run.status, 1) << run.err;
    // The code comes back exactly as it was typed, full-width digits and postal mark included. The
    // service differs here: it answers with the hyphenated form.
    const std::vector<std::string> expected = {
        // A PO box of a town that no area record names: no town reading.
        "{\"code\":\"1008644\",\"address\":\"東京都千代田区大手町１丁目７－２（銀座郵便局私書箱第４"
        "３３号）\",\"kind\":\"po-box\",\"prefecture_kana\":\"トウキョウト\",\"municipality_kana\":"
        "\"チヨダク\",\"town_kana\":\"\",\"office\":\"株式会社　産業経済新聞社\",\"office_kana\":"
        "\"カブシキガイシヤ　サンギヨウケイザイシンブンシヤ\"}",
        // A large office, its code typed as people type it; its town is an area record's.
        "{\"code\":\"〒１００－８９９４\",\"address\":\"東京都千代田区丸の内２丁目７－２\","
        "\"kind\":"
        "\"office\",\"prefecture_kana\":\"トウキョウト\",\"municipality_kana\":\"チヨダク\","
        "\"town_kana\":\"マルノウチ\",\"office\":\"東京中央郵便局\",\"office_kana\":"
        "\"トウキヨウチユウオウユウビンキヨク\"}",
        // An area: the town's reading without its note's.
        "{\"code\":\"100-0005\",\"address\":\"東京都千代田区丸の内（次のビルを除く）\",\"kind\":"
        "\"area\",\"prefecture_kana\":\"トウキョウト\",\"municipality_kana\":\"チヨダク\","
        "\"town_kana\":\"マルノウチ\"}",
        // The catch-all's reading is no place's.
        "{\"code\":\"1000000\",\"address\":\"東京都千代田区\",\"kind\":\"area\","
        "\"prefecture_kana\":\"トウキョウト\",\"municipality_kana\":\"チヨダク\",\"town_kana\":"
        "\"\"}",
        "{\"code\":\"9999999\",\"error\":{\"code\":\"not-found\",\"message\":"
        "\"該当の住所が見つかりません\"}}",
    };
    // Comparing the whole list fixes three things at once: one line for each code, the order of
    // the arguments, and the failed code reported on standard output in its place.
    EXPECT_EQ(Lines(run.out), expected);
}

TEST(OfficesCliReadings, AddressJsonOfADictionaryWithoutReadings) {
    // The same fields, the readings empty.
    const TaveskRun run = RunTavesk({"--dic", FixtureDic(), "address", "--json", "1000005"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The exact text also shows what is absent: an area has no office or office_kana field, not
    // even an empty one, whereas readings that are missing stay as empty strings.
    EXPECT_EQ(run.out,
              "{\"code\":\"1000005\",\"address\":\"東京都千代田区丸の内\",\"kind\":\"area\","
              "\"prefecture_kana\":\"\",\"municipality_kana\":\"\",\"town_kana\":\"\"}\n");
}

TEST_F(OfficesCli, InfoPrintsTheEditions) {
    const TaveskRun run = On({"info"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the beginning of the edition is compared, so the test does not depend on the rest of
    // it. The counts below are the three area rows and the two office rows.
    EXPECT_NE(run.out.find("edition: KEN_ALL 20"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(KEN_ALL.CSV, 3 records)"), std::string::npos) << run.out;
    // An office file read from an archive is named by the archive and the entry inside it.
    EXPECT_NE(run.out.find("(jigyosyo.zip/JIGYOSYO.CSV, 2 offices)"), std::string::npos) << run.out;
}

TEST_F(OfficesCli, AddressesOfOfficeCodes) {
    // Office and area codes can be mixed in one call, and the second is in full-width characters
    // with the postal mark. The plain form prints one address a line, without the office's name;
    // the area keeps its note.
    const TaveskRun run = On({"address", "1008792", "〒１００－８９９４", "1000005"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "東京都千代田区大手町２－３－１\n東京都千代田区丸の内２丁目７－２\n"
              "東京都千代田区丸の内（次のビルを除く）\n");
}

TEST_F(OfficesCli, BarcodeOfACodeWithoutResolving) {
    // Each barcode text has 21 characters: the seven digits, an address part filled up with d to
    // 13, and a check digit. With digits counted as themselves, a hyphen as 10 and d as 14,
    // 1008792 gives 27 and thirteen d give 182; their sum, 209, is 11 times 19, so the check digit
    // is 0. For 1000005 with 2-7-2 the sum is 6 + 31 + 112 = 149, and 3 brings it to 152, 8 times
    // 19.
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        // An individual code: no address part, whatever rest is given.
        {{"--code", "100-8792"}, "1008792ddddddddddddd0\n"},
        {{"--code", "1008792", "--rest", "２－３－１"}, "1008792ddddddddddddd0\n"},
        // An area code: the display number of the rest.
        {{"--code", "1000005", "--rest", "２丁目７－２"}, "10000052-7-2dddddddd3\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"barcode"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TaveskRun run = On(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // args[1] is the code itself, as each case starts with --code, so a failure names the code
        // it belongs to.
        EXPECT_EQ(run.out, c.out) << c.args[1];
    }
    const TaveskRun drawn = On({"barcode", "--code", "1008792", "--svg", s_pDir->File("b.svg")});
    // Asking for a picture does not replace the text: the same line still goes to standard output.
    EXPECT_EQ(drawn.out, "1008792ddddddddddddd0\n");
    EXPECT_NE(ReadBytes(s_pDir->File("b.svg")).find("<svg"), std::string::npos);
    // This code ends in 00 and has no barcode. That is a failed answer (status 1, nothing
    // printed), not a wrong command line.
    const TaveskRun municipality = On({"barcode", "--code", "1000000"});
    EXPECT_EQ(municipality.status, 1);
    EXPECT_EQ(municipality.out, "");
    // A code and an address exclude each other, and --rest goes with a code only. Both mixtures
    // are refused with status 2.
    EXPECT_EQ(On({"barcode", "--code", "1008792", "東京都"}).status, 2);
    EXPECT_EQ(On({"barcode", "東京都千代田区丸の内", "--rest", "1", "--svg", "x"}).status, 2);
}

}  // namespace

namespace {

// The old edition is made from the suite's area rows with one note changed and one row removed,
// and without the office file. Every difference then has a known cause: one changed code, one
// added area and two added offices.
TEST_F(OfficesCli, DiffListsTheCodesAddedRemovedAndChangedAsTsv) {
    CTempDir dir;
    // A copy, since kAreas describes the dictionary that the other tests share.
    std::vector<KenAllRow> areas = kAreas;
    areas[1].town = "大手町（次のビルを除く。）";  // a changed note
    areas.pop_back();                              // the old edition lacks 1000005
    WriteBytes(dir.File("KEN_ALL.CSV"), KenAllCsv(areas));
    ASSERT_EQ(RunTavesk({"mkdic", "-q", dir.File("KEN_ALL.CSV"), "-o", dir.File("Old")}).status, 0);
    // The old dictionary is the first argument and the new one the second; the other way round,
    // the additions would be removals.
    const TaveskRun run = RunTavesk({"diff", dir.File("Old.idx"), s_pDir->File("D.idx")});
    // Status 1 here means that differences were found, and equal dictionaries give 0 below.
    EXPECT_EQ(run.status, 1) << run.err;
    // Rows follow the order of the codes, after a header. 1000000 is the same in both editions and
    // gets no row; an added code has an empty third column, hence the two tabs in a row.
    EXPECT_EQ(run.out,
              "change\tcode\told\tnew\n"
              "changed\t100-0004\t東京都千代田区大手町（次のビルを除く。）\t"
              "東京都千代田区大手町（次のビルを除く）\n"
              "added\t100-0005\t\t東京都千代田区丸の内（次のビルを除く）\n"
              "added\t100-8792\t\t東京都千代田区大手町２－３－１\n"
              "added\t100-8994\t\t東京都千代田区丸の内２丁目７－２\n");
    const TaveskRun same = RunTavesk({"diff", s_pDir->File("D.idx"), s_pDir->File("D.idx")});
    EXPECT_EQ(same.status, 0);
    // Without differences the header is still written, so a reader of the table finds its columns
    // in either case.
    EXPECT_EQ(same.out, "change\tcode\told\tnew\n");
}

}  // namespace
