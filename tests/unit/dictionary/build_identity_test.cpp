// The build identity that ties the two files of one build together: a pair of two builds, or one
// whose data file is cut, is refused with an error naming both files and their editions; files
// without the identity open as before, and readers of the stated format read the new files.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>

#include "builder/DictionaryBuilder.h"
#include "control/TaveskCtrl.h"
#include "dictionary/BuildIdentity.h"
#include "support/DictionaryFiles.h"
#include "support/KenAllFixtures.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Real records; the later edition adds 0600001.
const std::vector<KenAllRow> kOlder = {
    {"01101", "0600000", "北海道", "札幌市中央区", "以下に掲載がない場合"},
    {"13101", "1000005", "東京都", "千代田区", "丸の内（次のビルを除く）"},
};
const std::vector<KenAllRow> kNewer = {
    {"01101", "0600000", "北海道", "札幌市中央区", "以下に掲載がない場合"},
    {"01101", "0600001", "北海道", "札幌市中央区", "北一条西（１～１９丁目）"},
    {"13101", "1000005", "東京都", "千代田区", "丸の内（次のビルを除く）"},
};

class BuildIdentity : public ::testing::Test {
protected:
    CTempDir dir;
    CScriptedHostUi ui;

    // Builds `rows`, dated `date` (the file's time gives the edition), as dir/prefix.
    void Build(const std::vector<KenAllRow>& rows, const std::string& date,
               const std::string& prefix) {
        const std::string csv = dir.File(prefix + ".csv");
        WriteBytes(csv, KenAllCsv(rows));
        std::tm day{};
        ASSERT_TRUE(strptime((date + " 12").c_str(), "%Y-%m-%d %H", &day));
        const timeval times[2] = {{timegm(&day), 0}, {timegm(&day), 0}};
        ASSERT_EQ(utimes(csv.c_str(), times), 0);
        BuildOptions options;
        options.m_strSource = csv;
        options.m_strPrefix = dir.File(prefix);
        BuildReport report;
        ASSERT_TRUE(BuildDictionary(options, report)) << report.m_strError;
        ASSERT_EQ(report.m_strAreaEdition, date);
    }

    // Writes dir/x.idx and dir/x.dat and opens them; the messages shown are in ui.
    std::unique_ptr<CTaveskCtrl> Open(const std::string& idx, const std::string& dat) {
        WriteBytes(dir.File("x.idx"), idx);
        WriteBytes(dir.File("x.dat"), dat);
        auto ctrl = std::make_unique<CTaveskCtrl>();
        ctrl->SetHostUi(&ui);
        ui.messages.clear();
        if (!ctrl->Initialize(dir.File("x.idx"))) return nullptr;
        return ctrl;
    }

    std::string Idx(const std::string& prefix) { return ReadBytes(dir.File(prefix + ".idx")); }
    std::string Dat(const std::string& prefix) { return ReadBytes(dir.File(prefix + ".dat")); }
};

TEST_F(BuildIdentity, APairOfTwoBuildsIsRefusedNamingBothFilesAndEditions) {
    Build(kOlder, "2025-12-26", "old");
    Build(kNewer, "2026-05-29", "new");
    ASSERT_TRUE(Open(Idx("new"), Dat("new")));
    EXPECT_TRUE(ui.messages.empty());

    for (const auto& [idx, dat, indexEdition, dataEdition] :
         {std::tuple{"new", "old", "2026-05-29", "2025-12-26"},
          std::tuple{"old", "new", "2025-12-26", "2026-05-29"}}) {
        SCOPED_TRACE(idx);
        auto ctrl = Open(Idx(idx), Dat(dat));
        EXPECT_FALSE(ctrl);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& message = ui.messages[0];
        EXPECT_NE(message.find(dir.File("x.idx") + " (edition " + indexEdition + ")"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(dir.File("x.dat")), std::string::npos) << message;
        EXPECT_NE(message.find(std::string("another build (edition ") + dataEdition + ")"),
                  std::string::npos)
            << message;
    }
}

TEST_F(BuildIdentity, ARefusedPairAnswersNothingAndASoundOneOpensAfterIt) {
    Build(kOlder, "2025-12-26", "old");
    Build(kNewer, "2026-05-29", "new");
    CTaveskCtrl ctrl;
    ctrl.SetHostUi(&ui);
    WriteBytes(dir.File("x.idx"), Idx("new"));
    WriteBytes(dir.File("x.dat"), Dat("old"));
    EXPECT_FALSE(ctrl.Initialize(dir.File("x.idx")));
    EXPECT_EQ(Utf8(ctrl.GetAddress("1000005")), "ERROR:該当の住所が見つかりません");
    EXPECT_TRUE(ctrl.Initialize(dir.File("new.idx")));
    EXPECT_EQ(Utf8(ctrl.GetAddress("0600001")), "北海道札幌市中央区北一条西（１～１９丁目）");
}

TEST_F(BuildIdentity, ADataFileCutOrItsTrailerChangedIsRefused) {
    Build(kNewer, "2026-05-29", "new");
    const std::string idx = Idx("new");
    const std::string dat = Dat("new");
    for (const std::size_t length :
         {dat.size() - 1, dat.size() - kBuildTrailerSize, std::size_t{0}}) {
        EXPECT_FALSE(Open(idx, dat.substr(0, length))) << length;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find("carries no build identity"), std::string::npos)
            << ui.messages[0];
    }
    for (std::size_t k = dat.size() - kBuildTrailerSize; k < dat.size(); ++k) {
        std::string changed = dat;
        changed[k] = static_cast<char>(changed[k] ^ 0x21);
        EXPECT_FALSE(Open(idx, changed)) << k;
    }
    EXPECT_FALSE(Open(idx, dat + "x"));  // a trailer no longer at the end
}

TEST_F(BuildIdentity, ADamagedIdentitySectionIsRefusedAndNoSectionOpensAsBefore) {
    Build(kNewer, "2026-05-29", "new");
    Build(kOlder, "2025-12-26", "old");
    const std::string idx = Idx("new");
    const std::string bare = WithoutIdentitySection(idx);
    // Its fingerprint, checksum or body changed. (A changed tag, version or length makes it no
    // section of this reader's: another tag, a later writer's, or one running past the end.)
    for (std::size_t k = bare.size() + 6; k < idx.size(); ++k) {
        if (k >= bare.size() + 10 && k < bare.size() + 14) continue;
        std::string changed = idx;
        changed[k] = static_cast<char>(changed[k] ^ 0x21);
        EXPECT_FALSE(Open(changed, Dat("new"))) << k;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find("build identity is cut short or changed"), std::string::npos)
            << ui.messages[0];
    }
    // Without the section the pair is not checked: any data file opens, as stated readers open it.
    auto ctrl = Open(bare, WithoutTrailer(Dat("new")));
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(Utf8(ctrl->GetAddress("0600001")), "北海道札幌市中央区北一条西（１～１９丁目）");
    EXPECT_TRUE(Open(bare, Dat("old")));
}

TEST_F(BuildIdentity, ReadersOfTheStatedFormatReadTheNewFiles) {
    Build(kNewer, "2026-05-29", "new");
    const LoadedDictionary dic = ReadDictionary(dir.File("new"));
    EXPECT_EQ(dic.header->m_wIndex2Used, 2);
    ASSERT_EQ(dic.runs.at(0).size(), 2u);
    EXPECT_EQ(dic.runs[0][1].m_strCode, "0600001");
    // The same content built again has the same identity: the files are alike byte for byte.
    Build(kNewer, "2026-05-29", "again");
    EXPECT_EQ(Idx("again"), Idx("new"));
    EXPECT_EQ(Dat("again"), Dat("new"));
}

}  // namespace
