#include <gtest/gtest.h>

#include <filesystem>

#include "control/TaveskCtrl.h"
#include "dictionary/PrefixTable.h"
#include "support/TestSupport.h"

namespace {

const std::vector<FixtureMunicipality> kFixture = {
    {"東京都", "千代田区", {{"丸の内", "", "1000005"}, {"永田町", "", "1000014"}}},
    {"東京都", "大島町", {{"元町", "", "1000101"}}},
    {"静岡県", "掛川市", {{"掛川", "", "4360001"}, {"", "", "4370000"}}},
    {"静岡県", "竹之内町", {{"", "", "4369999"}, {"短い", "", "43601"}}},  // a 5-byte code
};

// The records of the fixture per municipality entry, as a dictionary writer holds them.
std::vector<std::vector<CDetail>> RunsOf(const std::vector<FixtureMunicipality>& fixture) {
    std::vector<std::vector<CDetail>> runs;
    for (const FixtureMunicipality& m : fixture) {
        runs.emplace_back();
        for (const FixtureTown& t : m.towns)
            runs.back().push_back({Sj(t.town), Sj(t.note), t.code});
    }
    return runs;
}

class StoredPrefixTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctrl->SetHostUi(&ui);
        WriteFixtureDictionary(dir.File("PostCode"), kFixture);
        plainIndex = ReadBytes(dir.File("PostCode.idx"));
        ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
    }
    // Rewrites the index with `extra` after the index proper and opens it again.
    void OpenWithExtra(const std::string& extra) {
        WriteBytes(dir.File("PostCode.idx"), plainIndex + extra);
        ASSERT_TRUE(ctrl->Initialize(dir.File("PostCode.idx")));
        ASSERT_EQ(ctrl->Image()->ReadIndexExtra(0, extra.size() + 1), extra);
    }

    CTempDir dir;
    CScriptedHostUi ui;
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
    std::string plainIndex;
};

TEST_F(StoredPrefixTableTest, WriterBytesAreUsedAndAgreeWithTheDerivedTable) {
    const std::string derived436 = ctrl->PrefixTable(*ctrl, 436);
    EXPECT_EQ(Utf8(derived436), "静岡県掛川市|静岡県竹之内町");
    EXPECT_EQ(ctrl->PrefixTable(*ctrl, 437), Sj("静岡県掛川市"));
    EXPECT_FALSE(ctrl->PrefixTableWasStored());

    OpenWithExtra(EncodePrefixTableExtra(ctrl->Header(), RunsOf(kFixture)));
    EXPECT_EQ(ctrl->PrefixTable(*ctrl, 436), derived436);
    EXPECT_TRUE(ctrl->PrefixTableWasStored());
    EXPECT_EQ(Utf8(ctrl->GetAddress("4360001")), "静岡県掛川市掛川");
}

TEST_F(StoredPrefixTableTest, StoredEntriesDecideTheSearch) {
    // A writer's table that lists nothing for entry 100 is followed as it stands.
    CPrefixTableBuilder builder(ctrl->Header());
    const auto runs = RunsOf(kFixture);
    for (std::size_t j = 0; j < runs.size(); ++j) {
        builder.AddRecords(static_cast<int>(j), runs[j].data(), static_cast<int>(runs[j].size()));
    }
    CPrefixTable table = builder.Build();
    table.m_aEntries[100].clear();
    OpenWithExtra(EncodePrefixTable(ctrl->Header(), table));
    EXPECT_EQ(Utf8(ctrl->GetAddress("1000005")), "ERROR:該当の住所が見つかりません");
    EXPECT_TRUE(ctrl->PrefixTableWasStored());
    EXPECT_EQ(Utf8(ctrl->GetAddress("4360001")), "静岡県掛川市掛川");
}

TEST_F(StoredPrefixTableTest, DamagedOrForeignBytesFallBackToTheDataFile) {
    const std::string good = EncodePrefixTableExtra(ctrl->Header(), RunsOf(kFixture));
    std::string flipped = good;
    flipped.back() ^= 0x01;  // the last block's checksum no longer holds
    // Only the blocks that a code needs are checked: a damaged block is found when it is needed,
    // and from then on the derived table answers.
    OpenWithExtra(flipped);
    EXPECT_EQ(Utf8(ctrl->PrefixTable(*ctrl, 100)), "東京都千代田区|東京都大島町");
    EXPECT_TRUE(ctrl->PrefixTableWasStored());
    EXPECT_EQ(Utf8(ctrl->GetAddress("4370000")), "静岡県掛川市");
    EXPECT_FALSE(ctrl->PrefixTableWasStored());
    std::string directory = good;
    directory[30] ^= 0x01;  // inside the directory: the table is not used at all
    std::string version = good;
    version[4] = 1;  // an older layout of the code lists
    auto otherHeader = std::make_unique<CHeader>(ctrl->Header());
    otherHeader->m_aIndex2[0].m_wDetailCount = 1;  // a table made for another index
    const std::string foreign = EncodePrefixTableExtra(*otherHeader, RunsOf(kFixture));
    for (const std::string& extra :
         {directory, version, foreign, good.substr(0, good.size() - 1), good.substr(0, 17),
          std::string("TVPX"), std::string("something else entirely")}) {
        OpenWithExtra(extra);
        EXPECT_EQ(Utf8(ctrl->PrefixTable(*ctrl, 100)), "東京都千代田区|東京都大島町");
        EXPECT_FALSE(ctrl->PrefixTableWasStored());
    }
}

TEST_F(StoredPrefixTableTest, AnIndexCutAfterOpeningFallsBackToTheDataFile) {
    // The blocks are read when first needed: one read before the cut keeps answering, one needed
    // after it cannot be read whole, and the derived table answers from then on.
    OpenWithExtra(EncodePrefixTableExtra(ctrl->Header(), RunsOf(kFixture)));
    EXPECT_EQ(Utf8(ctrl->GetAddress("1000005")), "東京都千代田区丸の内");
    std::filesystem::resize_file(dir.File("PostCode.idx"), plainIndex.size() + 12100);
    EXPECT_TRUE(ctrl->PrefixTableWasStored());
    EXPECT_EQ(Utf8(ctrl->GetAddress("4370000")), "静岡県掛川市");
    EXPECT_FALSE(ctrl->PrefixTableWasStored());
    EXPECT_EQ(Utf8(ctrl->GetAddress("1000005")), "東京都千代田区丸の内");
}

TEST(PrefixTable, DecodeRejectsEveryTruncationAndKeepsItsOutput) {
    auto header = std::make_unique<CHeader>();
    header->m_wIndex2Used = 1;
    header->m_aIndex1[0] = {Sj("東京都"), 0, 1};
    header->m_aIndex2[0] = {Sj("千代田区"), 0, 1};
    CPrefixTable table;
    table.m_aEntries[100] = Sj("東京都千代田区");
    table.m_aEntries[999] = std::string(300, 'x');  // a string with the long length prefix
    table.m_aCodeHolders = {1000005ull << 12, 9999999ull << 12};
    const std::string bytes = EncodePrefixTable(*header, table);
    CPrefixTable decoded;
    ASSERT_TRUE(DecodePrefixTable(bytes, *header, decoded));
    EXPECT_EQ(decoded.m_aEntries, table.m_aEntries);
    EXPECT_EQ(decoded.m_aCodeHolders, table.m_aCodeHolders);
    EXPECT_TRUE(decoded.MayHold(0, "1000005"));
    EXPECT_FALSE(decoded.MayHold(0, "1000006"));
    EXPECT_FALSE(decoded.MayHold(1, "1000005"));
    EXPECT_TRUE(decoded.MayHold(0, "100000x"));  // not all digits: the run must be read
    EXPECT_TRUE(DecodePrefixTable(bytes + "trailing bytes", *header, decoded));
    CPrefixTable untouched;
    untouched.m_aEntries[5] = "keep";
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        ASSERT_FALSE(DecodePrefixTable(bytes.substr(0, n), *header, untouched)) << n;
    }
    EXPECT_EQ(untouched.m_aEntries[5], "keep");
}

TEST(PrefixTable, EntryNumberReadsLikeAtoi) {
    EXPECT_EQ(PrefixEntryNumber("1000005"), 100);
    EXPECT_EQ(PrefixEntryNumber("0010000"), 1);
    EXPECT_EQ(PrefixEntryNumber("-123456"), -1);
    EXPECT_EQ(PrefixEntryNumber("+12"), 12);
    EXPECT_EQ(PrefixEntryNumber("1a2"), 1);
    EXPECT_EQ(PrefixEntryNumber("abc"), 0);
    EXPECT_EQ(PrefixEntryNumber(""), 0);
}

}  // namespace
