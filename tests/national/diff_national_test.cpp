// What changed between the August 2023 national file and the current one: 浜松市's wards of 2024
// (中区, 東区, 西区, 南区 became 中央区; 北区 and 浜北区 浜名区; 天竜区 stayed).
#include <gtest/gtest.h>

#include "control/TaveskCtrl.h"
#include "lookup/DictionaryDiff.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

TEST(NationalDiff, HamamatsusNewWardsAreChangesAndNothingElseOfItIs) {
    if (HistoryDictionaryPrefix().empty() || NationalZipPath().empty())
        GTEST_SKIP() << "no history/ken_all-2023-08.zip and ken_all.zip at " TAVESK_SHARED_DATA;
    CTaveskCtrl before, after;
    ASSERT_TRUE(before.Initialize(HistoryDictionaryPrefix() + ".idx"));
    ASSERT_TRUE(after.Initialize(NationalDictionaryPrefix() + ".idx"));
    const auto old = CodeAddresses(before);
    const auto now = CodeAddresses(after);
    EXPECT_TRUE(DiffCodeAddresses(now, now).empty());
    const std::vector<CCodeChange> changes = DiffCodeAddresses(old, now);
    const std::string city = Sj("静岡県浜松市");
    std::map<std::string, const CCodeChange*> byCode;
    for (const CCodeChange& change : changes) byCode[change.m_strCode] = &change;
    // Every code of the old wards is a change to a new ward's name; 天竜区 is none.
    int hamamatsu = 0;
    for (const auto& [code, addresses] : old) {
        const std::string first = Utf8(addresses.front());
        if (!first.starts_with("静岡県浜松市")) continue;
        if (first.starts_with("静岡県浜松市天竜区")) {
            if (now.count(code) && now.at(code) == addresses) {
                EXPECT_EQ(byCode.count(code), 0u);
            }
            continue;
        }
        if (!now.count(code)) continue;
        ++hamamatsu;
        ASSERT_EQ(byCode.count(code), 1u) << code;
        EXPECT_EQ(byCode[code]->m_kind, CCodeChange::changed);
        const std::string next = Utf8(byCode[code]->m_new.front());
        EXPECT_TRUE(next.starts_with("静岡県浜松市中央区") ||
                    next.starts_with("静岡県浜松市浜名区"))
            << code << " " << next;
    }
    EXPECT_GT(hamamatsu, 300);  // 395: the codes both editions hold
    const CCodeChange& kandatsu = *byCode.at("4300801");
    EXPECT_EQ(Utf8(kandatsu.m_old.at(0)), "静岡県浜松市東区神立町");
    EXPECT_EQ(Utf8(kandatsu.m_new.at(0)), "静岡県浜松市中央区神立町");
    // Added and removed codes are the ones only one edition holds.
    for (const CCodeChange& change : changes) {
        if (change.m_kind == CCodeChange::added) {
            EXPECT_FALSE(old.count(change.m_strCode));
        } else if (change.m_kind == CCodeChange::removed) {
            EXPECT_FALSE(now.count(change.m_strCode));
        } else {
            EXPECT_NE(change.m_old, change.m_new);
        }
    }
}

}  // namespace
