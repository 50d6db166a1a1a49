// The dictionary image against the data file itself, over the national dictionary: every run of
// the image equals the run read from the file record by record, every code answers as the search
// over those file-read runs does (in any order, through the code index or not), and every
// generated address resolves alike in any order and on any control sharing the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "control/TaveskCtrl.h"
#include "lookup/CodeIndex.h"
#include "platform/Archive.h"
#include "support/AddressSet.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

class NationalImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = NationalDictionaryPrefix();
        if (prefix.empty())
            GTEST_SKIP() << "no national file at " TAVESK_SHARED_DATA "/ken_all.zip";
        ctrl->SetHostUi(&ui);
        ASSERT_TRUE(ctrl->Initialize(prefix + ".idx"));
        ReadRunsFromTheFile();
    }

    // Each municipality's records as reading the data file at its offset gives them.
    void ReadRunsFromTheFile() {
        CFile file;
        ASSERT_TRUE(file.OpenForRead(prefix + ".dat"));
        CArchive ar(file, CArchive::load);
        const CHeader& header = ctrl->Header();
        fileRuns.resize(header.m_wIndex2Used);
        firstWithCode.resize(header.m_wIndex2Used);
        for (int j = 0; j < header.m_wIndex2Used; ++j) {
            ar.Flush();
            file.Seek(header.m_aIndex2[j].m_dwOffset);
            fileRuns[j].resize(header.m_aIndex2[j].m_wDetailCount);
            for (CDetail& detail : fileRuns[j]) detail.Serialize(ar);
            for (int k = static_cast<int>(fileRuns[j].size()) - 1; k >= 0; --k) {
                firstWithCode[j][fileRuns[j][k].m_strCode] = k;
            }
        }
    }

    // GetAddress's search over the file-read runs: the entry's names in order, the first record
    // with the code in a run that the prefix table says may hold it.
    std::string SearchTheFileRuns(const std::string& input) {
        std::string code = input;
        const std::size_t hyphen = code.find('-');
        if (hyphen != std::string::npos) code.erase(hyphen, 1);
        if (code.size() != 7) return "bad";
        const int n = PrefixEntryNumber(code);
        if (n < 0) return "none";
        const CHeader& header = ctrl->Header();
        std::string answer = "none";
        ForEachListedName(ctrl->PrefixTable(*ctrl, n), [&](std::string_view name) {
            int i = -1, j = -1;
            if (!FindListedMunicipality(header, name, i, j)) return true;
            const auto first = firstWithCode[j].find(code);
            if (first != firstWithCode[j].end()) {
                const CDetail& d = fileRuns[j][first->second];
                answer =
                    header.m_aIndex1[i].m_strName + header.m_aIndex2[j].m_strName + d.m_strTown;
                if (!d.m_strNote.empty()) answer += Sj("（") + d.m_strNote + Sj("）");
                return false;
            }
            return true;
        });
        return answer;
    }

    std::string prefix;
    CScriptedHostUi ui;
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
    std::vector<std::vector<CDetail>> fileRuns;
    std::vector<std::unordered_map<std::string, int>> firstWithCode;  // per run: code -> first k
};

std::string Normalised(const std::string& answer) {
    if (answer.rfind("ERROR:", 0) != 0) return answer;
    return answer.find("\x8AY\x93\x96") != std::string::npos ? "none" : "bad";  // 該当
}

}  // namespace

TEST_F(NationalImageTest, EveryRunEqualsTheFileRecordForRecord) {
    for (int j = 0; j < static_cast<int>(fileRuns.size()); ++j) {
        const int count = ctrl->LoadDetails(j);
        ASSERT_EQ(count, static_cast<int>(fileRuns[j].size())) << j;
        for (int k = 0; k < count; ++k) {
            const CDetail& got = ctrl->m_details[k];
            const CDetail& want = fileRuns[j][k];
            ASSERT_TRUE(got.m_strTown == want.m_strTown && got.m_strNote == want.m_strNote &&
                        got.m_strCode == want.m_strCode)
                << j << " " << k;
        }
    }
}

TEST_F(NationalImageTest, EveryCodeAndFormAnswersAsTheFileRunsInAnyOrder) {
    std::vector<std::string> inputs;
    std::size_t seen = 0;
    for (const auto& run : fileRuns) {
        for (const CDetail& d : run) {
            const std::string& c = d.m_strCode;
            inputs.push_back(c);
            if (c.size() != 7) continue;
            inputs.push_back(c.substr(0, 3) + "-" + c.substr(3));
            inputs.push_back(c.substr(0, 5) + "-" + c.substr(5));
            inputs.push_back(c.substr(0, 6));  // a digit short
            inputs.push_back(c.substr(0, 6) +
                             std::to_string((c[6] - '0' + 1) % 10));  // a neighbour
            // Codes with a non-digit search every listed run: a sample of them.
            if (seen++ % 16 != 0) continue;
            inputs.push_back(c.substr(0, 6) + "x");
            inputs.push_back("+" + c.substr(1));  // atoi reads the sign
        }
    }
    for (const char* odd : {"", "-", "--123456", "0001234", "9999999", "0000000", "100-00-05"}) {
        inputs.push_back(odd);
    }
    std::vector<std::string> want(inputs.size());
    for (std::size_t n = 0; n < inputs.size(); ++n) want[n] = SearchTheFileRuns(inputs[n]);

    std::vector<std::size_t> order(inputs.size());
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
    std::shuffle(order.begin(), order.end(), std::mt19937(14));
    // A second control on the same image: its first lookups search, the later ones use the index.
    auto other = std::make_unique<CTaveskCtrl>();
    other->SetHostUi(&ui);
    ASSERT_TRUE(other->Initialize(prefix + ".idx"));
    ASSERT_EQ(other->Image(), ctrl->Image());
    int wrong = 0;
    for (std::size_t n : order) {
        for (CTaveskCtrl* c : {ctrl.get(), other.get()}) {
            const std::string got = Normalised(c->GetAddress(inputs[n]));
            if (got != want[n] && ++wrong <= 10) {
                ADD_FAILURE() << "[" << inputs[n] << "]: " << Utf8(got) << " instead of "
                              << Utf8(want[n]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(NationalImageTest, EveryGeneratedAddressResolvesAlikeInAnyOrder) {
    const std::vector<GeneratedAddress> addresses = GenerateAddresses(*ctrl);
    ASSERT_GT(addresses.size(), 100000u);
    const auto resolve = [](CTaveskCtrl& c, const std::string& address) {
        c.m_szFullAddress = address;
        c.OnSzFullAddressChanged();
        return c.m_szAddress1 + "\t" + c.m_szAddress2 + "\t" + c.m_szPostCode + "\t" +
               c.m_szBarcode;
    };
    std::vector<std::string> inOrder;
    for (const GeneratedAddress& a : addresses) inOrder.push_back(resolve(*ctrl, a.strAddress));

    std::vector<std::size_t> order(addresses.size());
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
    std::shuffle(order.begin(), order.end(), std::mt19937(14));
    auto other = std::make_unique<CTaveskCtrl>();
    other->SetHostUi(&ui);
    ASSERT_TRUE(other->Initialize(prefix + ".idx"));
    int wrong = 0;
    for (std::size_t n : order) {
        const std::string got = resolve(*other, addresses[n].strAddress);
        if (got != inOrder[n] && ++wrong <= 10) {
            ADD_FAILURE() << Utf8(addresses[n].strAddress) << ": " << Utf8(got) << " instead of "
                          << Utf8(inOrder[n]);
        }
    }
    EXPECT_EQ(wrong, 0);
}
