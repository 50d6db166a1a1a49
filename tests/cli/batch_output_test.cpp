// tavesk batch never loses an earlier result: an output that is the input is refused, a run that
// fails before or after its first row leaves the earlier file as it was, and so does a signal at
// any point of a long run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "CliFixture.h"
#include "TaveskProcess.h"

namespace {

// Apart from the last, these tests put a known result in the output's place, run tavesk so that it
// is refused, fails, finishes or is stopped by a signal, and compare the file's bytes afterwards.
// The first two work on small lists in a temporary folder of their own; the signal tests share one
// input of a million rows, written once before them. Exit status and error text tell the ways of
// ending apart, and a search for names ending in .partial shows whether an unfinished output
// stayed behind.
constexpr const char* kEarlier = "id,address,szPostCode\n1,earlier,100-0005\n";
// The row nowhere resolves to nothing, so even a complete run over this list exits with 1, not 0.
constexpr const char* kList = "id,address\n1,東京都千代田区丸の内1-1\n2,nowhere\n";

// Looks only at the folder itself, not below it, so an output under test has to lie directly in
// dir.
std::vector<std::string> PartialFiles(const CTempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".partial")) found.push_back(name);
    }
    return found;
}

// Each case runs with the same earlier out.csv in place and must end with its own status and
// message while both out.csv and the input keep their bytes.
TEST(TaveskBatchOutput, NoWayOfFailingLosesAnEarlierResult) {
    CTempDir dir;
    WriteBytes(dir.File("list.csv"), kList);
    std::filesystem::create_symlink(dir.File("list.csv"), dir.File("link.csv"));
    // A hard link is a second name for the same file with no path leading back to the first, so
    // comparing resolved paths would miss it; only the file's identity shows that input and output
    // are one.
    std::filesystem::create_hard_link(dir.File("list.csv"), dir.File("hard.csv"));
    std::filesystem::create_directory(dir.File("folder"));
    WriteBytes(dir.File("empty.csv"), "");
    // Broken in both encodings: in UTF-8 \xe9 needs continuation bytes and a space follows, and in
    // CP932 neither \xe9 nor \x81 can be followed by the byte that comes next.
    WriteBytes(dir.File("latin1.csv"), "id,address\n1,caf\xe9 \x81\n");
    // Bytes that are not UTF-8 long after the part the encoding is told from.
    std::string lateBad = "id,address\n";
    for (int i = 0; i < 20000; ++i) lateBad += std::to_string(i) + ",nowhere\n";
    lateBad += "20000,\xff\xfe\n";
    WriteBytes(dir.File("late.csv"), lateBad);
    // A dictionary whose data file is empty: the index opens, every row's read fails.
    std::filesystem::copy_file(FixtureDic(), dir.File("Damaged.idx"));
    WriteBytes(dir.File("Damaged.dat"), "");

    struct Case {
        // Names the case in failure messages; it is not passed to tavesk.
        const char* what;
        std::vector<std::string> args;  // after "batch"; the output is out.csv unless given
        int status;
        const char* message;  // a part of the error line
    };
    const std::vector<Case> cases = {
        {"the input by its own name",
         {"--input", "list.csv", "--output", "list.csv"},
         2,
         "is the input file"},
        {"through ./", {"--input", "list.csv", "--output", "./list.csv"}, 2, "is the input file"},
        {"by its absolute path",
         {"--input", "list.csv", "--output", dir.File("list.csv")},
         2,
         "is the input file"},
        {"through a symlink",
         {"--input", "list.csv", "--output", "link.csv"},
         2,
         "is the input file"},
        {"through a hard link",
         {"--input", "list.csv", "--output", "hard.csv"},
         2,
         "is the input file"},
        {"a misspelt column name",
         {"--input", "list.csv", "--column", "adress"},
         2,
         "no column adress in the header; its columns: id, address"},
        {"a column beyond the header",
         {"--input", "list.csv", "--header", "--column", "9"},
         2,
         "no column 9: the header has 2 columns"},
        {"an empty input", {"--input", "empty.csv", "--header"}, 2, "the input is empty"},
        {"a folder as input", {"--input", "folder"}, 5, "cannot read folder: Is a directory"},
        {"a missing input",
         {"--input", "missing.csv"},
         5,
         "cannot open missing.csv: No such file or directory"},
        {"bytes of no encoding",
         {"--input", "latin1.csv"},
         5,
         "cannot read latin1.csv: line 2 is neither UTF-8 nor CP932 text"},
        {"an unknown encoding",
         {"--input", "list.csv", "--encoding", "latin1"},
         2,
         "unknown encoding latin1"},
        {"bad bytes after the first rows",
         {"--input", "late.csv", "--column", "2"},
         5,
         "cannot read late.csv: line 20002 is not UTF-8 text; out.csv was left as it was"},
        {"a damaged dictionary",
         {"--dic", dir.File("Damaged.idx"), "--input", "list.csv", "--column", "2"},
         4,
         "cannot be read (line 2: "},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that one case which damages the file does not make the
        // later ones fail too.
        WriteBytes(dir.File("out.csv"), kEarlier);
        std::vector<std::string> args = {"--dic", FixtureDic(), "batch", "--no-progress"};
        // The case's arguments come last. The damaged dictionary case thus gives --dic a second
        // time, after batch, and its status 4 depends on that one winning over the fixture's.
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (std::find(c.args.begin(), c.args.end(), "--output") == c.args.end()) {
            args.insert(args.end(), {"--output", "out.csv"});
        }
        TaveskOptions options;
        // The cases name their files relatively, and the messages repeat those names as given, so
        // tavesk has to run inside the folder.
        options.cwd = dir.path().string();
        const TaveskRun run = RunTavesk(args, options);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        // One line exactly: a failed run prints its error and no summary after it.
        EXPECT_EQ(Lines(run.err).size(), 1u) << c.what << ": " << run.err;
        EXPECT_EQ(ReadBytes(dir.File("out.csv")), kEarlier) << c.what;
        EXPECT_EQ(ReadBytes(dir.File("list.csv")), kList) << c.what;
        // Holds for runs refused at the start as well as for late.csv, which fails when rows have
        // already been read.
        EXPECT_TRUE(PartialFiles(dir).empty()) << c.what;
    }
}

// The output is named through a symlink here: the link must stay a link, while the file it points
// to gets the new rows and keeps its permissions.
TEST(TaveskBatchOutput, ACompletedRunReplacesTheFileKeepingItsMode) {
    CTempDir dir;
    WriteBytes(dir.File("list.csv"), kList);
    WriteBytes(dir.File("out.csv"), kEarlier);
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a file put in
    // place without copying the mode would show.
    std::filesystem::permissions(dir.File("out.csv"), std::filesystem::perms(0640));
    std::filesystem::create_symlink(dir.File("out.csv"), dir.File("out-link.csv"));
    const TaveskRun run =
        RunTavesk({"--dic", FixtureDic(), "batch", "--input", dir.File("list.csv"), "--column",
                   "address", "--output", dir.File("out-link.csv")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out-link.csv")));
    EXPECT_TRUE(
        ReadBytes(dir.File("out.csv"))
            .starts_with("id,address,szPostCode,szAddress1,szAddress2,szBarcode,match\n1,"));
    EXPECT_EQ(std::filesystem::status(dir.File("out.csv")).permissions(),
              std::filesystem::perms(0640));
    EXPECT_TRUE(PartialFiles(dir).empty());
    // A device is written as it is; its failure is told with the system's reason.
    const TaveskRun full = RunTavesk(
        {"--dic", FixtureDic(), "batch", "--input", dir.File("list.csv"), "--output", "/dev/full"});
    // Writes to /dev/full fail with ENOSPC, which makes a full disk testable without filling one.
    EXPECT_EQ(full.status, 5);
    EXPECT_EQ(Lines(full.err).front(), "tavesk: cannot write /dev/full: No space left on device");
}

// A run of many rows, ended by a signal at a random point.
class TaveskBatchSignals : public ::testing::Test {
protected:
    // Runs once for the whole suite; the tests only read big.csv, so they can share it.
    static void SetUpTestSuite() {
        s_dir = new CTempDir;
        std::string input;
        input.reserve(20 << 20);
        // No header, so rows and lines agree: 1,000,000 lines in, and as many out.
        for (int i = 0; i < 1000000; ++i) input += std::to_string(i) + ",nowhere\n";
        WriteBytes(s_dir->File("big.csv"), input);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // An empty output leaves out --output, which sends the rows to standard output.
    static std::vector<std::string> Args(const std::string& output) {
        std::vector<std::string> args = {"--dic",    FixtureDic(),
                                         "batch",    "--no-progress",
                                         "--input",  s_dir->File("big.csv"),
                                         "--column", "2",
                                         "--jobs",   "2"};
        if (!output.empty()) args.insert(args.end(), {"--output", output});
        return args;
    }
    // Owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, and valid only
    // between them.
    static CTempDir* s_dir;
};

CTempDir* TaveskBatchSignals::s_dir = nullptr;

// Ten runs are ended by SIGINT and ten by SIGKILL, each over the results of one whole run made
// first.
TEST_F(TaveskBatchSignals, SigintAndSigkillAtRandomPointsLeaveTheEarlierResults) {
    // The earlier results: a whole run, which also tells how long a run lasts.
    const std::string out = s_dir->File("out.csv");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WaitForTavesk(StartTavesk(Args(out), "", "", s_dir->File("err"))), 1)
        << ReadBytes(s_dir->File("err"));
    const auto length = std::chrono::steady_clock::now() - start;
    const std::string earlier = ReadBytes(out);
    ASSERT_EQ(std::count(earlier.begin(), earlier.end(), '\n'), 1000000);
    // Comparing hashes keeps a failure's message to two numbers; comparing the strings would print
    // megabytes.
    const std::size_t earlierHash = std::hash<std::string>()(earlier);

    // The fixed seed repeats the same random sequence, but the delays still scale with the
    // measured length of a run on this machine.
    std::mt19937 random(29);
    std::uniform_int_distribution<long> at(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(length).count());
    for (int i = 0; i < 20; ++i) {
        const int signal = i % 2 == 0 ? SIGINT : SIGKILL;
        const long delay = at(random);
        const pid_t pid = StartTavesk(Args(out), "", "", s_dir->File("err"));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // The process has not been waited for yet, so its pid cannot have passed to another one
        // even if it has already ended.
        kill(pid, signal);
        const int status = WaitForTavesk(pid);
        const std::string what =
            "signal " + std::to_string(signal) + " after " + std::to_string(delay) + " ms";
        // A run may have ended before the signal came: then it wrote the same results.
        EXPECT_TRUE(status == 128 + signal || status == 1) << what << ": " << status;
        EXPECT_EQ(std::hash<std::string>()(ReadBytes(out)), earlierHash) << what;
        const std::vector<std::string> partial = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(s_dir->path())) {
                if (entry.path().extension() == ".partial") names.push_back(entry.path());
            }
            return names;
        }();
        // SIGINT can be caught and the unfinished file removed. SIGKILL cannot, so a .partial file
        // may remain then and only the earlier results are checked.
        if (signal == SIGINT) {
            EXPECT_TRUE(partial.empty()) << what;
        }
        // Clears what a SIGKILL left, or the next round, a SIGINT one, would find it and fail.
        for (const std::string& name : partial) std::filesystem::remove(name);
    }
}

// Rows on standard output cannot be taken back, so the promise is weaker than for a file: what was
// written ends with a whole row.
TEST_F(TaveskBatchSignals, SigintOnStandardOutputStopsAtALineEnd) {
    const std::string out = s_dir->File("stdout.csv");
    std::mt19937 random(130);
    std::uniform_int_distribution<long> at(0, 300);
    for (int i = 0; i < 3; ++i) {
        const pid_t pid = StartTavesk(Args(""), "", out, s_dir->File("err"));
        // From the first rows written on: before, a loaded machine may still be starting it.
        for (int wait = 0; wait < 1000 && std::filesystem::file_size(out) == 0; ++wait) {
            // Polls every 10 ms and at most 1000 times, so a run that writes nothing gets the
            // signal after about 10 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(at(random)));
        kill(pid, SIGINT);
        const int status = WaitForTavesk(pid);
        const std::string text = ReadBytes(out);
        EXPECT_TRUE(text.empty() || text.back() == '\n');
        const std::vector<std::string> lines = Lines(text);
        if (!lines.empty()) {
            // After nowhere come four empty result fields and none as the match. A row cut short
            // would lack this ending even if a line end followed it.
            EXPECT_TRUE(lines.back().ends_with(",nowhere,,,,,none")) << lines.back();
        }
        // A fast run may end before the signal comes: then it wrote every row.
        if (status == 1) {
            EXPECT_EQ(lines.size(), 1000000u);
            continue;
        }
        // 130 is 128 + SIGINT, which is 2.
        EXPECT_EQ(status, 130);
        EXPECT_EQ(ReadBytes(s_dir->File("err")), "tavesk: interrupted\n");
    }
}

}  // namespace
