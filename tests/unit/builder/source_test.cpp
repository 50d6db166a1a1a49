// The builder's sources (Shift-JIS or UTF-8, zip or CSV), its errors and the mkdic command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "builder/DictionaryBuilder.h"
#include "builder/MkdicCommand.h"
#include "platform/File.h"
#include "support/DictionaryFiles.h"
#include "support/KenAllFixtures.h"
#include "support/TestSupport.h"

namespace {

// The tests pick these rows by index, so their order matters. kUtf8Rows copies three of them and
// must therefore be defined after this list. The last row holds the two signs that the UTF-8
// edition writes differently.
const std::vector<KenAllRow> kRows = {
    {"01101", "0600000", "北海道", "札幌市中央区", "以下に掲載がない場合"},
    {"01101", "0640941", "北海道", "札幌市中央区", "旭ケ丘"},
    {"13101", "1000005", "東京都", "千代田区", "丸の内（次のビルを除く）"},
    {"26102", "6028368", "京都府", "京都市上京区", "北町（１～３丁目、５－２）"},
};

// The same rows as the UTF-8 edition writes them: WAVE DASH and MINUS SIGN.
const std::vector<KenAllRow> kUtf8Rows = {
    kRows[0],
    kRows[1],
    kRows[2],
    {"26102", "6028368", "京都府", "京都市上京区", "北町（１〜３丁目、５−２）"},
};

// Success is an empty m_strError in the report, and the second source stays unset, so these are
// builds from areas alone.
BuildReport Build(const std::string& source, const std::string& prefix) {
    BuildOptions options;
    options.m_strSource = source;
    options.m_strPrefix = prefix;
    BuildReport report;
    BuildDictionary(options, report);
    return report;
}

TEST(BuilderSource, ReadsEveryFormOfTheDownloadAlike) {
    CTempDir dir;
    WriteBytes(dir.File("KEN_ALL.CSV"), KenAllCsv(kRows));
    WriteZip(dir.File("ken_all.zip"), "KEN_ALL.CSV", KenAllCsv(kRows));
    // Only the loose UTF-8 file begins with a byte order mark. The zipped one has none, and both
    // must be recognised as UTF-8.
    WriteBytes(dir.File("utf_ken_all.csv"), "\xEF\xBB\xBF" + KenAllUtf8Csv(kUtf8Rows));
    WriteZip(dir.File("utf_ken_all.zip"), "utf_ken_all.csv", KenAllUtf8Csv(kUtf8Rows));
    const BuildReport plain = Build(dir.File("KEN_ALL.CSV"), dir.File("plain"));
    ASSERT_EQ(plain.m_strError, "");
    EXPECT_FALSE(plain.m_bUtf8);
    const std::string idx = ReadBytes(dir.File("plain.idx"));
    const std::string dat = ReadBytes(dir.File("plain.dat"));
    // Fixes which signs the reference holds. The comparisons below then prove that the wave dash
    // and minus sign of the UTF-8 rows were turned into these and not lost.
    EXPECT_NE(dat.find(Sj("１～３丁目、５－２")), std::string::npos);
    for (const char* name : {"ken_all.zip", "utf_ken_all.csv", "utf_ken_all.zip"}) {
        SCOPED_TRACE(name);
        const BuildReport report = Build(dir.File(name), dir.File("other"));
        ASSERT_EQ(report.m_strError, "");
        EXPECT_EQ(report.m_bUtf8, std::string(name).starts_with("utf"));
        // Both files must match to the byte, so nothing about the source's name, packing or
        // encoding may enter a dictionary built from areas alone.
        EXPECT_EQ(ReadBytes(dir.File("other.idx")), idx);
        EXPECT_EQ(ReadBytes(dir.File("other.dat")), dat);
    }
}

TEST(BuilderSource, SortsByLocalGovernmentCode) {
    CTempDir dir;
    // The rows are out of order on purpose: 京都 and 東京 come first, and 函館市 (01202) stands before
    // 札幌市清田区 (01110).
    const std::vector<KenAllRow> rows = {
        kRows[2],
        kRows[3],
        kRows[0],
        kRows[1],
        {"01202", "0400000", "北海道", "函館市", "以下に掲載がない場合"},
        {"01110", "0040000", "北海道", "札幌市清田区", "平岡"}};
    WriteBytes(dir.File("src.csv"), KenAllCsv(rows));
    ASSERT_EQ(Build(dir.File("src.csv"), dir.File("out")).m_strError, "");
    const LoadedDictionary dic = ReadDictionary(dir.File("out"));
    // The order of the codes 01101, 01110, 01202, 13101 and 26102.
    const char* order[] = {"札幌市中央区", "札幌市清田区", "函館市", "千代田区", "京都市上京区"};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(Utf8(dic.header->m_aIndex2[j].m_strName), order[j]);
    EXPECT_EQ(Utf8(dic.header->m_aIndex1[1].m_strName), "東京都");
    // The two rows of 01101 end up in one run.
    EXPECT_EQ(dic.runs[0].size(), 2u);
}

// Makes rows for the limit tests: each municipality gets perMunicipality towns and each prefecture
// perPrefecture municipalities. perPrefecture must not exceed 1000, so that the municipality part
// of the code keeps to three digits.
std::vector<KenAllRow> ManyRows(int count, int perMunicipality, int perPrefecture) {
    std::vector<KenAllRow> rows;
    for (int i = 0; i < count; ++i) {
        // With (3401, 1, 1000) the last row has i = 3400, so m = 3400, p = 4 and the code 04400.
        // Only four prefectures are used, and the limit on municipalities is the one that is met.
        const int m = i / perMunicipality;
        const int p = m / perPrefecture + 1;
        char local[8];
        std::snprintf(local, sizeof local, "%02d%03d", p, m % perPrefecture);
        rows.push_back({local, "1000001", "県" + std::to_string(p), "市" + std::to_string(m),
                        "町" + std::to_string(i)});
    }
    return rows;
}

TEST(BuilderSource, RefusesBrokenSourcesNamingTheLineAndWritesNothing) {
    const std::string ok = KenAllCsv({kRows[0]});
    struct Case {
        const char* what;
        std::string source;
        const char* error;
    };
    // The last three sources go exactly one over a limit, and the line named is that of the first
    // row too many: 48, 3401 and 2001. A bracket left open is reported at the line that opens it,
    // even when a later line reveals the fault.
    const Case cases[] = {
        {"short code", ok + KenAllCsv({{"01101", "064094", "北海道", "札幌市中央区", "旭ケ丘"}}),
         "line 2: the postal code \"064094\" is not 7 ASCII digits"},
        {"letter in code", KenAllCsv({{"01101", "06409a1", "北海道", "札幌市中央区", "旭ケ丘"}}),
         "line 1: the postal code"},
        {"bad local code", KenAllCsv({{"1101", "0640941", "北海道", "札幌市中央区", "旭ケ丘"}}),
         "line 1: the local-government code"},
        {"bracket never closes",
         ok + KenAllCsv({{"01101", "0640941", "北海道", "札幌市中央区", "旭（１"}}),
         "line 2: the town field opens a bracket that never closes"},
        {"continuation changes code",
         KenAllCsv({{"01101", "0640941", "北海道", "札幌市中央区", "旭（１"},
                    {"01101", "0640942", "北海道", "札幌市中央区", "２）"}}),
         "line 1: the town field opens a bracket that does not close before line 2"},
        {"too few columns", ok + "01101,\"0600000\",\"x\"\r\n", "line 2: has 3 columns"},
        {"unterminated quote", ok + "01101,\"0600000\r\n", "line 2: a quoted field does not end"},
        {"broken Shift-JIS", ok + Sj("01101,,0600000,,,,北海道,札幌市中央区,") + "\x81\r\n",
         "line 2: a name is not whole Shift-JIS characters"},
        {"not in code page 932",
         KenAllUtf8Csv({kRows[0], {"01101", "0640941", "北海道", "札幌市中央区", "旭😀"}}),
         "line 2: a character that code page 932 cannot hold"},
        {"two names for one code",
         ok + KenAllCsv({{"01101", "0640941", "北海道", "札幌市北区", "旭"}}),
         "line 2: municipality code 01101 has another name on line 1"},
        {"empty", "", "holds no records"},
        {"48 prefectures", KenAllCsv(ManyRows(48, 1, 1)), "line 48: more than 47 prefectures"},
        {"3401 municipalities", KenAllCsv(ManyRows(3401, 1, 1000)),
         "line 3401: more than 3400 municipalities"},
        {"2001 records", KenAllCsv(ManyRows(2001, 2001, 1)),
         "line 2001: more than 2000 records in one municipality"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        WriteBytes(dir.File("src.csv"), c.source);
        // Only the index exists beforehand, so the checks below can tell an old file left alone
        // from a new one not created.
        WriteBytes(dir.File("out.idx"), "old index");
        const BuildReport report = Build(dir.File("src.csv"), dir.File("out"));
        EXPECT_NE(report.m_strError.find(c.error), std::string::npos) << report.m_strError;
        EXPECT_EQ(ReadBytes(dir.File("out.idx")), "old index");
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.dat")));
        // Exactly src.csv and out.idx may remain; a temporary file left by the failed build would
        // make it three.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
}

TEST(BuilderSource, RefusesWhatIsNotAPostalCodeFile) {
    CTempDir dir;
    WriteZip(dir.File("other.zip"), "readme.txt", "hello");
    // Begins with the signature of a zip entry but has no valid archive behind it, so it gets past
    // recognition and fails in the reading.
    WriteBytes(dir.File("broken.zip"), std::string("PK\x03\x04", 4) + "garbage");
    const std::pair<std::string, const char*> cases[] = {
        {dir.File("missing.zip"), "cannot open"},
        {dir.File("other.zip"), "holds no .csv file"},
        {dir.File("broken.zip"), "cannot read the zip archive"},
    };
    for (const auto& [source, error] : cases) {
        const BuildReport report = Build(source, dir.File("out"));
        EXPECT_NE(report.m_strError.find(error), std::string::npos) << report.m_strError;
    }
    // The three builds share one prefix, so this one check covers them all.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.idx")));
}

TEST(BuilderSource, LeavesADictionaryAloneWhileAnotherProgramReadsIt) {
    CTempDir dir;
    WriteBytes(dir.File("src.csv"), KenAllCsv(kRows));
    ASSERT_EQ(Build(dir.File("src.csv"), dir.File("out")).m_strError, "");
    const std::string before = ReadBytes(dir.File("out.dat"));
    // Two pipes keep the processes in step: through ready the child says that it has tried to open
    // the file, and through release the parent lets it go.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The reader is a process of its own, since the error is about a file that another program has
    // open.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // a reader holding the data file open, as the control does
        CFile file;
        const char ok = file.OpenForRead(dir.File("out.dat")) ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        // Blocks here with the file still open until the parent has finished its build.
        char c;
        (void)!read(release[0], &c, 1);
        // _exit leaves at once, without the destructors of this scope or the exit handlers, which
        // belong to the parent. A return would run the rest of the tests in the child as well.
        _exit(0);
    }
    char ok = 0;
    // Waits for the child's byte; without it the build could start before the file was open.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    // One row instead of four, so a rebuild that went through would change the data file and show
    // in the last check.
    WriteBytes(dir.File("src.csv"), KenAllCsv({kRows[0]}));
    const BuildReport report = Build(dir.File("src.csv"), dir.File("out"));
    (void)!write(release[1], "x", 1);
    // The child is released and awaited before the results are checked, so a failed expectation
    // leaves no process behind.
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
    EXPECT_NE(report.m_strError.find("is open in another program"), std::string::npos)
        << report.m_strError;
    EXPECT_EQ(ReadBytes(dir.File("out.dat")), before);
}

// Takes its own copy of the arguments because a command line consists of writable char pointers.
// They point into args, which must live and stay unchanged until MkdicMain returns. The first
// argument is the program name.
int RunMkdic(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return MkdicMain(static_cast<int>(argv.size()), argv.data());
}

TEST(MkdicCommand, ParsesItsArgumentsAndAnswersWithAnExitStatus) {
    CTempDir dir;
    WriteBytes(dir.File("KEN_ALL.CSV"), KenAllCsv(kRows));
    WriteBytes(dir.File("bad.csv"), "x\r\n");
    const std::string source = dir.File("KEN_ALL.CSV");
    EXPECT_EQ(RunMkdic({"mkdic", "--help"}), 0);
    // Status 2 stands for a wrong command line: here no output, then no source, -o without a
    // value, and an unknown option.
    EXPECT_EQ(RunMkdic({"mkdic", source}), 2);
    EXPECT_EQ(RunMkdic({"mkdic", "-o", dir.File("x")}), 2);
    EXPECT_EQ(RunMkdic({"mkdic", source, "-o"}), 2);
    EXPECT_EQ(RunMkdic({"mkdic", source, "--frobnicate", "-o", dir.File("x")}), 2);
    // The command line is right but the build fails, which gives 1 and not 2.
    EXPECT_EQ(RunMkdic({"mkdic", dir.File("bad.csv"), "-o", dir.File("x")}), 1);
    // None of the runs that named x may have left an index behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.idx")));
    // The output may be given with its .idx extension; the data file then becomes PostCode.dat
    // beside it.
    EXPECT_EQ(RunMkdic({"mkdic", "-q", source, "-o", dir.File("PostCode.idx")}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("PostCode.idx")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("PostCode.dat")));
}

}  // namespace
