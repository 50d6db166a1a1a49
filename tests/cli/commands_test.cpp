// The command line as a user meets it: help, usage errors, exit statuses, the choice of the
// dictionary, and the subcommands on the fixture dictionary.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "TaveskProcess.h"

namespace {

TEST(TaveskCommandLine, HelpOnEveryCommand) {
    for (const char* command : {"address", "choice", "resolve", "barcode", "batch", "host"}) {
        const TaveskRun run = RunTavesk({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find(std::string("tavesk")), std::string::npos) << command;
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
        EXPECT_EQ(run.err, "") << command;
    }
    const TaveskRun top = RunTavesk({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char* command :
         {"address", "choice", "resolve", "barcode", "batch", "host", "mkdic"}) {
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
    }
}

TEST(TaveskCommandLine, UsageErrorsExitTwoWithOneClearLine) {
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
        const TaveskRun run = RunTavesk(args, WithEnv("TAVESK_DIC", FixtureDic()));
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        ASSERT_FALSE(run.err.empty()) << shown;
        EXPECT_EQ(run.err.rfind("tavesk: ", 0), 0u) << shown << run.err;
    }
}

TEST(TaveskDictionary, MissingDictionaryExitsThree) {
    CTempDir empty;
    const std::string missing = empty.File("none.idx");
    const TaveskRun byOption = RunTavesk({"--dic", missing, "address", "1000005"});
    EXPECT_EQ(byOption.status, 3);
    EXPECT_EQ(byOption.out, "");
    EXPECT_EQ(byOption.err, "tavesk: cannot open the dictionary index " + missing + "\n");

    const TaveskRun byEnv = RunTavesk({"choice"}, WithEnv("TAVESK_DIC", missing));
    EXPECT_EQ(byEnv.status, 3);
    EXPECT_NE(byEnv.err.find(missing), std::string::npos);

    // An index without its data file beside it.
    WriteBytes(empty.File("lone.idx"), ReadBytes(FixtureDic()));
    const TaveskRun lone = RunTavesk({"--dic", empty.File("lone.idx"), "resolve", "x"});
    EXPECT_EQ(lone.status, 3);
    EXPECT_EQ(lone.err, "tavesk: cannot open the data file of the dictionary " +
                            empty.File("lone.idx") + "\n");

    // A damaged index: the control's message, then the program's line.
    WriteBytes(empty.File("short.idx"), ReadBytes(FixtureDic()).substr(0, 100));
    WriteBytes(empty.File("short.dat"), "");
    const TaveskRun damaged = RunTavesk({"--dic", empty.File("short.idx"), "address", "1000005"});
    EXPECT_EQ(damaged.status, 3);
    const auto lines = Lines(damaged.err);
    ASSERT_EQ(lines.size(), 2u) << damaged.err;
    EXPECT_EQ(lines[1], "tavesk: cannot read the dictionary " + empty.File("short.idx"));
}

TEST(TaveskDictionary, OptionBeatsEnvironmentAndMayFollowTheCommand) {
    CTempDir empty;
    // --dic wins over TAVESK_DIC, before or after the subcommand.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--dic", FixtureDic(), "address", "1000005"},
                                               {"address", "--dic", FixtureDic(), "1000005"},
                                               {"address", "--dic=" + FixtureDic(), "1000005"}}) {
        const TaveskRun run = RunTavesk(args, WithEnv("TAVESK_DIC", empty.File("x.idx")));
        EXPECT_NE(run.status, 3) << run.err;
    }
    const TaveskRun run = RunTavesk({"--dic", empty.File("x.idx"), "address", "1"},
                                    WithEnv("TAVESK_DIC", FixtureDic()));
    EXPECT_EQ(run.status, 3);
}

}  // namespace
