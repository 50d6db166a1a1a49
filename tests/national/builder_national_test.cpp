// The dictionary built from the national file: its measured facts, a byte-for-byte round trip,
// merged records against their source lines, every postal code kept, and the town order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "builder/DictionaryBuilder.h"
#include "builder/KenAllSource.h"
#include "dictionary/DictionaryStore.h"
#include "lookup/PrefixTable.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/DictionaryFiles.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

class NationalDictionary : public ::testing::Test {
public:
    static const CHeader* Header() { return s_dic->header.get(); }

protected:
    static void SetUpTestSuite() {
        if (NationalZipPath().empty()) return;
        s_prefix = NationalDictionaryPrefix();
        s_dic = new LoadedDictionary(ReadDictionary(s_prefix));
    }
    static void TearDownTestSuite() {
        delete s_dic;
        s_dic = nullptr;
    }
    void SetUp() override {
        if (s_dic == nullptr)
            GTEST_SKIP() << "national file absent: " TAVESK_SHARED_DATA "/ken_all.zip";
    }

    static std::string s_prefix;
    static LoadedDictionary* s_dic;
};
std::string NationalDictionary::s_prefix;
LoadedDictionary* NationalDictionary::s_dic = nullptr;

// The byte length of the index without what follows its 3400th municipality record.
std::size_t IndexProperSize();

// The source's lines in code page 932, split without the builder's reader: line n is lines[n - 1].
std::vector<std::vector<std::string>> SourceLines() {
    const CSourceText source = ReadSourceText(NationalZipPath());
    std::vector<std::vector<std::string>> lines;
    std::size_t pos = 0;
    while (pos < source.m_strText.size()) {
        std::size_t end = source.m_strText.find("\r\n", pos);
        if (end == std::string::npos) end = source.m_strText.size();
        std::vector<std::string>& fields = lines.emplace_back();
        std::string line = source.m_strText.substr(pos, end - pos);
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        pos = end + 2;
    }
    return lines;
}

std::size_t IndexProperSize() {
    CTempDir dir;
    CHeader copy = *NationalDictionary::Header();
    WriteIndexFile(dir.File("proper.idx"), copy);
    return ReadBytes(dir.File("proper.idx")).size();
}

const CDetail* FindByCode(const std::vector<CDetail>& run, const std::string& code) {
    for (const CDetail& d : run) {
        if (d.m_strCode == code) return &d;
    }
    return nullptr;
}

TEST_F(NationalDictionary, HoldsTheMeasuredFacts) {
    const CHeader& h = *s_dic->header;
    EXPECT_EQ(h.m_wIndex2Used, 1896);
    std::size_t records = 0, largest = 0, longestNote = 0, longNotes = 0;
    for (const auto& run : s_dic->runs) {
        records += run.size();
        largest = std::max(largest, run.size());
        for (const CDetail& d : run) {
            longestNote = std::max(longestNote, d.m_strNote.size());
            longNotes += d.m_strNote.size() >= 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(records, 124321u);
    EXPECT_EQ(largest, 1147u);
    EXPECT_EQ(s_dic->Run(Sj("富山県"), Sj("富山市")).size(), 1147u);
    EXPECT_EQ(longestNote, 496u);
    EXPECT_EQ(longNotes, 8u);
    for (const CIndex1& p : h.m_aIndex1) EXPECT_FALSE(p.m_strName.empty());
    EXPECT_EQ(Utf8(h.m_aIndex1[0].m_strName), "北海道");
    EXPECT_EQ(h.m_aIndex1[0].m_wIndex2Count, 188);
    EXPECT_EQ(Utf8(h.m_aIndex1[12].m_strName), "東京都");
    EXPECT_EQ(Utf8(h.m_aIndex1[46].m_strName), "沖縄県");

    const std::string idx = ReadBytes(s_prefix + ".idx");
    EXPECT_EQ(idx.substr(2, 11), std::string("\x06\x96\x6B\x8A\x43\x93\xB9\xBC\x00\x00\x00", 11));
    EXPECT_EQ(IndexProperSize(), 43589u);  // about 44 KB, then the stored prefix table
    EXPECT_LT(idx.size(), IndexProperSize() + kIndexExtraCapacity);
    EXPECT_NEAR(static_cast<double>(ReadBytes(s_prefix + ".dat").size()), 2.25e6, 0.1e6);
}

TEST_F(NationalDictionary, CountsEveryRuleOnce) {
    CTempDir dir;
    BuildOptions options;
    options.m_strSource = NationalZipPath();
    options.m_strPrefix = dir.File("PostCode");
    BuildReport report;
    ASSERT_TRUE(BuildDictionary(options, report)) << report.m_strError;
    EXPECT_EQ(report.m_nLines, 124629);
    EXPECT_EQ(report.m_nRecords, 124321);
    EXPECT_EQ(report.m_nMergedRecords, 207);
    EXPECT_EQ(report.m_nCatchAll, 1874);
    EXPECT_EQ(report.m_nNextBanchi, 16);
    EXPECT_EQ(report.m_nNamedPlaceholder, 1);  // 西海市 「大島町の次に番地がくる場合」
    EXPECT_EQ(report.m_nNextBanchiRange, 4);
    EXPECT_EQ(report.m_nWholeMunicipality, 22);
    EXPECT_EQ(report.m_nTwoGroups, 48);
    // Deterministic: the same bytes again.
    EXPECT_EQ(ReadBytes(options.m_strPrefix + ".idx"), ReadBytes(s_prefix + ".idx"));
    EXPECT_EQ(ReadBytes(options.m_strPrefix + ".dat"), ReadBytes(s_prefix + ".dat"));
}

TEST_F(NationalDictionary, RoundTripsByteForByte) {
    CTempDir dir;
    CFile idx, dat;
    ASSERT_TRUE(idx.OpenForWrite(dir.File("copy.idx")));
    ASSERT_TRUE(dat.OpenForWrite(dir.File("copy.dat")));
    CArchive idxAr(idx, CArchive::store);
    s_dic->header->Serialize(idxAr);
    idxAr.Close();
    const std::string table = EncodePrefixTableExtra(*s_dic->header, s_dic->runs);
    idx.Write(table.data(), table.size());
    CArchive datAr(dat, CArchive::store);
    for (auto& run : s_dic->runs) {
        for (CDetail& d : run) d.Serialize(datAr);
    }
    datAr.Close();
    idx.Close();
    dat.Close();
    EXPECT_EQ(ReadBytes(dir.File("copy.idx")), ReadBytes(s_prefix + ".idx"));
    EXPECT_EQ(ReadBytes(dir.File("copy.dat")), ReadBytes(s_prefix + ".dat"));
}

TEST_F(NationalDictionary, StoresThePrefixTableOfItsOwnIndex) {
    const std::string extra = ReadBytes(s_prefix + ".idx").substr(IndexProperSize());
    PrefixEntries entries;
    ASSERT_TRUE(DecodePrefixTable(extra, *s_dic->header, entries));
    EXPECT_EQ(Utf8(entries[1]), "北海道札幌市北区");
    EXPECT_EQ(Utf8(entries[60]), "北海道札幌市中央区|北海道札幌市北区|北海道札幌市東区");
    EXPECT_EQ(entries[0], "");
}

TEST_F(NationalDictionary, MergedRecordsEqualTheirJoinedLines) {
    const auto lines = SourceLines();
    ASSERT_EQ(lines.size(), 124629u);
    struct Case {
        const char* what;
        int firstLine;
        int lineCount;
    };
    const Case cases[] = {
        {"the longest, 8 lines", 78542, 8},
        {"split inside a number (１－４、|１－３)", 66523, 2},
        {"split inside a quote", 64611, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& first = lines[c.firstLine - 1];
        std::string field;
        for (int k = 0; k < c.lineCount; ++k) field += lines[c.firstLine - 1 + k][8];
        const std::size_t open = field.find(Sj("（"));
        const std::string town = field.substr(0, open);
        const std::string note = field.substr(open + 2, field.size() - open - 4);
        const CDetail* d = FindByCode(s_dic->Run(first[6], first[7]), first[2]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Utf8(d->m_strTown), Utf8(town));
        EXPECT_EQ(Utf8(d->m_strNote), Utf8(note));
    }
    EXPECT_EQ(FindByCode(s_dic->Run(Sj("京都府"), Sj("京都市上京区")), "6028368")->m_strNote.size(),
              496u);
}

TEST_F(NationalDictionary, KeepsEveryPostalCodeOncePerRecord) {
    const auto lines = SourceLines();
    std::map<std::string, int> expected, written;
    // A record is a line whose town field is not the continuation of the line before.
    int open = 0;
    for (const auto& fields : lines) {
        if (open == 0) ++expected[fields[2]];
        const std::string& t = fields[8];
        for (std::size_t i = 0; i < t.size();
             i += (static_cast<unsigned char>(t[i]) >= 0x81 ? 2 : 1)) {
            if (t.compare(i, 2, Sj("（")) == 0) ++open;
            if (t.compare(i, 2, Sj("）")) == 0) --open;
        }
    }
    for (const auto& run : s_dic->runs) {
        for (const CDetail& d : run) ++written[d.m_strCode];
    }
    EXPECT_EQ(expected.size(), 120484u);
    EXPECT_TRUE(expected == written);
}

// The walk takes the first town name that begins the address: no town may stand behind a town whose
// name begins its own, or that town would take its addresses.
TEST_F(NationalDictionary, NoTownIsShadowedByAShorterOne) {
    long shadowed = 0, generated = 0;
    for (const auto& run : s_dic->runs) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            const std::string& town = run[i].m_strTown;
            if (town.empty() || !run[i].m_strNote.empty()) continue;
            const std::string address = town + Sj("１番地");
            ++generated;
            for (std::size_t k = 0; k < i; ++k) {
                const std::string& other = run[k].m_strTown;
                if (!other.empty() && other != town &&
                    address.compare(0, other.size(), other) == 0) {
                    ++shadowed;
                    break;
                }
            }
        }
    }
    EXPECT_GT(generated, 80000);
    EXPECT_EQ(shadowed, 0);
}

}  // namespace
