// The dictionary built from the national file: its measured facts, a byte-for-byte round trip,
// merged records against their source lines, every postal code kept, and the town order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "builder/DictionaryBuilder.h"
#include "builder/KenAllSource.h"
#include "dictionary/BuildIdentity.h"
#include "dictionary/DictionaryStore.h"
#include "dictionary/PrefixTable.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "resolve/head/FormerNames.h"
#include "support/DictionaryFiles.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

// Checks a dictionary built from the national file against a second reading of that file, made
// here without the builder's parser. The suite loads one dictionary and the tests share it;
// without the source file it stays null and each test is skipped before its body runs. SourceLines
// splits the text, SourceRecords joins the lines that belong together, and Facts counts what they
// hold once for all tests. The tests then compare those counts, the joined fields and the stored
// bytes with the loaded header and runs, or with a fresh build.
class NationalDictionary : public ::testing::Test {
public:
    // Gives IndexProperSize, a free function, the shared header. It dereferences s_dic, so it may
    // be called only from a test that was not skipped.
    static const CHeader* Header() { return s_dic->header.get(); }

protected:
    static void SetUpTestSuite() {
        // Returning here leaves s_dic null, which is what SetUp tests to skip.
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
        // Searching bytes is enough: in code page 932 the second byte of a character is 0x40 or
        // higher, so it cannot be mistaken for CR, LF, a quote or a comma. A last line without a
        // line end runs to the end of the text.
        std::size_t end = source.m_strText.find("\r\n", pos);
        if (end == std::string::npos) end = source.m_strText.size();
        std::vector<std::string>& fields = lines.emplace_back();
        std::string line = source.m_strText.substr(pos, end - pos);
        // The quotes go before the split, so each comma left in the line separates two fields.
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            // On the last field comma is npos, and substr cuts the oversized count down to what
            // remains of the line.
            fields.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        pos = end + 2;
    }
    return lines;
}

// How often the double-byte character C stands in T, stepping character by character.
int CountChar(const std::string& t, const std::string& c) {
    int count = 0;
    // A byte from 0x81 up is taken as the first of a pair and both are stepped over, so a match
    // cannot begin on a second byte. A single byte left at the end compares unequal to the
    // two-byte character.
    for (std::size_t i = 0; i < t.size(); i += (static_cast<unsigned char>(t[i]) >= 0x81 ? 2 : 1))
        count += t.compare(i, 2, c) == 0;
    return count;
}

// Positive when the text leaves a bracket open. 「（１」 gives 1 and 「２）」 gives -1, so the two lines
// together come to 0.
int BracketBalance(const std::string& t) { return CountChar(t, Sj("（")) - CountChar(t, Sj("）")); }

// The size is compared first because the subtraction would wrap for a tail longer than the text.
// An empty tail matches everything, so NamesMunicipality refuses an empty place.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// In code page 932 the digits 「０」 to 「９」 are the byte pairs 82 4F to 82 58. The bound on at needs
// both bytes to be present, so an empty field gives false.
bool IsFullWidthDigit(const std::string& s, std::size_t at) {
    return at + 2 <= s.size() && s[at] == '\x82' && s[at + 1] >= '\x4F' && s[at + 1] <= '\x58';
}

// A record of the source as the test joins it: the line it starts on, how many lines it spans, the
// fields of its first line and the whole town field.
struct SourceRecord {
    // Counted from 1, so 0 can stand for "no such record" in SourceFacts, and the record's first
    // line is lines[line - 1].
    int line = 0;
    int lineCount = 0;
    std::vector<std::string> fields;
    std::string town;
};

// Joins lines by their brackets: while the town fields read so far leave a 「（」 open, the next line
// belongs to the same record. The balance runs on across lines, and a new record starts only when
// it is back at 0.
std::vector<SourceRecord> SourceRecords(const std::vector<std::vector<std::string>>& lines) {
    std::vector<SourceRecord> records;
    int open = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line count starts at 0 and the town empty because the statements below add the first
        // line in the same way as those that follow it.
        if (open == 0) records.push_back({static_cast<int>(i + 1), 0, lines[i], ""});
        ++records.back().lineCount;
        records.back().town += lines[i][8];
        open += BracketBalance(lines[i][8]);
    }
    return records;
}

// The note of a joined town field: what lies between its first "（" and its last "）".
std::string NoteOf(const std::string& town) {
    const std::size_t open = town.find(Sj("（"));
    if (open == std::string::npos) return "";
    // The 4 is the two brackets at two bytes each, for a field that ends with 「）」. In 「大通（１丁目）」,
    // 14 bytes with the bracket at 4, it takes 6 bytes from 6: 「１丁目」. With two groups the inner
    // brackets stay in the note.
    return town.substr(open + 2, town.size() - open - 4);
}

// What the national file says of itself, counted by the test's own reading of its lines, so that
// every edition checks the dictionary built from it.
struct SourceFacts {
    // Note lengths are in bytes, not characters, to compare directly with the size of m_strNote.
    // The codes are counted once each, however many records share one.
    std::size_t lines = 0, records = 0, mergedRecords = 0, codes = 0;
    std::size_t municipalities = 0, hokkaidoMunicipalities = 0, largestRun = 0;
    std::string largestPrefecture, largestMunicipality;
    std::size_t longestNote = 0, longNotes = 0;
    int longestNoteLine = 0;
    long catchAll = 0, nextBanchi = 0, namedPlaceholder = 0, nextBanchiRange = 0;
    long wholeMunicipality = 0, twoGroups = 0;
    int mostLinesLine = 0, mostLines = 0;  // the record joined from the most lines
    int numberSplitLine = 0;               // the first record split between two digits
    int quoteSplitLine = 0;                // the first record split inside a quote
};

// Placeholders that name the municipality (by its name or its name without the district) become
// its fallback records; 西海市 「大島町の次に番地がくる場合」 names a town.
bool NamesMunicipality(const std::string& place, const std::string& municipality) {
    // Comparing the tail lets 「一色町」 name 「幡豆郡一色町」.
    return !place.empty() && EndsWith(municipality, place);
}

// Sorts the placeholder towns into the counters that the build report is compared with. The note
// is cut off first, so only the town's own wording decides.
void CountPlaceholder(const SourceRecord& r, SourceFacts& facts) {
    const std::string town = r.town.substr(0, r.town.find(Sj("（")));
    const std::string& municipality = r.fields[7];
    const std::size_t next = town.find(Sj("の次に"));
    if (EndsWith(town, Sj("がくる場合")) && next != std::string::npos) {
        const bool named = NamesMunicipality(town.substr(0, next), municipality);
        // The wording after 「の次に」 decides first: anything but plain 「番地」 is a range, whichever
        // place it names. Only the plain form is divided by whether the place is the municipality:
        // 「大島町の次に番地がくる場合」 in 西海市 is not, and counts as a named placeholder.
        if (!EndsWith(town, Sj("の次に番地がくる場合")))
            ++facts.nextBanchiRange;
        else
            ++(named ? facts.nextBanchi : facts.namedPlaceholder);
    }
    // 「一円」 takes 4 bytes, and what stands before it must name the municipality. A town called just
    // 「一円」 leaves an empty place and is not counted.
    if (EndsWith(town, Sj("一円")) &&
        NamesMunicipality(town.substr(0, town.size() - 4), municipality))
        ++facts.wholeMunicipality;
}

bool SplitBetweenDigits(const std::vector<std::vector<std::string>>& lines, const SourceRecord& r) {
    for (int k = 1; k < r.lineCount; ++k) {
        const std::string& before = lines[r.line - 2 + k][8];
        const std::string& after = lines[r.line - 1 + k][8];
        if (before.size() >= 2 && IsFullWidthDigit(before, before.size() - 2) &&
            IsFullWidthDigit(after, 0))
            return true;
    }
    return false;
}

// Counts over all the text joined so far, so a quote opened two lines earlier still shows at a
// later seam. The last line is left out because no seam follows it, and a record of one line gives
// false.
bool SplitInsideQuote(const std::vector<std::vector<std::string>>& lines, const SourceRecord& r) {
    std::string joined;
    for (int k = 0; k + 1 < r.lineCount; ++k) {
        joined += lines[r.line - 1 + k][8];
        if (CountChar(joined, Sj("「")) > CountChar(joined, Sj("」"))) return true;
    }
    return false;
}

const SourceFacts& Facts() {
    // Computed at the first call and kept, so the source is read and counted once however many
    // tests ask. The source file must be there by then.
    static const SourceFacts facts = [] {
        SourceFacts f;
        const auto lines = SourceLines();
        const auto records = SourceRecords(lines);
        f.lines = lines.size();
        f.records = records.size();
        std::map<std::string, std::size_t> runs;
        std::map<std::string, int> codes;
        std::map<std::string, std::map<std::string, int>> municipalities;
        for (const SourceRecord& r : records) {
            f.mergedRecords += r.lineCount > 1;
            ++codes[r.fields[2]];
            ++municipalities[r.fields[6]][r.fields[7]];
            // The prefecture is part of the key because two prefectures can have a municipality of
            // the same name, as with 府中市. The growing count is compared at each step, so the final
            // maximum needs no second pass.
            const std::size_t run = ++runs[r.fields[6] + "," + r.fields[7]];
            if (run > f.largestRun) {
                f.largestRun = run;
                f.largestPrefecture = r.fields[6];
                f.largestMunicipality = r.fields[7];
            }
            const std::size_t note = NoteOf(r.town).size();
            // Strictly greater, so among notes of equal length the first one's line is kept.
            if (note > f.longestNote) {
                f.longestNote = note;
                f.longestNoteLine = r.line;
            }
            f.longNotes += note >= 255;
            f.catchAll += r.town == Sj("以下に掲載がない場合");
            f.twoGroups += CountChar(r.town, Sj("（")) >= 2;
            CountPlaceholder(r, f);
            if (r.lineCount > f.mostLines) {
                f.mostLines = r.lineCount;
                f.mostLinesLine = r.line;
            }
            // 0 means none found yet, so the first such record stays and the seams are not
            // searched again after it.
            if (f.numberSplitLine == 0 && SplitBetweenDigits(lines, r)) f.numberSplitLine = r.line;
            if (f.quoteSplitLine == 0 && SplitInsideQuote(lines, r)) f.quoteSplitLine = r.line;
        }
        f.codes = codes.size();
        // Names are counted within each prefecture, so equal names in two prefectures count twice.
        for (const auto& [prefecture, names] : municipalities) f.municipalities += names.size();
        f.hokkaidoMunicipalities = municipalities[Sj("北海道")].size();
        return f;
    }();
    return facts;
}

// Writes the header alone to a temporary file and measures it. The result is the offset in the
// real index at which the prefix table starts, and the tests below cut the file there.
std::size_t IndexProperSize() {
    CTempDir dir;
    CHeader copy = *NationalDictionary::Header();
    WriteIndexFile(dir.File("proper.idx"), copy);
    return ReadBytes(dir.File("proper.idx")).size();
}

// Returns the first record with the code, or null. The pointer leads into the run passed in, so
// that run must outlive it.
const CDetail* FindByCode(const std::vector<CDetail>& run, const std::string& code) {
    for (const CDetail& d : run) {
        if (d.m_strCode == code) return &d;
    }
    return nullptr;
}

// Counts the loaded runs again and compares them with the source's own counts, so most
// expectations move with the edition. The fixed file sizes are checked within a tolerance instead.
TEST_F(NationalDictionary, HoldsTheMeasuredFacts) {
    const CHeader& h = *s_dic->header;
    const SourceFacts& facts = Facts();
    EXPECT_EQ(h.m_wIndex2Used, facts.municipalities);
    std::size_t records = 0, largest = 0, longestNote = 0, longNotes = 0;
    for (const auto& run : s_dic->runs) {
        records += run.size();
        largest = std::max(largest, run.size());
        for (const CDetail& d : run) {
            longestNote = std::max(longestNote, d.m_strNote.size());
            longNotes += d.m_strNote.size() >= 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(records, facts.records);
    EXPECT_EQ(largest, facts.largestRun);
    EXPECT_EQ(s_dic->Run(facts.largestPrefecture, facts.largestMunicipality).size(),
              facts.largestRun);
    EXPECT_EQ(longestNote, facts.longestNote);
    EXPECT_EQ(longNotes, facts.longNotes);
    for (const CIndex1& p : h.m_aIndex1) EXPECT_FALSE(p.m_strName.empty());
    // Prefectures stand in the order of their standard codes, each at its code less one: 01 北海道,
    // 13 東京都, 47 沖縄県.
    EXPECT_EQ(Utf8(h.m_aIndex1[0].m_strName), "北海道");
    EXPECT_EQ(h.m_aIndex1[0].m_wIndex2Count, facts.hokkaidoMunicipalities);
    EXPECT_EQ(Utf8(h.m_aIndex1[12].m_strName), "東京都");
    EXPECT_EQ(Utf8(h.m_aIndex1[46].m_strName), "沖縄県");

    const std::string idx = ReadBytes(s_prefix + ".idx");
    // The length 11 is given because the expected bytes contain zeros, at which a plain literal
    // would end.
    EXPECT_EQ(idx.substr(2, 11), std::string("\x06\x96\x6B\x8A\x43\x93\xB9\xBC\x00\x00\x00", 11));
    EXPECT_NEAR(static_cast<double>(IndexProperSize()), 43.6e3, 1e3);  // then the prefix table
    EXPECT_LT(idx.size(), IndexProperSize() + kIndexExtraCapacity);
    EXPECT_NEAR(static_cast<double>(ReadBytes(s_prefix + ".dat").size()), 2.25e6, 0.1e6);
}

// Builds a second dictionary in a temporary directory with the options of the shared one. That
// yields a report to compare with Facts, and two builds whose files must be equal.
TEST_F(NationalDictionary, CountsEveryRuleOnce) {
    CTempDir dir;
    BuildOptions options;
    options.m_strSource = NationalZipPath();
    options.m_strPrefix = dir.File("PostCode");
    options.m_strChanges = ChangeListPath();  // as the shared national dictionary is built
    BuildReport report;
    ASSERT_TRUE(BuildDictionary(options, report)) << report.m_strError;
    const SourceFacts& facts = Facts();
    if (!options.m_strChanges.empty()) {
        // Every successor of the list is a municipality of this edition.
        EXPECT_EQ(report.m_nFormerUnknown, 0);
        EXPECT_GT(report.m_nFormerNames, 1700);
    }
    EXPECT_EQ(report.m_nLines, static_cast<long>(facts.lines));
    EXPECT_EQ(report.m_nRecords, static_cast<long>(facts.records));
    EXPECT_EQ(report.m_nMergedRecords, static_cast<long>(facts.mergedRecords));
    EXPECT_EQ(report.m_nCatchAll, facts.catchAll);
    EXPECT_EQ(report.m_nNextBanchi, facts.nextBanchi);
    EXPECT_EQ(report.m_nNamedPlaceholder, facts.namedPlaceholder);  // 西海市 「大島町の次に…」
    EXPECT_EQ(report.m_nNextBanchiRange, facts.nextBanchiRange);
    EXPECT_EQ(report.m_nWholeMunicipality, facts.wholeMunicipality);
    EXPECT_EQ(report.m_nTwoGroups, facts.twoGroups);
    EXPECT_GT(report.m_nCatchAll, 1800);  // the counting rules still find what they count
    EXPECT_GT(report.m_nNextBanchi, 0);
    EXPECT_GT(report.m_nWholeMunicipality, 0);
    // Deterministic: the same bytes again.
    EXPECT_EQ(ReadBytes(options.m_strPrefix + ".idx"), ReadBytes(s_prefix + ".idx"));
    EXPECT_EQ(ReadBytes(options.m_strPrefix + ".dat"), ReadBytes(s_prefix + ".dat"));
}

// Reassembles both files from the loaded objects in their stored order: header, prefix table,
// former names if there are any and identity for the index; runs and trailer for the data file. A
// changed order or a field lost in loading shows as a difference in bytes.
TEST_F(NationalDictionary, RoundTripsByteForByte) {
    CTempDir dir;
    CFile idx, dat;
    ASSERT_TRUE(idx.OpenForWrite(dir.File("copy.idx")));
    ASSERT_TRUE(dat.OpenForWrite(dir.File("copy.dat")));
    CArchive idxAr(idx, CArchive::store);
    s_dic->header->Serialize(idxAr);
    // Closed before the raw writes to the same file, so that the table lands behind the complete
    // header.
    idxAr.Close();
    const std::string table = EncodePrefixTableExtra(*s_dic->header, s_dic->runs);
    idx.Write(table.data(), table.size());
    // The former names that follow the table, read and written again, then the build identity.
    const std::string after = WithoutIdentitySection(ReadBytes(s_prefix + ".idx"))
                                  .substr(IndexProperSize() + table.size());
    std::vector<CFormerName> names;
    if (!after.empty()) {
        // Decoding and encoding again tests both directions; copying the bytes across would prove
        // nothing.
        ASSERT_TRUE(DecodeFormerNames(after, *s_dic->header, names));
        const std::string section = EncodeFormerNames(*s_dic->header, names);
        idx.Write(section.data(), section.size());
    }
    CArchive datAr(dat, CArchive::store);
    for (auto& run : s_dic->runs) {
        for (CDetail& d : run) d.Serialize(datAr);
    }
    // The runs must be wholly in the file before it is read back for the digest. The file itself
    // stays open for the trailer.
    datAr.Close();
    // The identity digests the data file as written.
    const std::string runs = ReadBytes(dir.File("copy.dat"));
    CDataDigest digest;
    digest.Add(runs);
    // What the stored data file holds beyond the runs must be exactly one trailer.
    const std::string trailer = ReadBytes(s_prefix + ".dat").substr(runs.size());
    ASSERT_EQ(trailer.size(), kBuildTrailerSize);
    // The digest, size and header give the rest of the identity, but the ten bytes at offset 22
    // are taken from the stored trailer. Going through c_str drops the zero bytes that pad a
    // shorter text.
    const CBuildIdentity identity =
        digest.Identity(static_cast<std::uint32_t>(runs.size()), *s_dic->header,
                        std::string(trailer.substr(22, 10).c_str()));
    const std::string section = EncodeBuildIdentitySection(*s_dic->header, identity);
    idx.Write(section.data(), section.size());
    // The encoded trailer is a temporary that lives to the end of this statement, long enough for
    // the pointer from data.
    dat.Write(EncodeBuildTrailer(identity, static_cast<std::uint32_t>(runs.size())).data(),
              kBuildTrailerSize);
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
    // An entry joins full municipality names with 「|」, and their order is part of what is checked.
    EXPECT_EQ(Utf8(entries[60]), "北海道札幌市中央区|北海道札幌市北区|北海道札幌市東区");
    EXPECT_EQ(entries[0], "");
}

TEST_F(NationalDictionary, MergedRecordsEqualTheirJoinedLines) {
    const auto lines = SourceLines();
    const SourceFacts& facts = Facts();
    ASSERT_EQ(lines.size(), facts.lines);
    struct Case {
        const char* what;
        int firstLine;
    };
    const Case cases[] = {
        {"the most lines", facts.mostLinesLine},
        {"split between two digits", facts.numberSplitLine},
        {"split inside a quote", facts.quoteSplitLine},
        {"the longest note", facts.longestNoteLine},
    };
    const auto records = SourceRecords(lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that this edition does not contain would leave 0 here and index before the first
        // line.
        ASSERT_GT(c.firstLine, 0);
        const auto& first = lines[c.firstLine - 1];
        const auto record =
            std::find_if(records.begin(), records.end(),
                         [&](const SourceRecord& r) { return r.line == c.firstLine; });
        ASSERT_NE(record, records.end());
        // Only an open bracket joins lines, so a record of several lines is sure to have the 「（」
        // searched for below.
        ASSERT_GT(record->lineCount, 1);
        const std::string& field = record->town;
        const std::size_t open = field.find(Sj("（"));
        const std::string town = field.substr(0, open);
        const std::string note = field.substr(open + 2, field.size() - open - 4);
        const CDetail* d = FindByCode(s_dic->Run(first[6], first[7]), first[2]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Utf8(d->m_strTown), Utf8(town));
        EXPECT_EQ(Utf8(d->m_strNote), Utf8(note));
    }
}

// Compares how many records carry each code, so a lost record, a doubled one or an altered code
// all fail. The lower bound keeps two empty maps from passing as equal.
TEST_F(NationalDictionary, KeepsEveryPostalCodeOncePerRecord) {
    const auto lines = SourceLines();
    std::map<std::string, int> expected, written;
    for (const SourceRecord& r : SourceRecords(lines)) ++expected[r.fields[2]];
    for (const auto& run : s_dic->runs) {
        for (const CDetail& d : run) ++written[d.m_strCode];
    }
    EXPECT_GT(expected.size(), 100000u);
    EXPECT_TRUE(expected == written);
}

// The walk takes the first town name that begins the address: no town may stand behind a town whose
// name begins its own, or that town would take its addresses.
TEST_F(NationalDictionary, NoTownIsShadowedByAShorterOne) {
    long shadowed = 0, generated = 0;
    for (const auto& run : s_dic->runs) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            const std::string& town = run[i].m_strTown;
            // Only towns with a name and no note are tested here, but the records before them are
            // compared whether or not they have a note.
            if (town.empty() || !run[i].m_strNote.empty()) continue;
            // The number added also catches an earlier name that runs on into it. With 「本町」 before
            // 「本町東」, the address 「本町東１番地」 begins with 「本町」 and counts as shadowed; in the other
            // order it does not.
            const std::string address = town + Sj("１番地");
            ++generated;
            for (std::size_t k = 0; k < i; ++k) {
                const std::string& other = run[k].m_strTown;
                // An empty name would begin every address, and a record of the same name is a
                // repeat, not a shorter town.
                if (!other.empty() && other != town &&
                    address.compare(0, other.size(), other) == 0) {
                    ++shadowed;
                    // One earlier town is enough, so a shadowed town counts once.
                    break;
                }
            }
        }
    }
    EXPECT_GT(generated, 80000);
    EXPECT_EQ(shadowed, 0);
}

}  // namespace
