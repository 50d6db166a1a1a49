// The national dictionary built from both of Japan Post's files: every office code answers its
// address, every area code answers what the dictionary of KEN_ALL alone answers, AddressChoice
// lists no office, and the offices cost the files no more than the data needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "builder/KenAllSource.h"
#include "control/TaveskCtrl.h"
#include "dictionary/IndexSections.h"
#include "dictionary/OfficeSection.h"
#include "dictionary/ReadingSection.h"
#include "dictionary/SectionBytes.h"
#include "platform/MbString.h"
#include "support/DictionaryFiles.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"
#include "text/Normalize.h"

namespace {

// The length of the readings block that the index's "TVKN" section names (0 without one).
std::size_t ReadingBlockSize(const std::string& idx) {
    const std::size_t at = idx.rfind("TVKN");
    if (at == std::string::npos) return 0;
    return Uint32At(idx, at + kIndexSectionHeadSize + 4);
}

class NationalOffices : public ::testing::Test {
protected:
    void SetUp() override {
        if (NationalOfficesZipPath().empty() || NationalZipPath().empty())
            GTEST_SKIP() << "no ken_all.zip and jigyosyo.zip at " TAVESK_SHARED_DATA;
        m_strPrefix = NationalOfficeDictionaryPrefix();
        ASSERT_TRUE(m_ctrl.Initialize(m_strPrefix + ".idx"));
    }

    std::string m_strPrefix;
    CTaveskCtrl m_ctrl;
};

// The lines of a source's text split at its commas, quotes taken off, without the builder's reader
// (no field of either file holds a comma).
std::vector<std::vector<std::string>> CsvLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string>& fields = lines.emplace_back();
        const std::string line = text.substr(pos, end - pos);
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            std::string field = line.substr(start, comma - start);
            if (field.size() >= 2 && field.front() == '"')
                field = field.substr(1, field.size() - 2);
            fields.push_back(field);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        pos = end + 2;
    }
    return lines;
}

std::vector<std::vector<std::string>> OfficeLines() {
    return CsvLines(ReadSourceText(NationalOfficesZipPath()).m_strText);
}

TEST_F(NationalOffices, EveryOfficeCodeAnswersTheAddressOfItsFirstOffice) {
    const auto lines = OfficeLines();
    ASSERT_EQ(lines.size(), 22416u);
    std::map<std::string, std::string> first;  // code -> the address of its first office
    std::map<std::string, int> holders;
    long poBoxes = 0;
    for (const auto& f : lines) {
        ASSERT_EQ(f.size(), 13u);
        first.emplace(f[7], f[3] + f[4] + f[5] + f[6]);
        ++holders[f[7]];
        poBoxes += f[10] == "1";
    }
    EXPECT_EQ(first.size(), 22192u);
    long shared = 0;
    for (const auto& [code, address] : first) {
        ASSERT_EQ(Utf8(m_ctrl.GetAddress(code)), Utf8(address)) << code;
        const std::vector<COfficeAddress> offices = FindOffices(m_ctrl, code);
        ASSERT_EQ(offices.size(), static_cast<std::size_t>(holders[code])) << code;
        shared += offices.size() > 1;
    }
    EXPECT_EQ(shared, 104);
    const COfficeTable* table = OfficeTableOf(m_ctrl);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->OfficeCount(), 22416u);
    long boxes = 0;
    for (const COffice* office : table->All()) boxes += office->m_kind == EOfficeKind::poBox;
    EXPECT_EQ(boxes, poBoxes);
}

// Japan Post's rule for individual codes: the address part is CC4 throughout, whatever the
// address's numbers; the check character brings the sum of the values to a multiple of 19.
TEST_F(NationalOffices, EveryOfficeCodesBarcodeHasNoAddressPart) {
    const COfficeTable* table = OfficeTableOf(m_ctrl);
    ASSERT_NE(table, nullptr);
    for (const COffice* office : table->All()) {
        int sum = 13 * 14;  // CC4 is worth 14
        for (const char c : office->m_strCode) sum += c - '0';
        const char check = "0123456789-abcdefgh"[(19 - sum % 19) % 19];
        ASSERT_EQ(m_ctrl.BarcodeOfCode(office->m_strCode, office->m_strRest),
                  office->m_strCode + std::string(13, 'd') + check)
            << office->m_strCode;
    }
}

TEST_F(NationalOffices, AreaCodesAndChoicesAnswerAsWithoutOffices) {
    CTaveskCtrl alone;
    ASSERT_TRUE(alone.Initialize(NationalDictionaryPrefix() + ".idx"));
    const LoadedDictionary dic = ReadDictionary(NationalDictionaryPrefix());
    std::set<std::string> codes;
    for (const auto& run : dic.runs) {
        for (const CDetail& d : run) codes.insert(d.m_strCode);
    }
    for (const std::string& code : codes) {
        ASSERT_EQ(m_ctrl.GetAddress(code), alone.GetAddress(code)) << code;
    }
    const CHeader& h = alone.Header();
    for (int i = 0; i < kPrefectureCount; ++i) {
        const std::string prefecture = h.m_aIndex1[i].m_strName;
        ASSERT_EQ(m_ctrl.AddressChoice(prefecture), alone.AddressChoice(prefecture));
        for (int j = h.m_aIndex1[i].m_wIndex2First;
             j < h.m_aIndex1[i].m_wIndex2First + h.m_aIndex1[i].m_wIndex2Count; ++j) {
            const std::string municipality = prefecture + h.m_aIndex2[j].m_strName;
            ASSERT_EQ(m_ctrl.AddressChoice(municipality), alone.AddressChoice(municipality))
                << Utf8(municipality);
        }
    }
}

TEST_F(NationalOffices, TheOfficesAddTwoSectionsAndOneBlockAtTheFilesEnds) {
    // Both builds end with their build identities; without them, one begins the other.
    const std::string aloneIdx =
        WithoutIdentitySection(ReadBytes(NationalDictionaryPrefix() + ".idx"));
    const std::string aloneDat = WithoutTrailer(ReadBytes(NationalDictionaryPrefix() + ".dat"));
    const std::string idx = WithoutIdentitySection(ReadBytes(m_strPrefix + ".idx"));
    const std::string dat = WithoutTrailer(ReadBytes(m_strPrefix + ".dat"));
    EXPECT_EQ(idx.substr(0, aloneIdx.size()), aloneIdx);
    EXPECT_EQ(idx.substr(aloneIdx.size(), 4), "TVOF");
    EXPECT_EQ(dat.substr(0, aloneDat.size()), aloneDat);
    // The office block holds what the file's columns need and little more: under 80 bytes an
    // office; the readings block after it about 9 bytes a record.
    const std::size_t readings = ReadingBlockSize(idx);
    EXPECT_LT(dat.size() - aloneDat.size() - readings, 22416u * 80);
    EXPECT_LT(readings, 124511u * 10);
}

// Every place keeps a reading: the prefectures, the municipalities, every record with a town name
// (and none without one), none holding what the file reads for a note. Each plain town (no
// note, no placeholder) of the area file is served the reading its line gives.
TEST_F(NationalOffices, EveryPlaceReadsAsTheAreaFileReadsIt) {
    const CHeader& header = m_ctrl.Header();
    const CReadingTable table(m_ctrl.Image());
    ASSERT_TRUE(table.HasReadings());
    for (int i = 0; i < kPrefectureCount; ++i) EXPECT_NE(table.Prefecture(i), "") << i;
    long towns = 0, wrong = 0;
    for (int j = 0; j < header.m_wIndex2Used; ++j) {
        const CRunReadings& run = table.Run(j);
        EXPECT_NE(run.m_strMunicipality, "") << j;
        const std::span<const CDetail> records = m_ctrl.Image()->Run(j);
        ASSERT_EQ(run.m_aTowns.size(), records.size()) << j;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::string& kana = run.m_aTowns[k];
            towns += !kana.empty();
            wrong +=
                kana.empty() != records[k].m_strTown.empty() || kana.find('(') != std::string::npos;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(towns, 120000);

    long plain = 0, misread = 0;
    int open = 0;
    std::map<std::string, std::set<std::string>> readings;  // code, municipality, town
    for (const std::vector<std::string>& f :
         CsvLines(ReadSourceText(NationalZipPath()).m_strText)) {
        if (f.size() < 9) continue;
        // A continuation line of a record whose town field is split: not a town of its own.
        const bool continued = open > 0;
        for (std::size_t at = 0; (at = f[8].find(Sj("（"), at)) != std::string::npos; at += 2)
            ++open;
        for (std::size_t at = 0; (at = f[8].find(Sj("）"), at)) != std::string::npos; at += 2)
            --open;
        if (continued || f[5].find('(') != std::string::npos ||
            f[8].find(Sj("（")) != std::string::npos ||
            f[8].find(Sj("場合")) != std::string::npos ||
            f[8].find(Sj("一円")) != std::string::npos)
            continue;
        std::string want = f[3] + f[4] + f[5];
        // The file reads one town of one code two ways once (明石市和坂): either answers.
        readings[f[2] + f[7] + f[8]].insert(FullWidthReading(want));
    }
    for (const auto& [key, wanted] : readings) {
        ++plain;
        const std::string code = key.substr(0, 7);
        bool found = false;
        for (const CAddressParts& parts : m_ctrl.FindAddressParts(code)) {
            // A code may span municipalities (the wards of 新潟市 share some).
            if (code + parts.m_strMunicipality + parts.m_strTown != key) continue;
            found = true;
            misread += !wanted.contains(parts.m_strPrefectureKana + parts.m_strMunicipalityKana +
                                        parts.m_strTownKana);
        }
        misread += !found;
    }
    EXPECT_GT(plain, 100000);
    EXPECT_EQ(misread, 0);
}

// A town whose field KEN_ALL splits over lines, each line repeating the whole reading (150 of
// 京都市's towns): the town reads as one of its lines, once.
TEST_F(NationalOffices, EveryTownSplitOverLinesReadsAsOneOfItsLines) {
    std::vector<std::vector<std::vector<std::string>>> split;  // the lines of each such record
    int open = 0;
    for (std::vector<std::string>& f : CsvLines(ReadSourceText(NationalZipPath()).m_strText)) {
        if (f.size() < 9) continue;
        if (open == 0) split.emplace_back();
        for (std::size_t at = 0; (at = f[8].find(Sj("（"), at)) != std::string::npos; at += 2)
            ++open;
        for (std::size_t at = 0; (at = f[8].find(Sj("）"), at)) != std::string::npos; at += 2)
            --open;
        split.back().push_back(std::move(f));
        if (open == 0 && split.back().size() == 1) split.pop_back();
    }
    long repeating = 0, right = 0;
    for (const auto& lines : split) {
        const std::string& reading = lines.front()[5];
        if (std::any_of(lines.begin(), lines.end(),
                        [&](const auto& f) { return f[5] != reading; })) {
            continue;
        }
        ++repeating;
        const std::string& code = lines.front()[2];
        std::string town = lines.front()[8];
        town.resize(MbFind(town, Sj("（")));
        for (const CAddressParts& parts : m_ctrl.FindAddressParts(code)) {
            if (parts.m_strMunicipality != lines.front()[7] || parts.m_strTown != town) continue;
            const bool bRight = parts.m_strTownKana == FullWidthReading(reading);
            right += bRight;
            EXPECT_TRUE(bRight) << code << " " << Utf8(parts.m_strTownKana);
            break;
        }
    }
    EXPECT_GE(repeating, 150);
    EXPECT_EQ(right, repeating);
}

// Readings of offices as their characters are: ヴ, ・ and the long-vowel mark ー where the file
// writes ｳﾞ, ･ and -.
TEST_F(NationalOffices, OfficeReadingsKeepTheirCharacters) {
    const struct {
        const char* code;
        const char* kana;
    } cases[] = {
        {"6178520", "ヌヴオトン　テクノロジージヤパン　カブシキガイシヤ"},
        {"1508350", "カブシキガイシヤ　ビーエムジージヤパン"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(m_ctrl.GetOfficeKana(c.code)), c.kana) << c.code;
    // The first office of each code, whose reading GetOfficeKana answers.
    long served = 0, wrong = 0;
    std::set<std::string> seen;
    for (const std::vector<std::string>& f : OfficeLines()) {
        if (f.size() < 8 || !seen.insert(f[7]).second) continue;
        const std::string& file = f[1];
        const bool bVu = file.find("\xB3\xDE") != std::string::npos;
        const bool bDot = file.find('\xA5') != std::string::npos;
        bool bLong = false;  // a hyphen after a kana
        for (std::size_t i = 1; i < file.size(); ++i) {
            const auto before = static_cast<unsigned char>(file[i - 1]);
            bLong = bLong || (file[i] == '-' && before >= 0xA6 && before <= 0xDF);
        }
        if (!bVu && !bDot && !bLong) continue;
        ++served;
        const std::string kana = m_ctrl.GetOfficeKana(f[7]);
        const bool bRight = (!bVu || MbFind(kana, Sj("ヴ")) != std::string::npos) &&
                            (!bDot || MbFind(kana, Sj("・")) != std::string::npos) &&
                            (!bLong || MbFind(kana, Sj("ー")) != std::string::npos);
        if (!bRight && wrong < 5) std::cout << f[7] << " " << Utf8(kana) << "\n";
        wrong += !bRight;
    }
    EXPECT_GT(served, 4000);
    EXPECT_EQ(wrong, 0);
}

// Every office code answers its kind, its first office's name and a reading of that name.
TEST_F(NationalOffices, EveryOfficeCodeAnswersItsKindNameAndReadings) {
    const COfficeTable* table = OfficeTableOf(m_ctrl);
    ASSERT_NE(table, nullptr);
    long withTownReading = 0, codes = 0;
    std::string last;
    for (const COffice* office : table->All()) {
        if (office->m_strCode == last) continue;
        last = office->m_strCode;
        ++codes;
        const std::vector<CAddressParts> parts = m_ctrl.FindAddressParts(office->m_strCode);
        ASSERT_FALSE(parts.empty()) << office->m_strCode;
        const CAddressParts& first = parts.front();
        ASSERT_EQ(first.m_kind, office->m_kind == EOfficeKind::poBox ? EAddressKind::poBox
                                                                     : EAddressKind::office);
        ASSERT_EQ(first.m_strOffice, office->m_strName);
        ASSERT_NE(first.m_strOfficeKana, "") << office->m_strCode;
        ASSERT_NE(first.m_strMunicipalityKana, "") << office->m_strCode;
        withTownReading += !first.m_strTownKana.empty();
    }
    EXPECT_EQ(codes, 22192);
    // Most offices stand in a town that an area record names as they do.
    EXPECT_GT(withTownReading, codes * 4 / 5) << withTownReading;  // 20,168 on 2026-05-29
}

}  // namespace
