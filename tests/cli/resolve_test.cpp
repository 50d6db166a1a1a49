// Full-address resolution through the program: `resolve`, `barcode`, `batch` with real answers, and
// szFullAddress in the host, including its implicit opening of PostCode.idx.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "TaveskProcess.h"
#include "support/KenAllFixtures.h"
#include "support/NationalDictionary.h"

using nlohmann::json;

namespace {

// The dictionary option has to come before the subcommand, which is the first item of most lists
// given here: {"resolve", "x"} becomes --dic, the fixture's path, resolve, x. `args` is taken by
// value, so the insertion changes a copy.
TaveskRun OnFixture(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--dic", FixtureDic()});
    return RunTavesk(args, WithInput(input));
}

// Splits at tabs and keeps empty fields, so n tabs give n + 1 fields. For "a\t\tb" the loop stores
// "a" and "", moves start to 3 and finds no further tab; the push after the loop adds "b". An
// empty line gives one empty field and "\t\t\t" gives four, so a lost column shows as a wrong
// size.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

TEST(TaveskResolve, FourFieldsALineAndExitOneWhenOneFails) {
    const TaveskRun run = OnFixture({"resolve", "東京都千代田区丸の内１丁目", "千代田区霞が関1-1",
                                     "東京都千代田区大手町", "東京都港区芝公園", "nowhere"});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    const auto marunouchi = Fields(lines[0]);
    ASSERT_EQ(marunouchi.size(), 4u);
    EXPECT_EQ(marunouchi[0], "100-0005");
    EXPECT_EQ(marunouchi[1], "東京都千代田区");
    EXPECT_EQ(marunouchi[2], "丸の内１丁目");
    // rfind with position 0 can match just at the start, so a result of 0 means that the barcode
    // begins with the seven digits of the code. What follows them is left open.
    EXPECT_EQ(marunouchi[3].rfind("1000005", 0), 0u) << marunouchi[3];
    // Without the prefecture; digits and hyphens normalised.
    EXPECT_EQ(Fields(lines[1])[0], "100-0013");
    EXPECT_EQ(Fields(lines[1])[2], "霞が関１－１");
    // The fallback record's code ends in 00: no barcode.
    EXPECT_EQ(Fields(lines[2]),
              (std::vector<std::string>{"100-0000", "東京都千代田区", "大手町", ""}));
    // A municipality that the dictionary lacks: only the prefecture.
    EXPECT_EQ(Fields(lines[3]), (std::vector<std::string>{"", "東京都", "", ""}));
    EXPECT_EQ(lines[4], "\t\t\t");

    EXPECT_EQ(OnFixture({"resolve", "東京都千代田区丸の内１丁目"}).status, 0);
}

// The three input lines end in LF, in CRLF and in nothing at all, and three answers are expected:
// the last line counts without its newline. `nowhere` in the middle sets the status to 1 without
// stopping the line after it.
TEST(TaveskResolve, JsonLinesFromStandardInputInBothEncodings) {
    const TaveskRun run = OnFixture({"resolve", "--json", "-"},
                                    "東京都千代田区丸の内１丁目\nnowhere\r\n大阪市北区梅田1");
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // ordered_json keeps the members as they were written, while plain json sorts them by name;
    // the key order could not be checked through `json`.
    const auto first = nlohmann::ordered_json::parse(lines[0]);
    std::vector<std::string> keys;
    for (const auto& item : first.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"szPostCode", "szAddress1", "szAddress2", "szBarcode",
                                              "match", "written_code", "former", "candidates"}));
    EXPECT_EQ(first["szPostCode"], "100-0005");
    EXPECT_EQ(first["match"], "town");
    // The object is compared whole, so a missing or an additional member fails as well. With no
    // match the four sz members are empty strings, while written_code and former are null and
    // candidates is an empty array.
    EXPECT_EQ(json::parse(lines[1]), json({{"szPostCode", ""},
                                           {"szAddress1", ""},
                                           {"szAddress2", ""},
                                           {"szBarcode", ""},
                                           {"match", "none"},
                                           {"written_code", nullptr},
                                           {"former", nullptr},
                                           {"candidates", json::array()}}));
    EXPECT_EQ(json::parse(lines[2])["szPostCode"], "530-0001");

    // The encoding option covers both directions: the address goes in as CP932 bytes and the
    // fields come back as CP932 bytes, so the expected text has to be converted with Sj too.
    const TaveskRun sjis =
        OnFixture({"--encoding", "cp932", "resolve", "-"}, Sj("千代田区霞が関1-1\n"));
    EXPECT_EQ(sjis.status, 0);
    EXPECT_EQ(Fields(Lines(sjis.out)[0])[1], Sj("東京都千代田区"));
}

TEST(TaveskBarcode, SvgAndPngOfAResolvedAddress) {
    CTempDir dir;
    const TaveskRun svg =
        OnFixture({"barcode", "東京都千代田区丸の内１丁目", "--svg", dir.File("b.svg")});
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(svg.out.rfind("1000005", 0), 0u);
    EXPECT_NE(ReadBytes(dir.File("b.svg")).find("<svg"), std::string::npos);
    const TaveskRun png = OnFixture(
        {"barcode", "東京都千代田区丸の内１丁目", "--png", dir.File("b.png"), "--scale", "2"});
    EXPECT_EQ(png.status, 0) << png.err;
    // A PNG file begins with the byte 0x89 followed by the letters PNG, hence the three characters
    // from offset 1.
    EXPECT_EQ(ReadBytes(dir.File("b.png")).substr(1, 3), "PNG");
    // No barcode: nothing written, exit 1.
    const TaveskRun none =
        OnFixture({"barcode", "東京都千代田区大手町", "--svg", dir.File("n.svg")});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("n.svg")));
    EXPECT_EQ(OnFixture({"barcode", "x", "--svg", "a", "--png", "b"}).status, 2);
    EXPECT_EQ(OnFixture({"barcode", "x", "--svg", "a", "--scale", "41"}).status, 2);
}

TEST(TaveskBatch, ResolvesInOrderOnManyWorkersWithCountsInTheSummary) {
    const std::string addresses[] = {"東京都千代田区丸の内１丁目", "nowhere", "千代田区霞が関1-1",
                                     "\"大阪府大阪市北区梅田1,2\""};
    std::string input = "no,住所\n";
    // The four addresses take turns, 1000 rows for each. Three of them resolve and `nowhere` does
    // not, which gives the 3000 resolved and 1000 failed of the summary. Neighbouring rows differ,
    // so rows put out in the wrong order would change the output.
    for (int i = 0; i < 4000; ++i) input += std::to_string(i) + "," + addresses[i % 4] + "\n";
    const TaveskRun one =
        OnFixture({"batch", "--header", "--column", "住所", "--jobs", "1"}, input);
    // The same column is chosen by its header name in the first run and by its number, counted
    // from 1, in this one. Equal output therefore shows both that the two ways agree and that
    // eight workers keep the input order.
    const TaveskRun many = OnFixture({"batch", "--header", "--column", "2", "--jobs", "8"}, input);
    EXPECT_EQ(one.status, 1);
    EXPECT_TRUE(one.out == many.out);
    const auto lines = Lines(many.out);
    ASSERT_EQ(lines.size(), 4001u);
    EXPECT_EQ(lines[0], "no,住所,szPostCode,szAddress1,szAddress2,szBarcode,match");
    EXPECT_EQ(lines[1].rfind(
                  "0,東京都千代田区丸の内１丁目,100-0005,東京都千代田区,丸の内１丁目,1000005", 0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2], "1,nowhere,,,,,none");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), ",town");
    EXPECT_EQ(lines[3].rfind("2,千代田区霞が関1-1,100-0013,東京都千代田区,霞が関１－１,", 0), 0u);
    // A quoted address with a comma: the row as it came, results after it.
    EXPECT_EQ(lines[4].rfind(
                  "3,\"大阪府大阪市北区梅田1,2\",530-0001,大阪府大阪市北区,梅田１，２,5300001", 0),
              0u)
        << lines[4];
    // The summary is searched in two pieces, so what it prints between `malformed, ` and `;
    // match:` is not fixed here. The levels add up to the rows: 3000 town and 1000 none make 4000.
    EXPECT_NE(many.err.find("tavesk: 4000 rows, 3000 resolved, 1000 failed, 0 malformed, "),
              std::string::npos)
        << many.err;
    EXPECT_NE(
        many.err.find("; match: building 0, number 0, town 3000, undecided 0, municipality 0, "
                      "prefecture 0, none 1000"),
        std::string::npos)
        << many.err;
}

TEST(TaveskHost, FullAddressOpensPostCodeIdxInTheCurrentFolder) {
    CTempDir dir;
    {  // No PostCode.idx here: the dialog is cancelled and nothing changes.
        // The host starts without a dictionary and with the temporary folder as its current
        // folder, so putting the address is what makes it look for PostCode.idx. The inner block
        // ends this host's lifetime before the files are copied; the second half uses a new one.
        CHostProcess host({"--no-dic"}, dir.path().string());
        const json answer =
            Ask(host, {{"put", "szFullAddress"}, {"value", "東京都千代田区丸の内１丁目"}});
        EXPECT_EQ(answer["value"], nullptr);
        ASSERT_EQ(answer["dialogs"].size(), 1u) << answer;
        EXPECT_EQ(answer["dialogs"][0]["defext"], ".idx");
        // With nothing resolved the text stays in szFullAddress as it was put; after a successful
        // resolution in the second half the same member reads as empty.
        EXPECT_EQ(Ask(host, {{"get", "szFullAddress"}}),
                  json({{"value", "東京都千代田区丸の内１丁目"}}));
        EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", false}}));
    }
    std::filesystem::copy_file(FixtureDic(), dir.File("PostCode.idx"));
    std::filesystem::copy_file(FixtureFolder().File("PostCode.dat"), dir.File("PostCode.dat"));
    CHostProcess host({"--no-dic"}, dir.path().string());
    // Members can be addressed by number as well as by name: 1 takes the address as szFullAddress
    // does, and 5 below reads the barcode. The answer holds nothing but a null value, so the
    // dictionary was opened without a dialog.
    EXPECT_EQ(Ask(host, {{"put", 1}, {"value", "千代田区霞が関1-1"}}), json({{"value", nullptr}}));
    EXPECT_EQ(Ask(host, {{"get", "szPostCode"}}), json({{"value", "100-0013"}}));
    EXPECT_EQ(Ask(host, {{"get", "szAddress1"}}), json({{"value", "東京都千代田区"}}));
    EXPECT_EQ(Ask(host, {{"get", "szFullAddress"}}), json({{"value", ""}}));
    EXPECT_EQ(Ask(host, {{"get", 5}})["value"].get<std::string>().rfind("1000013", 0), 0u);
    EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", true}}));
}

}  // namespace

TEST(TaveskResolve, ExplainShowsTheStepsAndTheAnswer) {
    const TaveskRun run = OnFixture({"resolve", "--explain", "千代田区 丸の内１丁目"});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;
    // The half-width space of the input becomes a full-width one in the normalised text and is
    // gone from the text that is compared, so a space between municipality and town does not
    // prevent the match.
    EXPECT_EQ(lines[0], "normalised: 千代田区　丸の内１丁目");
    EXPECT_EQ(lines[1], "compared as: 千代田区丸の内１丁目");
    EXPECT_NE(run.out.find("reading: 東京都千代田区 (no prefecture, municipality in full)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  record [丸の内]() 100-0005: town, covers 6+0 exactly\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(lines.back(), "answer: 100-0005 [東京都千代田区][丸の内１丁目] match town");

    const TaveskRun none = OnFixture({"resolve", "--explain", "nowhere"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(Lines(none.out).back(), "answer: (no code) [][] match none");

    // Each line of standard input, one trace after the other.
    const TaveskRun input = OnFixture({"resolve", "--explain", "-"}, "nowhere\n東京都港区\n");
    EXPECT_EQ(input.status, 1);
    std::vector<std::string> answers;
    for (const std::string& line : Lines(input.out)) {
        if (line.starts_with("answer: ")) answers.push_back(line);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"answer: (no code) [][] match none",
                                                 "answer: (no code) [東京都][] match prefecture"}));
}

// A pasted address: the code written before it is set aside, and reported where it is not the
// answer's; the telephone number after it reaches neither szAddress2 nor the barcode.
TEST(TaveskResolve, WrittenCodeIsReportedWhereItDisagrees) {
    const TaveskRun run = OnFixture({"resolve", "--json", "-"},
                                    "〒100-0005 東京都千代田区丸の内１丁目\n"
                                    "１００００１２　東京都千代田区丸の内１丁目 TEL 03-1234-5678\n"
                                    "〒100-0005 nowhere\n");
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    const json agrees = json::parse(lines[0]);
    EXPECT_EQ(agrees["szPostCode"], "100-0005");
    EXPECT_EQ(agrees["written_code"], nullptr);
    const json differs = json::parse(lines[1]);
    EXPECT_EQ(differs["szPostCode"], "100-0005");
    EXPECT_EQ(differs["szAddress2"], "丸の内１丁目");
    EXPECT_EQ(differs["written_code"], "100-0012");
    // The first line has no telephone number, so an equal barcode shows that the digits of
    // 03-1234-5678 were not taken for house numbers.
    EXPECT_EQ(differs["szBarcode"], agrees["szBarcode"]);
    // Nothing resolved: the written code stands beside no answer, never in its place.
    const json alone = json::parse(lines[2]);
    EXPECT_EQ(alone["szPostCode"], "");
    EXPECT_EQ(alone["written_code"], "100-0005");
}

TEST(TaveskHost, MatchLevelIsAReadOnlyMemberOfTheHost) {
    // The level follows the last address put: none at the start, then town, municipality and
    // prefecture as less of the address is found. It is read by name, by the number 9 and in
    // capitals, so the three ways must reach one member.
    CHostProcess host;
    EXPECT_EQ(Ask(host, {{"get", "szMatch"}}), json({{"value", "none"}}));
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {FixtureDic()}}}),
              json({{"value", true}}));
    Ask(host, {{"put", "szFullAddress"}, {"value", "東京都千代田区丸の内１丁目"}});
    EXPECT_EQ(Ask(host, {{"get", "szMatch"}}), json({{"value", "town"}}));
    Ask(host, {{"put", "szFullAddress"}, {"value", "東京都千代田区永田町"}});
    EXPECT_EQ(Ask(host, {{"get", 9}}), json({{"value", "municipality"}}));
    Ask(host, {{"put", "szFullAddress"}, {"value", "東京都港区"}});
    EXPECT_EQ(Ask(host, {{"get", "SZMATCH"}}), json({{"value", "prefecture"}}));
    const json refused = Ask(host, {{"put", "szMatch"}, {"value", "town"}});
    EXPECT_EQ(refused["error"]["code"], "read-only") << refused;

    Ask(host, {{"put", "szFullAddress"}, {"value", "〒100-0012 東京都千代田区丸の内１丁目"}});
    EXPECT_EQ(Ask(host, {{"get", "szWrittenCode"}}), json({{"value", "100-0012"}}));
    // A written code equal to the answer's reads as an empty string here, where the JSON line
    // gives null.
    Ask(host, {{"put", "szFullAddress"}, {"value", "〒100-0005 東京都千代田区丸の内１丁目"}});
    EXPECT_EQ(Ask(host, {{"get", 11}}), json({{"value", ""}}));
}

namespace {

// A dictionary built by `mkdic --changes` knows the former name; the JSON line and the steps say
// that it was read.
TEST(TaveskResolve, FormerMunicipalityNameInJsonAndExplain) {
    CTempDir dir;
    WriteBytes(dir.File("KEN_ALL.CSV"),
               KenAllCsv({{"23213", "4450000", "愛知県", "西尾市", "以下に掲載がない場合"},
                          {"23213", "4440427", "愛知県", "西尾市", "一色町赤羽"}}));
    WriteBytes(dir.File("changes.csv"), "愛知県,幡豆郡一色町,西尾市,平成23年4月1日\n");
    const TaveskRun built = RunTavesk({"mkdic", dir.File("KEN_ALL.CSV"), "--changes",
                                       dir.File("changes.csv"), "-o", dir.File("PostCode")});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("1 former names kept"), std::string::npos) << built.out;

    const std::string dic = dir.File("PostCode.idx");
    const TaveskRun run = RunTavesk(
        {"--dic", dic, "resolve", "--json", "幡豆郡一色町赤羽１２－３", "西尾市一色町赤羽"});
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const json former = json::parse(lines[0]);
    // 幡豆郡一色町 followed by 赤羽 has to become 西尾市 with the town 一色町赤羽, so the former town's name moves
    // into szAddress2, in front of the rest １２－３. The second address uses the present name, and
    // its `former` is null.
    EXPECT_EQ(former["szPostCode"], "444-0427");
    EXPECT_EQ(former["szAddress2"], "一色町赤羽１２－３");
    EXPECT_EQ(former["former"], "幡豆郡一色町");
    EXPECT_TRUE(json::parse(lines[1])["former"].is_null());

    const TaveskRun explain = RunTavesk({"--dic", dic, "resolve", "--explain", "一色町赤羽"});
    EXPECT_NE(explain.out.find("reading: 愛知県幡豆郡一色町 (former name, no prefecture"),
              std::string::npos)
        << explain.out;
}

// Without --changes, mkdic builds with the change list it carries; --no-changes builds without.
TEST(TaveskResolve, MkdicBuildsWithItsOwnChangeListUnlessTold) {
    CTempDir dir;
    WriteBytes(dir.File("KEN_ALL.CSV"),
               KenAllCsv({{"23213", "4450000", "愛知県", "西尾市", "以下に掲載がない場合"},
                          {"23213", "4440427", "愛知県", "西尾市", "一色町赤羽"}}));
    // Both passes build into the same PostCode files, the second replacing the first. With the
    // carried list the old name gives 444-0427; with --no-changes the same address has no code,
    // which shows that the answer came from the list and not from the records alone.
    for (const auto& [option, code] : {std::pair{"", "444-0427"}, std::pair{"--no-changes", ""}}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args = {"mkdic", "-q", dir.File("KEN_ALL.CSV"), "-o",
                                         dir.File("PostCode")};
        if (*option) args.push_back(option);
        ASSERT_EQ(RunTavesk(args).status, 0);
        const TaveskRun run = RunTavesk({"--dic", dir.File("PostCode.idx"), "resolve", "--json",
                                         "愛知県幡豆郡一色町赤羽１２－３"});
        EXPECT_EQ(json::parse(run.out)["szPostCode"], code) << run.out;
    }
    EXPECT_EQ(RunTavesk({"mkdic", dir.File("KEN_ALL.CSV"), "--no-changes", "--changes", "x", "-o",
                         dir.File("PostCode")})
                  .status,
              2);
}

}  // namespace

namespace {

// A town split by its notes, named alone, and the same with a number that decides.
TEST(TaveskCandidates, UndecidedTownsListTheirRecordsInEveryOutput) {
    if (NationalDictionaryPrefix().empty())
        GTEST_SKIP() << "no national file at " TAVESK_SHARED_DATA "/ken_all.zip";
    const std::string dic = NationalDictionaryPrefix() + ".idx";
    const std::string undecided = "北海道札幌市南区常盤";
    // The variable json hides the alias json, but a name in front of :: is looked up among types
    // and namespaces alone, so json::parse below still means the library's class.
    const TaveskRun json = RunTavesk({"--dic", dic, "resolve", "--json", undecided});
    const auto answer = json::parse(Lines(json.out).at(0));
    EXPECT_EQ(answer["szPostCode"], "005-0863");  // the stated answer: 常盤（その他）
    EXPECT_EQ(answer["match"], "undecided");
    EXPECT_EQ(answer["candidates"],
              json::parse(R"([{"code":"005-0865","town":"常盤","note":"１～１３１番地"},)"
                          R"({"code":"005-0863","town":"常盤","note":"その他"}])"));

    // The first row names the town alone. The second adds 200, which lies outside １～１３１, so the
    // number decides: its match is town and its candidates field stays empty, hence the comma at
    // the end of that line.
    const std::string input = "address\n" + undecided + "\n" + undecided + "200\n";
    const TaveskRun batch =
        RunTavesk({"--dic", dic, "batch", "--header", "--column", "address", "--candidates"},
                  WithInput(input));
    const std::vector<std::string> lines = Lines(batch.out);
    ASSERT_EQ(lines.size(), 3u) << batch.out << batch.err;
    EXPECT_EQ(lines[0], "address,szPostCode,szAddress1,szAddress2,szBarcode,match,candidates");
    EXPECT_TRUE(lines[1].ends_with(
        ",undecided,\"005-0865 常盤（１～１３１番地）,005-0863 常盤（その他）\""))
        << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",town,")) << lines[2];
    EXPECT_NE(batch.err.find("town 1, undecided 1,"), std::string::npos) << batch.err;
    const TaveskRun both =
        RunTavesk({"--dic", dic, "batch", "--codes", "--candidates"}, WithInput("1000001\n"));
    EXPECT_EQ(both.status, 2);
}

}  // namespace
