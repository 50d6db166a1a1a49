/*
 * Checks the dictionary from its bytes upwards: how records are laid out, how the index and data
 * paths follow from the path given, and how a store opens the two files and loads runs of records.
 * The store tests write a small dictionary into a temporary folder, call Initialize, then use
 * LoadDetails, which returns a count and leaves the records in m_details. File dialogs and
 * messages go to a scripted ui, so the tests can answer them and count them. Many tests damage or
 * replace the files and then check that the store still answers from the dictionary it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary/DictionaryStore.h"
#include "dictionary/Records.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

namespace {

// Returns the bytes a record takes in a file by storing it through an archive and reading the file
// back. The record is taken by value, so Serialize works on a copy and not on the caller's object.
template <typename Record>
std::string BytesOf(Record record) {
    CTempDir dir;
    CFile file;
    EXPECT_TRUE(file.OpenForWrite(dir.File("r.bin")));
    CArchive ar(file, CArchive::store);
    record.Serialize(ar);
    // The archive is closed before its file, and both before the file is read, so that bytes still
    // waiting in a buffer are not missed.
    ar.Close();
    file.Close();
    return ReadBytes(dir.File("r.bin"));
}

// Entry 0 holds two records, the second with neither town nor note; entry 1 holds two as well. The
// tests below rely on these positions and counts.
const std::vector<FixtureMunicipality> kTwoMunicipalities = {
    {"北海道", "札幌市中央区", {{"大通西", "１～１９丁目", "0600042"}, {"", "", "0600000"}}},
    {"東京都", "千代田区", {{"丸の内", "", "1000005"}, {"永田町", "", "1000014"}}},
};

// Gives each test a fresh dictionary on disk and a store that has not opened it yet. The ui starts
// without answers, so a dialog is cancelled unless the test supplies a path.
class DictionaryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.SetHostUi(&ui);
        WriteFixtureDictionary(dir.File("PostCode"), kTwoMunicipalities);
    }
    // The order matters: members are destroyed last to first, so the store goes before the ui it
    // was given and before the folder with its files.
    CTempDir dir;
    CScriptedHostUi ui;
    CDictionaryStore store;
};

}  // namespace

TEST(Records, ByteLayoutOfTheExamples) {
    CIndex1 hokkaido{Sj("北海道"), 0, 188};
    // The name comes as a byte count (6 for three two-byte characters) and its code page 932
    // bytes. The numbers follow low byte first, and not in the order given above: 188 (BC 00) is
    // written before 0.
    EXPECT_EQ(BytesOf(hokkaido), std::string("\x06\x96\x6B\x8A\x43\x93\xB9\xBC\x00\x00\x00", 11));
    CDetail marunouchi{Sj("丸の内"), "", "1000005"};
    // The note is empty and takes a single zero byte. The literal is split before the digits,
    // which would otherwise be read as part of the hex escape, and the explicit length of 16 keeps
    // the zero byte from ending the string.
    EXPECT_EQ(BytesOf(marunouchi), std::string("\x06\x8A\xDB\x82\xCC\x93\xE0\x00\x07"
                                               "1000005",
                                               16));
    CDetail empty{"", "", "1000000"};
    EXPECT_EQ(BytesOf(empty), std::string("\x00\x00\x07"
                                          "1000000",
                                          10));
    CIndex2 municipality{"ab", 0x01020304, 0x0506};
    // One length byte, two letters, a four-byte number and a two-byte one, both low byte first: 9
    // bytes.
    EXPECT_EQ(BytesOf(municipality), std::string("\x02"
                                                 "ab\x04\x03\x02\x01\x06\x05",
                                                 9));
}

TEST(Records, SmallestIndexHoldsEveryEntry) {
    auto header = std::make_unique<CHeader>();
    const std::string bytes = BytesOf(*header);
    // An empty municipality record takes 7 bytes (a zero length, 4 and 2), so 3400 of them make
    // 23800. The other 237 fit 47 entries of 5 bytes and a two-byte count.
    EXPECT_EQ(bytes.size(), 24037u);
    // Reading an index whose in-use count is 0 still consumes all 3400 municipality records.
    CTempDir dir;
    WriteBytes(dir.File("x.idx"), bytes + "tail");
    CFile file;
    ASSERT_TRUE(file.OpenForRead(dir.File("x.idx")));
    CArchive ar(file, CArchive::load);
    auto back = std::make_unique<CHeader>();
    // Put into the last slot so that the check below fails if reading stops before slot 3399 and
    // leaves old contents there.
    back->m_aIndex2[3399].m_strName = "junk";
    back->Serialize(ar);
    EXPECT_EQ(back->m_aIndex2[3399].m_strName, "");
    std::string tail;
    EXPECT_THROW(ar >> tail, CFileException);  // "t" is a length of 0x74: more than is left
}

TEST(Records, FormatPostCode) {
    // The hyphen goes in after the third character. A code that already has one is returned as it
    // is, even when the hyphen stands elsewhere, as in 1000-05.
    EXPECT_EQ(FormatPostCode("1000005"), "100-0005");
    EXPECT_EQ(FormatPostCode("100-0005"), "100-0005");
    EXPECT_EQ(FormatPostCode("1000-05"), "1000-05");
    // Codes of fewer than three characters get the hyphen at their end, so even the empty code
    // gives a text.
    EXPECT_EQ(FormatPostCode("12"), "12-");
    EXPECT_EQ(FormatPostCode(""), "-");
}

// An .idx extension is kept as written, in any letter case; otherwise the path is cut at its dot
// and .idx added. The dot may belong to a folder: C:\dic.old\PostCode becomes C:\dic.idx. A name
// such as idx without a dot has no extension to keep.
TEST(DictionaryPaths, ExtensionRule) {
    const struct {
        const char* given;
        const char* index;
        const char* data;
    } cases[] = {
        {"C:\\dic\\PostCode", "C:\\dic\\PostCode.idx", "C:\\dic\\PostCode.dat"},
        {"C:\\dic\\PostCode.dat", "C:\\dic\\PostCode.idx", "C:\\dic\\PostCode.dat"},
        {"C:\\dic\\POSTCODE.IDX", "C:\\dic\\POSTCODE.IDX", "C:\\dic\\POSTCODE.dat"},
        {"C:\\dic.old\\PostCode", "C:\\dic.idx", "C:\\dic.dat"},
        {"/srv/dic.old/PostCode", "/srv/dic.idx", "/srv/dic.dat"},
        {"PostCode.idx", "PostCode.idx", "PostCode.dat"},
        {"idx", "idx.idx", "idx.dat"},
        {".iDx", ".iDx", ".dat"},
        {"", ".idx", ".dat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndexPathFor(c.given), c.index) << c.given;
        // The data path is made from the index path, not from the path given, so both files share
        // one stem.
        EXPECT_EQ(DataPathFor(IndexPathFor(c.given)), c.data) << c.given;
    }
    // With no dot to cut at, nothing of the name is left. The index paths above all contain a dot,
    // so they do not run into this.
    EXPECT_EQ(DataPathFor("noext"), ".dat");
}

TEST_F(DictionaryStoreTest, OpensWithoutDialogAndReadsRuns) {
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    EXPECT_TRUE(store.IsDictionaryOpen());
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_TRUE(ui.messages.empty());
    // After opening, the path held is that of the data file, although the call named neither
    // file's extension.
    EXPECT_EQ(store.m_strDicPath, dir.File("PostCode.dat"));
    EXPECT_EQ(store.Header().m_wIndex2Used, 2);
    EXPECT_EQ(store.Header().m_aIndex1[1].m_strName, Sj("東京都"));
    // Runs are read from their own offsets, in any order, and twice in a row alike.
    ASSERT_EQ(store.LoadDetails(1), 2);
    EXPECT_EQ(store.m_details[0].m_strTown, Sj("丸の内"));
    ASSERT_EQ(store.LoadDetails(0), 2);
    EXPECT_EQ(store.m_details[0].m_strNote, Sj("１～１９丁目"));
    EXPECT_EQ(store.m_details[1].m_strCode, "0600000");
    ASSERT_EQ(store.LoadDetails(0), 2);
    EXPECT_EQ(store.m_details[0].m_strCode, "0600042");
    EXPECT_EQ(store.LoadDetails(5), 0);  // an entry with no records reads nothing
    // A count of 0 leaves m_details on the run loaded before, so a caller must go by the count and
    // not by what m_details shows.
    EXPECT_EQ(store.m_details[0].m_strCode, "0600042");
    // -1 and 3400 lie just outside the slots 0 to 3399; they answer 0 like an empty entry and
    // raise nothing.
    EXPECT_EQ(store.LoadDetails(-1), 0);
    EXPECT_EQ(store.LoadDetails(3400), 0);
}

TEST_F(DictionaryStoreTest, IndexDialogLoopsUntilAFileOpensOrCancel) {
    // The answers are used in order. The first names another missing file, so the dialog comes up
    // a second time.
    ui.answers = {dir.File("missing.idx"), dir.File("PostCode.idx")};
    ASSERT_TRUE(store.Initialize(dir.File("nowhere/PostCode")));
    ASSERT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(ui.dialogs[0].m_strDefExt, ".idx");
    EXPECT_EQ(ui.dialogs[0].m_dwFlags, 6u);
    EXPECT_EQ(Utf8(ui.dialogs[0].m_strFilter),
              "郵便番号簿ﾌｧｲﾙ(*.idx)|*.idx|すべてのﾌｧｲﾙ(*.*)|*.*||");
    EXPECT_EQ(store.m_strDicPath, dir.File("PostCode.dat"));

    CDictionaryStore other;
    CScriptedHostUi cancel;
    other.SetHostUi(&cancel);
    EXPECT_FALSE(other.Initialize(dir.File("nowhere/PostCode")));
    EXPECT_EQ(cancel.dialogs.size(), 1u);
    // After a cancel the path still names the index that was tried, so a path being set does not
    // mean that a dictionary is open.
    EXPECT_EQ(other.m_strDicPath, dir.File("nowhere/PostCode.idx"));
    EXPECT_FALSE(other.IsDictionaryOpen());
}

TEST_F(DictionaryStoreTest, MissingDataFileAsksForItAndCancelLeavesNoDictionary) {
    std::filesystem::rename(dir.File("PostCode.dat"), dir.File("Other.dat"));
    // The index opens but its data file is gone. The dialog that asks for it finds no answer,
    // which counts as a cancel and fails the call.
    EXPECT_FALSE(store.Initialize(dir.File("PostCode.idx")));
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].m_strDefExt, ".dat");
    EXPECT_EQ(Utf8(ui.dialogs[0].m_strFilter), "ﾃﾞｰﾀﾌｧｲﾙ(*.dat)|*.dat|すべてのﾌｧｲﾙ(*.*)|*.*||");
    EXPECT_FALSE(store.IsDictionaryOpen());
    EXPECT_EQ(store.Header().m_wIndex2Used, 2);  // the index was read
    EXPECT_EQ(store.LoadDetails(0), 0);          // but no records can be

    ui.answers = {dir.File("Other.dat")};
    EXPECT_TRUE(store.Initialize(dir.File("PostCode.idx")));
    // The chosen file need not share the index's name; the path held is the one chosen.
    EXPECT_EQ(store.m_strDicPath, dir.File("Other.dat"));
    EXPECT_EQ(store.LoadDetails(1), 2);
}

TEST_F(DictionaryStoreTest, EveryTruncationOfTheIndexFailsCleanlyAndKeepsTheOpenDictionary) {
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    const std::string index = ReadBytes(dir.File("PostCode.idx"));
    // The data file exists, though empty, so it is the index that makes each call fail and no
    // question about a missing data file comes in between.
    WriteBytes(dir.File("Cut.dat"), "");
    WriteBytes(dir.File("Cut.idx"), index);
    // The test comes before the decrement, so n runs from one byte short of the full size down to
    // 0 and the unsigned counter does not wrap inside the loop. Each round only shortens the file
    // further.
    for (std::size_t n = index.size(); n-- > 0;) {
        std::filesystem::resize_file(dir.File("Cut.idx"), n);
        ui.messages.clear();
        EXPECT_FALSE(store.Initialize(dir.File("Cut.idx"))) << n;
        EXPECT_EQ(ui.messages.size(), 1u) << n;
        ASSERT_TRUE(store.IsDictionaryOpen());
        // Header and records must both still be those of the first dictionary: a failed open may
        // not leave half of a new index behind.
        EXPECT_EQ(store.Header().m_aIndex1[0].m_strName, Sj("北海道")) << n;
        ASSERT_EQ(store.LoadDetails(1), 2) << n;
        EXPECT_EQ(store.m_details[1].m_strTown, Sj("永田町"));
    }
    EXPECT_TRUE(store.Initialize(dir.File("PostCode.idx")));
}

TEST_F(DictionaryStoreTest, IndexesBeyondTheFormatsLimitsAreRejected) {
    // Writes an index with one prefecture and one municipality after applying one change to it,
    // and tries to open it. Gives back an empty text if it opened, the first message if it was
    // refused, and "?" if it was refused without a message.
    const auto damage = [&](auto&& change) {
        auto header = std::make_unique<CHeader>();
        header->m_wIndex2Used = 1;
        header->m_aIndex1[0] = {Sj("北海道"), 0, 1};
        header->m_aIndex2[0] = {Sj("札幌市"), 0, 1};
        change(*header);
        WriteIndexFile(dir.File("Bad.idx"), *header);
        // One record of 10 bytes, which matches the single record that the unchanged index
        // promises.
        WriteBytes(dir.File("Bad.dat"), std::string("\x00\x00\x07"
                                                    "0600000",
                                                    10));
        ui.messages.clear();
        const bool opened = store.Initialize(dir.File("Bad.idx"));
        return opened ? std::string() : (ui.messages.empty() ? "?" : ui.messages[0]);
    };
    // The unchanged index must open; otherwise the refusals below could have some other cause.
    // This call also opens the dictionary that is used at the end.
    EXPECT_EQ(damage([](CHeader&) {}), "");
    // 3401 is one more than the number of municipality slots.
    EXPECT_NE(damage([](CHeader& h) { h.m_wIndex2Used = 3401; }).find("more than 3400"),
              std::string::npos);
    // Only one municipality is in use, so a prefecture claiming two reaches beyond it.
    EXPECT_NE(damage([](CHeader& h) { h.m_aIndex1[0].m_wIndex2Count = 2; }).find("outside"),
              std::string::npos);
    // Entry 5 is not filled in above, yet its range is checked too.
    EXPECT_NE(damage([](CHeader& h) { h.m_aIndex1[5].m_wIndex2First = 65535; }).find("outside"),
              std::string::npos);
    // 2001 is one above the number of records a municipality may have.
    EXPECT_NE(damage([](CHeader& h) { h.m_aIndex2[0].m_wDetailCount = 2001; }).find("2000"),
              std::string::npos);
    // The offset is 2 to the power of 31, one more than a signed 32-bit number can hold. Slot 9
    // lies beyond the one slot in use, so unused slots are checked as well.
    EXPECT_NE(damage([](CHeader& h) { h.m_aIndex2[9].m_dwOffset = 2147483648u; }).find("offset"),
              std::string::npos);
    // The dictionary opened by the sound call stays usable.
    ASSERT_TRUE(store.IsDictionaryOpen());
    EXPECT_EQ(store.LoadDetails(0), 1);
    EXPECT_EQ(store.m_details[0].m_strCode, "0600000");
}

TEST_F(DictionaryStoreTest, DamagedDataFileRaisesATypedErrorAndStaysUsable) {
    const std::string data = ReadBytes(dir.File("PostCode.dat"));
    // A data file cut inside the first run's second record: that run and the one after the cut
    // raise, every time they are asked for, and the dictionary stays usable.
    WriteBytes(dir.File("PostCode.dat"), data.substr(0, 30));
    // Opening succeeds although the data file is cut: such damage shows only when a run is loaded.
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    // The first record takes 7 + 13 + 8 = 28 bytes, so a cut at 30 leaves only two bytes of the
    // second. The next run would start at 38, beyond the end.
    EXPECT_THROW(store.LoadDetails(0), CFileException);
    EXPECT_THROW(store.LoadDetails(0), CFileException);
    EXPECT_THROW(store.LoadDetails(1), CFileException);  // its offset lies past the end
    EXPECT_EQ(store.LoadDetails(5), 0);

    // A length prefix pointing past the end is a read error, not an allocation.
    WriteBytes(dir.File("PostCode.dat"), std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7));
    // In the MFC archive format, FF passes on to a two-byte length and FFFF to a four-byte one,
    // here 7FFFFFFF. The length must be compared with what is left in the file before any memory
    // is set aside.
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    // Caught by hand because the cause has to be checked too; the failure line after the call
    // covers the case where nothing is raised.
    try {
        store.LoadDetails(0);
        ADD_FAILURE() << "no error";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::badLength);
    }
    WriteBytes(dir.File("PostCode.dat"), data);
    // The mended file is opened anew, and the earlier errors must not stick to the store.
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    ASSERT_EQ(store.LoadDetails(1), 2);
    EXPECT_EQ(store.m_details[0].m_strTown, Sj("丸の内"));
}

TEST_F(DictionaryStoreTest, ChangesToTheFilesAfterOpeningAreHandled) {
    const std::string data = ReadBytes(dir.File("PostCode.dat"));
    // The open file is kept: removed or replaced by another file, it changes no answer.
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    // Removing the file first means that the write below creates a new one instead of changing the
    // one the store holds open.
    std::filesystem::remove(dir.File("PostCode.dat"));
    WriteBytes(dir.File("PostCode.dat"), std::string(30, '\0'));
    ASSERT_EQ(store.LoadDetails(1), 2);
    EXPECT_EQ(store.m_details[1].m_strTown, Sj("永田町"));

    // Cut short in place: a run read before the cut keeps its records; one first read after it
    // raises, every time, and the rest stay usable.
    WriteBytes(dir.File("PostCode.dat"), data);
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    // Loads run 0 before the cut, so its records are already in memory.
    ASSERT_EQ(store.LoadDetails(0), 2);
    // This shortens the very file that is open. Byte 30 falls inside run 0, so the later answer
    // for run 0 cannot come from reading the file again.
    std::filesystem::resize_file(dir.File("PostCode.dat"), 30);
    EXPECT_THROW(store.LoadDetails(1), CFileException);
    EXPECT_THROW(store.LoadDetails(1), CFileException);
    ASSERT_EQ(store.LoadDetails(0), 2);
    EXPECT_EQ(store.m_details[1].m_strCode, "0600000");
    WriteBytes(dir.File("PostCode.dat"), data);
}

TEST_F(DictionaryStoreTest, LoadDetailsNeverWritesPastTheBuffer) {
    // 2000 records are the most the format allows for one municipality, so this run fills the
    // buffer completely.
    std::vector<FixtureTown> many(2000, FixtureTown{"町", "", "0010000"});
    // The last record differs from the others, so a run that comes up short or shifted is noticed.
    many.back().town = "最後";
    WriteFixtureDictionary(dir.File("Big"), {{"北海道", "札幌市北区", many}});
    ASSERT_TRUE(store.Initialize(dir.File("Big")));
    ASSERT_EQ(store.LoadDetails(0), 2000);
    EXPECT_EQ(store.m_details[1999].m_strTown, Sj("最後"));
}

TEST_F(DictionaryStoreTest, StoresOnTheSameFilesShareOneImageAndARebuiltOneIsNew) {
    ASSERT_TRUE(store.Initialize(dir.File("PostCode")));
    CDictionaryStore other;
    other.SetHostUi(&ui);
    // Given with the extension here and without it above: sharing depends on the files reached,
    // not on how the path was written.
    ASSERT_TRUE(other.Initialize(dir.File("PostCode.idx")));
    EXPECT_EQ(other.Image(), store.Image());
    ASSERT_EQ(store.LoadDetails(1), 2);
    ASSERT_EQ(other.LoadDetails(1), 2);
    EXPECT_EQ(&other.m_details[0], &store.m_details[0]);  // the records themselves, not copies

    // The same files rebuilt while `store` still holds the old image: `other` reads the new ones.
    WriteFixtureDictionary(dir.File("PostCode"), {{"北海道", "函館市", {{"", "", "0400000"}}},
                                                  {"北海道", "小樽市", {{"色内", "", "0470031"}}}});
    ASSERT_TRUE(other.Initialize(dir.File("PostCode")));
    EXPECT_NE(other.Image(), store.Image());
    ASSERT_EQ(other.LoadDetails(1), 1);
    EXPECT_EQ(other.m_details[0].m_strTown, Sj("色内"));
    // The old image lives on while a store holds it: entry 1 still has two records here, but one
    // in the rebuilt files.
    ASSERT_EQ(store.LoadDetails(1), 2);
    EXPECT_EQ(store.m_details[0].m_strTown, Sj("丸の内"));
}

TEST_F(DictionaryStoreTest, OpensAPathWithJapaneseNames) {
    // Paths inside the system are code page 932; the file system's names are UTF-8.
    const std::filesystem::path folder = dir.path() / "郵便番号辞書";
    std::filesystem::create_directories(folder);
    for (const char* ext : {".idx", ".dat"}) {
        std::filesystem::copy_file(dir.File(std::string("PostCode") + ext),
                                   folder / (std::string("東京") + ext));
    }
    // The path goes in as code page 932 and without an extension, so the store has to add the
    // extension and find files whose names on disk are UTF-8.
    ASSERT_TRUE(store.Initialize(Sj((folder / "東京").string())));
    EXPECT_TRUE(ui.dialogs.empty());
    // The path held stays in code page 932, as the rest of the system expects it.
    EXPECT_EQ(store.m_strDicPath, Sj((folder / "東京.dat").string()));
    EXPECT_EQ(store.LoadDetails(1), 2);
}
