// tavesk batch: CSV in, the same CSV out with five result columns, in order, nothing dropped.
#include <gtest/gtest.h>

#include <regex>

#include "CliFixture.h"
#include "ReadingsFixture.h"
#include "TaveskProcess.h"

namespace {

// The tests feed small made-up CSV to tavesk batch and compare its output, notes and exit status
// with texts written out or built beside the input. Most addresses are nowhere, which resolves to
// nothing, so the expected columns do not hang on dictionary data; the readings and postcode tests
// use a second dictionary and real places. Input goes in through standard input unless a test
// names files. The notes on malformed rows come first on standard error and the summary last, and
// its rows per second change from run to run, so it is matched by pattern or by its beginning.
TaveskRun Batch(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> all = {"--dic", FixtureDic(), "batch"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTavesk(all, WithInput(input));
}

// Picks out the summary, which follows any notes; "" when nothing was printed.
std::string LastLine(const std::string& text) {
    const auto lines = Lines(text);
    return lines.empty() ? "" : lines.back();
}

// The output with one worker is the reference for the output with five, so the test needs no
// expected text of its own.
TEST(TaveskBatch, LongInputsKeepOrderAndLineNumbersWhateverTheJobs) {
    // Many chunks of plain lines, with quoted, malformed, CRLF and empty lines among them.
    std::string input = "id,address\n";
    for (int i = 1; i <= 1500; ++i) {
        const std::string n = std::to_string(i);
        // The four divisors are primes, and even the smallest product, 97 * 211 = 20467, is beyond
        // 1500, so no row falls under two branches and their order does not matter.
        if (i % 211 == 0) {
            input += n + ",\"two\nlines\"\n";
        } else if (i % 307 == 0) {
            input += n + ",bad\"quote\n";
        } else if (i % 97 == 0) {
            input += n + ",nowhere\r\n";
        } else if (i % 401 == 0) {
            input += "\n";
        } else {
            input += n + ",nowhere " + n + "\n";
        }
    }
    const TaveskRun one = Batch({"--header", "--column", "address", "--jobs", "1"}, input);
    const TaveskRun many = Batch({"--header", "--column", "address", "--jobs", "5"}, input);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.out.find("307,bad\"quote,,,,,\n"), one.out.find("307,bad\"quote,,,,,\n"));
    const auto err = Lines(many.err);
    // Row 307 is on line 309: the header, and the second line of row 211, come before it.
    ASSERT_FALSE(err.empty());
    // The notes must come in line order too. Before row 307 only rows 97, 194, 211 and 291 are
    // unusual, and their CRLF or quoted line end is well formed, so this note is the first.
    EXPECT_EQ(err[0], "tavesk: line 309: a quote inside an unquoted field; passed through");
    // Only the number of lines is compared, because the rate in the summary differs between the
    // two runs.
    EXPECT_EQ(Lines(one.err).size(), err.size());
}

TEST(TaveskBatch, MalformedRowsArePassedThroughWithTheirLineNumbers) {
    const std::string input =
        "id,address\n"
        "1,nowhere\n"
        "2,\"bad\"x\n"
        "3,\"multi\nline\",more\n"
        "4,ab\"c\n"
        "5,\"open\n"
        "6,nowhere\n"
        "7\n";
    const TaveskRun run = Batch({"--header", "--column", "address"}, input);
    EXPECT_EQ(run.status, 1);
    // A malformed row gets five empty fields, while a row that was looked up without success has
    // none in the last: the match column tells the two apart. The open quote of row 5 does not
    // swallow row 6.
    EXPECT_EQ(run.out,
              "id,address,szPostCode,szAddress1,szAddress2,szBarcode,match\n"
              "1,nowhere,,,,,none\n"
              "2,\"bad\"x,,,,,\n"
              "3,\"multi\nline\",more,,,,,none\n"
              "4,ab\"c,,,,,\n"
              "5,\"open,,,,,\n"
              "6,nowhere,,,,,none\n"
              "7,,,,,\n");
    const auto err = Lines(run.err);
    // Four notes and the summary; the check must stop the test here, since the lines below index
    // up to err[4].
    ASSERT_EQ(err.size(), 5u) << run.err;
    EXPECT_EQ(err[0], "tavesk: line 3: text after a closing quote; passed through");
    EXPECT_EQ(err[1], "tavesk: line 6: a quote inside an unquoted field; passed through");
    EXPECT_EQ(err[2], "tavesk: line 7: a quoted field that is not closed; passed through");
    EXPECT_EQ(err[3], "tavesk: line 9: no column 2 (the row has 1); passed through");
    // 7 rows are 3 failed (1, 3 and 6) and 4 malformed. The header is not counted.
    EXPECT_TRUE(std::regex_match(
        err[4], std::regex(R"(tavesk: 7 rows, 0 resolved, 3 failed, 4 malformed, \d+ rows/s; )"
                           R"(match: building 0, number 0, town 0, undecided 0, municipality 0, )"
                           R"(prefecture 0, )"
                           R"(none 3)")))
        << err[4];
}

TEST(TaveskBatch, OrderKeptAcrossWorkersWithLineEndsAsTheyCame) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string row = "\"row " + std::to_string(i) + "\",nowhere" + std::to_string(i);
        // Every third row ends in CRLF, so neighbouring rows differ and a single line end chosen
        // for the whole output would show. The result columns go in before the line end.
        const std::string end = i % 3 == 0 ? "\r\n" : "\n";
        input += row + end;
        expected += row + ",,,,,none" + end;
    }
    // The output must not gain a line end that the input lacks. This row makes the total 20001.
    input += "last,nowhere";  // no line end at the end of the input
    expected += "last,nowhere,,,,,none";
    for (const char* jobs : {"1", "4"}) {
        const TaveskRun run = Batch({"--jobs", jobs, "--column", "2"}, input);
        EXPECT_EQ(run.status, 1);
        // A plain comparison, so that a failure does not print 20001 rows twice.
        EXPECT_TRUE(run.out == expected) << "jobs " << jobs << ": output differs";
        EXPECT_TRUE(std::regex_match(
            LastLine(run.err),
            std::regex(R"(tavesk: 20001 rows, 0 resolved, 20001 failed, 0 malformed, \d+ rows/s; )"
                       R"(match: .*, none 20001)")))
            << run.err;
    }
}

TEST(TaveskBatch, InputAndOutputFilesAndAnEmptyInput) {
    CTempDir dir;
    WriteBytes(dir.File("in.csv"), "a,nowhere\n");
    const TaveskRun run = Batch({"--input", dir.File("in.csv"), "--output", dir.File("out.csv"),
                                 "--column", "2", "--no-progress"},
                                "");
    EXPECT_EQ(run.status, 1);
    // With --output nothing may reach standard output.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(dir.File("out.csv")), "a,nowhere,,,,,none\n");

    const TaveskRun empty = Batch({}, "");
    // Without --header an empty input is a run of zero rows in which none failed, hence 0. With
    // --header it is a usage error, as batch_output_test.cpp checks.
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_TRUE(std::regex_match(LastLine(empty.err), std::regex(R"(tavesk: 0 rows, .*)")));

    EXPECT_EQ(Batch({"--input", dir.File("missing.csv")}, "").status, 5);
    // A name missing from the header gives 2, a wrong request; a file that cannot be opened gives
    // 5.
    EXPECT_EQ(Batch({"--header", "--column", "zip"}, "a,b\n").status, 2);
}

TEST(TaveskBatch, BytesOutsideTheAddressColumnPassUnchanged) {
    // Code page 932 in, code page 932 out; and bytes that are not UTF-8 survive a UTF-8 run.
    const std::string cp932Row = Sj("山田太郎") + ",nowhere," + Sj("備考") + "\n";
    const TaveskRun cp932 = Batch({"--column", "2"}, cp932Row);
    // The row's own line end is taken off, the five columns added and the line end put back; the
    // bytes before them stay as they were.
    EXPECT_EQ(cp932.out, cp932Row.substr(0, cp932Row.size() - 1) + ",,,,,none\n");
    const TaveskRun sjis =
        RunTavesk({"--dic", FixtureDic(), "--encoding", "cp932", "batch", "--column", "2"},
                  WithInput(cp932Row));
    EXPECT_EQ(sjis.out, cp932.out);
}

TEST(TaveskBatch, OverlongLineIsPassedThroughInFull) {
    // 3 MiB against a limit of 1 MiB, so the line passes the limit well before its end is reached.
    const std::string longField(std::size_t{3} << 20, 'x');
    const std::string input = "1,nowhere\n" + longField + "\n2,nowhere\n";
    const TaveskRun run = Batch({"--column", "2"}, input);
    // The long line counts as one malformed row: all its bytes, then five empty fields. The row
    // after it is looked up as usual.
    EXPECT_TRUE(run.out == "1,nowhere,,,,,none\n" + longField + ",,,,,\n2,nowhere,,,,,none\n");
    EXPECT_NE(run.err.find("tavesk: line 2: a line longer than 1 MiB; passed through"),
              std::string::npos)
        << run.err.substr(0, 500);
}

// The reading goes only as far as the match does: to the town, to the municipality, or empty for
// rows without a match and malformed ones.
TEST(TaveskBatch, KanaAppendsTheReadingAsASixthColumn) {
    const std::string input =
        "id,address\n"
        "1,東京都千代田区丸の内2-7-2\n"  // to the town
        "2,愛知県清須市どこか\n"         // to the municipality only
        "3,札幌市中央区大通西5丁目\n"    // the town's reading without its note's
        "4,nowhere\n"                    // nothing
        "5,\"bad\"x\n";                  // malformed
    const std::vector<std::string> args = {"--dic",    ReadingsFixtureDic(), "batch",
                                           "--header", "--column",           "address"};
    std::vector<std::string> withKana = args;
    withKana.push_back("--kana");
    const TaveskRun kana = RunTavesk(withKana, WithInput(input));
    EXPECT_EQ(kana.status, 1);
    const std::vector<std::string> lines = Lines(kana.out);
    ASSERT_EQ(lines.size(), 6u) << kana.out;
    EXPECT_EQ(lines[0], "id,address,szPostCode,szAddress1,szAddress2,szBarcode,match,kana");
    EXPECT_TRUE(lines[1].ends_with(",town,トウキョウトチヨダクマルノウチ")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",municipality,アイチケンキヨスシ")) << lines[2];
    EXPECT_TRUE(lines[3].ends_with(",ホッカイドウサッポロシチュウオウクオオドオリニシ"))
        << lines[3];
    EXPECT_EQ(lines[4], "4,nowhere,,,,,none,");
    // Six commas: the five usual columns and the kana column, all empty.
    EXPECT_EQ(lines[5], "5,\"bad\"x,,,,,,");
    // Without --kana the output is the same but for the column.
    const TaveskRun plain = RunTavesk(args, WithInput(input));
    std::string stripped;
    // No reading holds a comma, so the last comma starts the kana column: "4,nowhere,,,,,none,"
    // becomes "4,nowhere,,,,,none". The header loses its ",kana" in the same way.
    for (const std::string& line : lines) stripped += line.substr(0, line.rfind(',')) + "\n";
    EXPECT_EQ(plain.out, stripped);
}

}  // namespace

namespace {

// --codes turns the lookup round and appends ten columns. The typed code stays as it came, and
// postcode gives it in one form: 452 0961 becomes 452-0961.
TEST(TaveskBatch, CodesToAddressesWithEveryTownOnRequest) {
    const std::string input =
        "id,郵便番号\n"
        "1,1000005\n"
        "2,452 0961\n"   // two towns
        "3,1008241\n"    // two offices at one address
        "4,1OO0005\n"    // letters: no code
        "5,〒100-8644";  // a PO box, on a last line without its line end
    const std::vector<std::string> args = {"--dic",   ReadingsFixtureDic(), "batch",
                                           "--codes", "--column",           "郵便番号"};
    const TaveskRun first = RunTavesk(args, WithInput(input));
    EXPECT_EQ(first.status, 1) << first.err;
    // The last column, towns, counts the code's records even when only the first is printed, so
    // rows 2 and 3 show 2. A code that is not found has nine empty fields and 0.
    EXPECT_EQ(
        first.out,
        "id,郵便番号,postcode,prefecture,municipality,town,kind,office,prefecture_kana,"
        "municipality_kana,town_kana,towns\n"
        "1,1000005,100-0005,東京都,千代田区,丸の内,area,,トウキョウト,チヨダク,マルノウチ,1\n"
        "2,452 0961,452-0961,愛知県,清須市,春日明河原,area,,アイチケン,キヨスシ,"
        "ハルヒアケガワラ,2\n"
        "3,1008241,100-8241,東京都,千代田区,丸の内１丁目３番地３号,office,"
        "株式会社　みずほ銀行,トウキョウト,チヨダク,マルノウチ,2\n"
        "4,1OO0005,,,,,,,,,,0\n"
        "5,〒100-8644,100-8644,東京都,千代田区,大手町１丁目７－２（銀座郵便局私書箱第４３３号）"
        ",po-box,株式会社　産業経済新聞社,トウキョウト,チヨダク,,1");  // no area record names
                                                                       // 大手町
    EXPECT_EQ(LastLine(first.err).rfind("tavesk: 5 rows, 4 found, 1 failed, 0 malformed", 0), 0u)
        << first.err;

    std::vector<std::string> every = args;
    every.push_back("--all-towns");
    const std::vector<std::string> lines = Lines(RunTavesk(every, WithInput(input)).out);
    // The header, then 1 + 2 + 2 + 1 + 1 rows: codes 2 and 3 are repeated for each of their
    // records, which moves the second office of code 3 to lines[5].
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2].substr(0, lines[2].rfind(",春日")), "2,452 0961,452-0961,愛知県,清須市");
    EXPECT_EQ(lines[3],
              "2,452 0961,452-0961,愛知県,清須市,春日一番割,area,,アイチケン,キヨスシ,"
              "ハルヒイチバンワリ,2");
    EXPECT_NE(lines[5].find("株式会社　みずほフィナンシャルグループ"), std::string::npos);

    for (const char* wrong : {"--all-towns", "--kana"}) {
        std::vector<std::string> alone = {"--dic", ReadingsFixtureDic(), "batch", wrong};
        // The two options are wrong in opposite ways: --all-towns without --codes, and --kana
        // together with it.
        if (std::string(wrong) == "--kana") alone.push_back("--codes");
        EXPECT_EQ(RunTavesk(alone, WithInput(input)).status, 2) << wrong;
    }
}

TEST(TaveskBatch, CodesStoredAsNumbersGetTheirLeadingZerosBack) {
    // A spreadsheet keeps 0600042 as the number 600042; a code with a hyphen is as typed.
    const std::string input = "600042\n0600042\n60-0042\n60042\n1000005\n";
    // With neither --column nor --header the only column is read and the first line counts as
    // data: five rows in, five out.
    const TaveskRun run = RunTavesk(
        {"--dic", ReadingsFixtureDic(), "batch", "--no-progress", "--codes"}, WithInput(input));
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.err;
    // Cut before the municipality, which leaves the typed code, the code with its zero restored
    // and the prefecture.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(",札幌")), "600042,060-0042,北海道");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(",札幌")), "0600042,060-0042,北海道");
    // The hyphen marks the code as typed by hand, so its missing zero is not filled in.
    EXPECT_EQ(lines[2], "60-0042,,,,,,,,,,0");
    EXPECT_EQ(lines[3], "60042,,,,,,,,,,0") << "006-0042 is no code";
    // 17 bytes are the typed code and the postcode with their commas: 7 + 1 + 8 + 1. Seven digits
    // need no zero.
    EXPECT_EQ(lines[4].substr(0, 17), "1000005,100-0005,");
}

}  // namespace
