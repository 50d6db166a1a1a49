// GetAddress and AddressChoice against the national dictionary built from Japan Post's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "control/TaveskCtrl.h"
#include "support/NationalControl.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

// The names of a ","-joined list; none for "".
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> names;
    // The empty list is turned away by the loop condition; any other list leaves through the break
    // after its last name. A plain byte search is enough in code page 932, since the second byte
    // of a double-byte character is never a comma.
    for (std::size_t start = 0; !list.empty();) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is npos minus start, which substr cuts to the rest of
        // the list.
        names.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

// The header stores ranges from prefecture to municipalities only, so the tests below need the way
// back from a municipality entry to its prefecture to build full addresses.
class NationalLookupTest : public NationalControlTest {
protected:
    // The prefecture entry whose range holds municipality entry j.
    int PrefectureOf(int j) const {
        for (int i = 0; i < kPrefectureCount; ++i) {
            // Each range is half open: with first 10 and count 3 it holds entries 10, 11 and 12.
            // An entry in no range gives -1.
            const CIndex1& p = ctrl->Header().m_aIndex1[i];
            if (j >= p.m_wIndex2First && j < p.m_wIndex2First + p.m_wIndex2Count) return i;
        }
        return -1;
    }
};

TEST_F(NationalLookupTest, EveryCodeAnswersWithItsFirstRecord) {
    const CHeader& header = ctrl->Header();
    // The first record of each code in file order: lowest municipality entry, then position.
    std::map<std::string, std::pair<std::string, std::string>> expected;  // code -> (front, town)
    for (int j = 0; j < header.m_wIndex2Used; ++j) {
        const int i = PrefectureOf(j);
        // A -1 here would index the prefecture table out of bounds below, so the test stops first.
        ASSERT_GE(i, 0) << j;
        const int count = ctrl->LoadDetails(j);
        for (int k = 0; k < count; ++k) {
            const CDetail& d = ctrl->m_details[k];
            std::string town = d.m_strTown;
            if (!d.m_strNote.empty()) town += Sj("（") + d.m_strNote + Sj("）");
            // emplace leaves an existing key alone, so with j and k rising the first record of a
            // code stays and later ones with the same code are dropped.
            expected.emplace(d.m_strCode, std::make_pair(header.m_aIndex1[i].m_strName +
                                                             header.m_aIndex2[j].m_strName,
                                                         town));
        }
    }
    // Keeps the test from passing on an empty or cut-down dictionary, where the loop below would
    // check little or nothing.
    ASSERT_GT(expected.size(), 100000u);
    int wrong = 0;
    for (const auto& [code, want] : expected) {
        const std::string got = ctrl->GetAddress(code);
        const bool ok = got.rfind(want.first, 0) == 0 && got == want.first + want.second;
        // The counter rises only on a mismatch, and only the first ten are printed; the total is
        // checked at the end.
        if (!ok && ++wrong <= 10) {
            ADD_FAILURE() << code << ": " << Utf8(got) << " instead of "
                          << Utf8(want.first + want.second);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// FindAddressParts gives every distinct address of a code, in file order, its first being the one
// GetAddress gives.
TEST_F(NationalLookupTest, EveryCodeListsAllItsAddressesInParts) {
    const CHeader& header = ctrl->Header();
    std::map<std::string, std::vector<CAddressParts>> expected;
    for (int j = 0; j < header.m_wIndex2Used; ++j) {
        const int i = PrefectureOf(j);
        const int count = ctrl->LoadDetails(j);
        for (int k = 0; k < count; ++k) {
            const CDetail& d = ctrl->m_details[k];
            CAddressParts parts;
            parts.m_strPrefecture = header.m_aIndex1[i].m_strName;
            parts.m_strMunicipality = header.m_aIndex2[j].m_strName;
            parts.m_strTown = d.m_strTown;
            parts.m_strNote = d.m_strNote;
            std::vector<CAddressParts>& all = expected[d.m_strCode];
            // A linear search instead of a set keeps the addresses in file order, which the
            // comparison with the answer depends on.
            if (std::find(all.begin(), all.end(), parts) == all.end()) all.push_back(parts);
        }
    }
    int wrong = 0;
    for (const auto& [code, want] : expected) {
        const std::vector<CAddressParts> got = ctrl->FindAddressParts(code);
        // The conditional makes a temporary that this reference keeps alive; with no address found
        // it is an empty one, so the message below can still be built.
        const CAddressParts& first = got.empty() ? CAddressParts() : got.front();
        std::string whole = first.m_strPrefecture + first.m_strMunicipality + first.m_strTown;
        if (!first.m_strNote.empty()) whole += Sj("（") + first.m_strNote + Sj("）");
        if ((got != want || whole != ctrl->GetAddress(code)) && ++wrong <= 10) {
            ADD_FAILURE() << code << ": " << got.size() << " addresses, " << want.size()
                          << " in the file; first " << Utf8(whole);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(ctrl->FindAddressParts("9999999").empty());
    EXPECT_TRUE(ctrl->FindAddressParts("12").empty());
}

TEST_F(NationalLookupTest, EveryPrefectureListsExactlyItsMunicipalities) {
    const CHeader& header = ctrl->Header();
    for (int i = 0; i < kPrefectureCount; ++i) {
        const CIndex1& p = header.m_aIndex1[i];
        std::string want;
        // The list is joined in entry order, so the comparison checks the order of the names as
        // well as their presence.
        for (int j = p.m_wIndex2First; j < p.m_wIndex2First + p.m_wIndex2Count; ++j) {
            if (!want.empty()) want += ',';
            want += header.m_aIndex2[j].m_strName;
        }
        EXPECT_EQ(ctrl->AddressChoice(p.m_strName), want) << Utf8(p.m_strName);
    }
}

TEST_F(NationalLookupTest, EveryMunicipalityListsItsDistinctTowns) {
    const CHeader& header = ctrl->Header();
    for (int j = 0; j < header.m_wIndex2Used; ++j) {
        const std::string address =
            header.m_aIndex1[PrefectureOf(j)].m_strName + header.m_aIndex2[j].m_strName;
        const std::string got = ctrl->AddressChoice(address);
        std::set<std::string> want;
        const int count = ctrl->LoadDetails(j);
        for (int k = 0; k < count; ++k) {
            // Records without a town name give no choice, and the set folds a town that several
            // records share into one name.
            if (!ctrl->m_details[k].m_strTown.empty()) want.insert(ctrl->m_details[k].m_strTown);
        }
        const std::vector<std::string> listed = SplitList(got);
        // Comparing sets ignores order and hides repeats, so the size check after it is what
        // catches a name listed twice.
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), want) << Utf8(address);
        EXPECT_EQ(listed.size(), want.size()) << Utf8(address);  // each name once
    }
}

TEST_F(NationalLookupTest, StoredPrefixTableEqualsTheOneDerivedFromTheData) {
    // The same index without the stored table, beside a copy of the data file.
    const std::string prefix = NationalDictionaryPrefix();
    CTempDir dir;
    const std::string index = ReadBytes(prefix + ".idx");
    // The extra bytes stand at the end of the index, so cutting that many off leaves the part
    // before them unchanged.
    WriteBytes(dir.File("Plain.idx"),
               index.substr(0, index.size() - ctrl->Image()->IndexExtraSize()));
    WriteBytes(dir.File("Plain.dat"), ReadBytes(prefix + ".dat"));
    auto plain = std::make_unique<CTaveskCtrl>();
    plain->SetHostUi(&ui);
    ASSERT_TRUE(plain->Initialize(dir.File("Plain.idx")));
    for (int n = 0; n < kPrefixEntryCount; ++n) {
        ASSERT_EQ(ctrl->PrefixTable(*ctrl, n), plain->PrefixTable(*plain, n)) << n;
    }
    // These two checks give the loop above its meaning: one table was read from the index and the
    // other derived, rather than both coming about the same way.
    EXPECT_TRUE(ctrl->PrefixTableWasStored());
    EXPECT_FALSE(plain->PrefixTableWasStored());
    EXPECT_EQ(Utf8(plain->PrefixTable(*plain, 60)),
              "北海道札幌市中央区|北海道札幌市北区|北海道札幌市東区");
    // Only the start of the address is compared, as rfind from position 0 gives 0 just when the
    // text begins with it.
    EXPECT_EQ(Utf8(plain->GetAddress("4360001")).rfind("静岡県掛川市", 0), 0u);
}

TEST_F(NationalLookupTest, PrefectureListHasHokkaidoEighteenth) {
    const std::string list = Utf8(ctrl->AddressChoice(""));
    const std::vector<std::string> names = SplitList(list);
    // Stops the test before the index below could run past the end of a shorter list.
    ASSERT_EQ(names.size(), 47u);
    EXPECT_EQ(names[17], "北海道");
}

}  // namespace
