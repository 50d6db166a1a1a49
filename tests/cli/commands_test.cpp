// The command line as a user meets it: help, usage errors, exit statuses, the choice of the
// dictionary, and the subcommands on the fixture dictionary.
#include <gtest/gtest.h>

#include <algorithm>

#include "CliFixture.h"
#include "TaveskProcess.h"

namespace {

// Each subcommand is asked for help with no dictionary named, and must succeed with an empty
// standard error, so a help text printed to the error stream fails here.
TEST(TaveskCommandLine, HelpOnEveryCommand) {
    for (const char* command :
         {"address", "choice", "resolve", "barcode", "batch", "host", "info"}) {
        const TaveskRun run = RunTavesk({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find(std::string("tavesk")), std::string::npos) << command;
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
        EXPECT_EQ(run.err, "") << command;
    }
    const TaveskRun top = RunTavesk({"--help"});
    EXPECT_EQ(top.status, 0);
    // This list is not the one above: mkdic takes the place of info, so nothing here demands that
    // the top help mention info.
    for (const char* command :
         {"address", "choice", "resolve", "barcode", "batch", "host", "mkdic"}) {
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
    }
}

TEST(TaveskCommandLine, HelpCommandAndVersion) {
    // help COMMAND is COMMAND --help, for the commands of both programs and mkdic's own line.
    for (const char* command : {"address", "batch", "serve", "mkdic"}) {
        const TaveskRun help = RunTavesk({"help", command});
        EXPECT_EQ(help.status, 0) << command << help.err;
        // The two texts are compared whole, so a change of wording has to show in both forms of
        // the request.
        EXPECT_EQ(help.out, RunTavesk({command, "--help"}).out) << command;
        EXPECT_NE(help.out.find("usage: tavesk"), std::string::npos) << command;
    }
    EXPECT_EQ(RunTavesk({"help"}).out, RunTavesk({"--help"}).out);
    // Asked about itself, help answers with the top text, while a name that is no command is a
    // usage error with status 2.
    EXPECT_EQ(RunTavesk({"help", "help"}).out, RunTavesk({"--help"}).out);
    EXPECT_EQ(RunTavesk({"help", "frobnicate"}).status, 2);

    const TaveskRun version = RunTavesk({"--dic", FixtureDic(), "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    const auto lines = Lines(version.out);
    // The checks below index the first three lines, so a shorter output has to end the test here.
    ASSERT_GE(lines.size(), 3u) << version.out;
    // rfind with position 0 tries only the start of the string: 0 means the line begins with the
    // text, npos that it does not. The version itself stays open.
    EXPECT_EQ(lines[0].rfind("tavesk ", 0), 0u);
    EXPECT_EQ(lines[1], "dictionary: " + FixtureDic());
    EXPECT_EQ(lines[2].rfind("edition: ", 0), 0u);
    EXPECT_EQ(RunTavesk({"--dic", FixtureDic(), "version"}).out, version.out);
}

// All cases share one shape of failure: status 2, nothing on standard output, and one error line
// that starts with the program's name and ends by pointing to the help.
TEST(TaveskCommandLine, UsageErrorsExitTwoWithOneClearLine) {
    // The first, empty list is tavesk run with no arguments at all. The values 0 for --jobs and
    // --column are refused like words, so both count from one.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"address"},
        {"address", "--bogus", "1000005"},
        {"--encoding", "latin1", "address", "1000005"},
        {"choice", "a", "b"},
        {"resolve"},
        {"batch", "--jobs", "0"},
        {"batch", "--jobs", "many"},
        {"batch", "--column", "住所"},
        {"batch", "--column", "0"},
        {"host", "--dialog", "gui"},
        {"barcode", "東京都千代田区丸の内１丁目"},
        {"--dic"},
    };
    for (const auto& args : cases) {
        // A working dictionary comes from the environment, so that a status of 2 is due to the
        // arguments and cannot be hidden by the 3 of a missing dictionary.
        const TaveskRun run = RunTavesk(args, WithEnv("TAVESK_DIC", FixtureDic()));
        // The arguments joined for the failure message, so that the case can be told from the
        // others: {"batch", "--jobs", "0"} shows as "batch --jobs 0 ".
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        // ASSERT leaves the whole test, not just this round, so the cases after a failing one are
        // not run.
        ASSERT_EQ(Lines(run.err).size(), 1u) << shown << run.err;
        EXPECT_EQ(run.err.rfind("tavesk: ", 0), 0u) << shown << run.err;
        EXPECT_TRUE(run.err.ends_with("; see `tavesk --help`\n")) << shown << run.err;
    }
}

// Status 3 is kept for a dictionary that cannot be opened, apart from 2 for usage and 1 for a
// lookup that finds nothing.
TEST(TaveskDictionary, MissingDictionaryExitsThree) {
    CTempDir empty;
    const std::string missing = empty.File("none.idx");
    const TaveskRun byOption = RunTavesk({"--dic", missing, "address", "1000005"});
    EXPECT_EQ(byOption.status, 3);
    EXPECT_EQ(byOption.out, "");
    // The whole message is compared, the system's own error text included. The path lies in a
    // temporary folder and so has to be put in at run time.
    EXPECT_EQ(byOption.err, "tavesk: cannot open the dictionary index " + missing +
                                ": No such file or directory\n");

    const TaveskRun byEnv = RunTavesk({"choice"}, WithEnv("TAVESK_DIC", missing));
    EXPECT_EQ(byEnv.status, 3);
    EXPECT_NE(byEnv.err.find(missing), std::string::npos);

    // An index without its data file beside it.
    WriteBytes(empty.File("lone.idx"), ReadBytes(FixtureDic()));
    // lone.idx is a full copy of the fixture's index, so the index itself opens and the failure
    // can only be about lone.dat, the same name with the other extension.
    const TaveskRun lone = RunTavesk({"--dic", empty.File("lone.idx"), "resolve", "x"});
    EXPECT_EQ(lone.status, 3);
    EXPECT_EQ(lone.err, "tavesk: cannot open the data file " + empty.File("lone.dat") +
                            " of the dictionary " + empty.File("lone.idx") +
                            ": No such file or directory\n");

    // A damaged index: the control's message alone, which names the file.
    WriteBytes(empty.File("short.idx"), ReadBytes(FixtureDic()).substr(0, 100));
    // The data file exists, though empty, so that its absence cannot be what is reported in place
    // of the cut index.
    WriteBytes(empty.File("short.dat"), "");
    const TaveskRun damaged = RunTavesk({"--dic", empty.File("short.idx"), "address", "1000005"});
    EXPECT_EQ(damaged.status, 3);
    ASSERT_EQ(Lines(damaged.err).size(), 1u) << damaged.err;
    // Only the start of the line and the path are held fixed; the wording between them may change.
    EXPECT_EQ(damaged.err.rfind("tavesk: ", 0), 0u) << damaged.err;
    EXPECT_NE(damaged.err.find(empty.File("short.idx")), std::string::npos) << damaged.err;
}

TEST(TaveskDictionary, OptionBeatsEnvironmentAndMayFollowTheCommand) {
    CTempDir empty;
    // --dic wins over TAVESK_DIC, before or after the subcommand.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--dic", FixtureDic(), "address", "1000005"},
                                               {"address", "--dic", FixtureDic(), "1000005"},
                                               {"address", "--dic=" + FixtureDic(), "1000005"}}) {
        // The path in the environment does not exist and would give status 3. Any other status
        // therefore shows that --dic was used, wherever it stood.
        const TaveskRun run = RunTavesk(args, WithEnv("TAVESK_DIC", empty.File("x.idx")));
        EXPECT_NE(run.status, 3) << run.err;
    }
    // The reverse case: a bad option beside a good environment must still fail, so there is no
    // falling back to TAVESK_DIC.
    const TaveskRun run = RunTavesk({"--dic", empty.File("x.idx"), "address", "1"},
                                    WithEnv("TAVESK_DIC", FixtureDic()));
    EXPECT_EQ(run.status, 3);
}

}  // namespace

namespace {

// The list is taken by value, so the insertion changes only this copy. The option goes in front of
// the subcommand, which leaves the tests free to put "--" or further options after it.
TaveskRun OnFixture(std::vector<std::string> args) {
    args.insert(args.begin(), {"--dic", FixtureDic()});
    return RunTavesk(args);
}

TEST(TaveskAddress, OneLinePerCodeAndExitOneWhenOneFindsNothing) {
    // Five codes give five lines in the order asked, repeats included. The last one is written
    // with the postal mark, full-width digits and a full-width dash.
    const TaveskRun found =
        OnFixture({"address", "1000005", "100-0005", "1006990", "5300001", "〒１００－０００５"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out,
              "東京都千代田区丸の内\n東京都千代田区丸の内\n東京都千代田区丸の内\n"
              "大阪府大阪市北区梅田\n東京都千代田区丸の内\n");
    EXPECT_EQ(found.err, "");

    // After "--" the text "--123456" is a code and not an option, and gets an answer of its own.
    // So four codes give four lines, and one success among them does not save the status from
    // being 1.
    const TaveskRun missing = OnFixture({"address", "1000005", "9999999", "12", "--", "--123456"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out,
              "東京都千代田区丸の内\nERROR:該当の住所が見つかりません\n"
              "ERROR:郵便番号の指定が間違っています\nERROR:該当の住所が見つかりません\n");
}

TEST(TaveskAddress, CodesFromStandardInputAsPeopleTypeThem) {
    // A space or a full-width space between the parts is a hyphen; a letter O for a zero is a
    // wrong code, not a code of no address.
    TaveskOptions options = WithInput("1000005\n100 0005\r\n１００　０００５\n1OO0005\n\n");
    // The "-" is replaced by the input lines at its own place, so 5300001 is answered last. Five
    // input lines and one argument make six answers: the carriage return does no harm, and the
    // empty line counts as a wrong code.
    const TaveskRun run = RunTavesk({"--dic", FixtureDic(), "address", "-", "5300001"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "東京都千代田区丸の内\n東京都千代田区丸の内\n東京都千代田区丸の内\n"
              "ERROR:郵便番号の指定が間違っています\nERROR:郵便番号の指定が間違っています\n"
              "大阪府大阪市北区梅田\n");
    // In JSON the code is repeated just as typed, and the error's own code tells a malformed one
    // (bad-code) from one without an address (not-found).
    const TaveskRun json = RunTavesk({"--dic", FixtureDic(), "address", "--json", "-"},
                                     WithInput("1OO0005\n9999999\n"));
    EXPECT_EQ(
        json.out,
        R"({"code":"1OO0005","error":{"code":"bad-code","message":"郵便番号の指定が間違っています"}})"
        "\n"
        R"({"code":"9999999","error":{"code":"not-found","message":"該当の住所が見つかりません"}})"
        "\n");
}

TEST(TaveskChoice, PrefecturesMunicipalitiesTownsAndNothing) {
    const TaveskRun all = OnFixture({"choice"});
    EXPECT_EQ(all.status, 0);
    ASSERT_EQ(Lines(all.out).size(), 1u);
    // Only the start of the list is fixed, which also settles that Tokyo comes first and that
    // commas separate the names.
    EXPECT_EQ(all.out.rfind("東京都,神奈川県,千葉県,", 0), 0u) << all.out;

    const TaveskRun tokyo = OnFixture({"choice", "--lines", "東京都"});
    EXPECT_EQ(tokyo.status, 0);
    EXPECT_EQ(tokyo.out, "千代田区\n中央区\n");

    const TaveskRun towns = OnFixture({"choice", "東京都千代田区", "--lines"});
    EXPECT_EQ(towns.status, 0);
    std::vector<std::string> names = Lines(towns.out);
    // The order of the towns is not what is tested, so they are sorted. The expected names must
    // then stand in the byte order of their UTF-8 text.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"丸の内", "千代田", "霞が関"}));

    // A municipality without its prefecture, an address already complete with its town, and a name
    // with a byte that is not UTF-8 all find nothing.
    for (const char* nothing : {"千代田区", "東京都千代田区丸の内", "東京都\xff"}) {
        const TaveskRun none = OnFixture({"choice", nothing});
        EXPECT_EQ(none.status, 1) << nothing;
        EXPECT_EQ(none.out, "\n") << nothing;
    }
    // With --lines an empty result prints nothing at all, whereas the comma form above still ends
    // its empty line.
    EXPECT_EQ(OnFixture({"choice", "--lines", "千代田区"}).out, "");
}

TEST(TaveskEncoding, Cp932ArgumentsAndOutput) {
    const TaveskRun address = OnFixture({"--encoding", "cp932", "address", "1000005"});
    EXPECT_EQ(address.out, Sj("東京都千代田区丸の内") + "\n");
    // The option is given here after the subcommand, with "=" and in capitals, and must also
    // govern how the argument's bytes are read.
    const TaveskRun choice = OnFixture({"choice", "--encoding=CP932", Sj("東京都")});
    EXPECT_EQ(choice.status, 0);
    EXPECT_EQ(choice.out, Sj("千代田区,中央区") + "\n");
    // The same bytes read as UTF-8 are not a prefecture.
    EXPECT_EQ(OnFixture({"choice", Sj("東京都")}).status, 1);
}

}  // namespace

namespace {

TEST(TaveskMkdic, ForwardsToTheBuilder) {
    const TaveskRun usage = RunTavesk({"mkdic"});
    EXPECT_EQ(usage.status, 2);
    // The hint names mkdic's own help, unlike the usage errors of the other commands.
    EXPECT_EQ(usage.err, "tavesk: no SOURCE given; see `tavesk mkdic --help`\n");

    CTempDir dir;
    const TaveskRun bad = RunTavesk({"mkdic", dir.File("none.csv"), "-o", dir.File("x")});
    EXPECT_EQ(bad.status, 1);
    ASSERT_EQ(Lines(bad.err).size(), 1u) << bad.err;
    EXPECT_EQ(bad.err, "tavesk: cannot open " + dir.File("none.csv") +
                           ": No such file or directory (nothing written)\n");
    // A failed build must leave no index behind, as its message says.
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.idx")));
}

TEST(TaveskAddress, ReadErrorOfTheDataFileIsOneLineAndExitOne) {
    CTempDir dir;
    WriteBytes(dir.File("cut.idx"), ReadBytes(FixtureDic()));
    // The index is whole but the data file ends after 20 bytes, so the dictionary opens and the
    // failure comes only when the address is read. That is why the status is 1 and not 3.
    WriteBytes(dir.File("cut.dat"), ReadBytes(FixtureFolder().File("PostCode.dat")).substr(0, 20));
    const TaveskRun run = RunTavesk({"--dic", dir.File("cut.idx"), "address", "1000005"});
    EXPECT_EQ(run.status, 1);
    // The blank line keeps the output at one line per code; the reason goes to standard error
    // under the code it belongs to.
    EXPECT_EQ(run.out, "\n");
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("tavesk: 1000005: ", 0), 0u) << run.err;
}

}  // namespace

namespace {

TEST(TaveskInfo, CountsWhatTheDictionaryHolds) {
    const TaveskRun run = RunTavesk({"info"}, WithEnv("TAVESK_DIC", FixtureDic()));
    EXPECT_EQ(run.status, 0);
    // These lines must open the output. substr from 0 stops at the end of a shorter text, which
    // then fails the comparison and does not throw.
    const std::string counts = "dictionary: " + FixtureDic() +
                               "\nprefectures: 3\nmunicipalities: 4\n"
                               "edition: not recorded (built from KEN_ALL alone)\n";
    EXPECT_EQ(run.out.substr(0, counts.size()), counts);
    // Then the time it was loaded (and the file, when the path leads through a symlink).
    EXPECT_NE(run.out.find("loaded: 20"), std::string::npos) << run.out;
}

}  // namespace
