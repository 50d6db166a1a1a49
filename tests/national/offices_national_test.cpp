// The national dictionary built from both of Japan Post's files: every office code answers its
// address, every area code answers what the dictionary of KEN_ALL alone answers, AddressChoice
// lists no office, and the offices cost the files no more than the data needs.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "builder/KenAllSource.h"
#include "control/TaveskCtrl.h"
#include "dictionary/IndexSections.h"
#include "dictionary/OfficeSection.h"
#include "dictionary/SectionBytes.h"
#include "support/DictionaryFiles.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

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

// The office file's lines split without the builder's reader.
std::vector<std::vector<std::string>> OfficeLines() {
    const CSourceText source = ReadSourceText(NationalOfficesZipPath());
    std::vector<std::vector<std::string>> lines;
    for (std::size_t pos = 0; pos < source.m_strText.size();) {
        std::size_t end = source.m_strText.find("\r\n", pos);
        if (end == std::string::npos) end = source.m_strText.size();
        std::vector<std::string>& fields = lines.emplace_back();
        const std::string line = source.m_strText.substr(pos, end - pos);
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
    const std::string aloneIdx = ReadBytes(NationalDictionaryPrefix() + ".idx");
    const std::string aloneDat = ReadBytes(NationalDictionaryPrefix() + ".dat");
    const std::string idx = ReadBytes(m_strPrefix + ".idx");
    const std::string dat = ReadBytes(m_strPrefix + ".dat");
    EXPECT_EQ(idx.substr(0, aloneIdx.size()), aloneIdx);
    EXPECT_EQ(idx.substr(aloneIdx.size(), 4), "TVOF");
    EXPECT_EQ(dat.substr(0, aloneDat.size()), aloneDat);
    // The office block holds what the file's columns need and little more: under 80 bytes an
    // office; the readings block after it about 9 bytes a record.
    const std::size_t readings = ReadingBlockSize(idx);
    EXPECT_LT(dat.size() - aloneDat.size() - readings, 22416u * 80);
    EXPECT_LT(readings, 124511u * 10);
}

}  // namespace
