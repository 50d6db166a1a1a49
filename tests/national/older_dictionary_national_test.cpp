// A dictionary older than the addresses: the 2023 edition, which does not know 浜松市中央区 and
// 浜名区 (January 2024), against addresses generated from every town record of 浜松市's wards in
// the current edition. No address may get a code other than its record's: an unknown ward is set
// aside and the town found in the one old ward that has it, else no code is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "control/TaveskCtrl.h"
#include "support/AddressSet.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

struct OldTally {
    long nRight = 0, nNone = 0, nWrong = 0;
    std::map<std::string, long> levels;
    std::vector<std::string> samples;
};

std::unique_ptr<CTaveskCtrl> OpenControl(const std::string& prefix, CScriptedHostUi& ui) {
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ctrl->SetHostUi(&ui);
    return ctrl->Initialize(prefix + ".idx") ? std::move(ctrl) : nullptr;
}

}  // namespace

TEST(OlderDictionary, NewWardsOfHamamatsuGetTheirCodeOrNone) {
    const std::string current = NationalDictionaryPrefix();
    const std::string old = HistoryDictionaryPrefix();
    if (current.empty() || old.empty())
        GTEST_SKIP() << "no national file at " TAVESK_SHARED_DATA
                        "/ken_all.zip or no 2023 edition at " TAVESK_SHARED_DATA "/history/";
    CScriptedHostUi ui;
    const auto now = OpenControl(current, ui);
    const auto before = OpenControl(old, ui);
    ASSERT_TRUE(now && before);

    const std::string wards[] = {Sj("浜松市中央区"), Sj("浜松市浜名区"), Sj("浜松市天竜区")};
    std::map<std::string, OldTally> tallies;
    for (const GeneratedAddress& a : GenerateAddresses(*now)) {
        const std::string& ward = now->Header().m_aIndex2[a.nMunicipality].m_strName;
        if (!a.bCovered || std::find(std::begin(wards), std::end(wards), ward) == std::end(wards))
            continue;
        before->m_szFullAddress = a.strAddress;
        before->OnSzFullAddressChanged();
        OldTally& t = tallies[Utf8(ward)];
        const std::string& code = before->m_szPostCode;
        ++(code == a.strCode ? t.nRight : code.empty() ? t.nNone : t.nWrong);
        ++t.levels[MatchLevelName(before->LastResolution().nMatchLevel)];
        if (code != a.strCode && t.samples.size() < 8)
            t.samples.push_back(Utf8(a.strAddress) + " -> " + (code.empty() ? "(none)" : code) +
                                ", record " + a.strCode);
    }
    for (const auto& [ward, t] : tallies) {
        std::cout << ward << ": " << t.nRight << " right code, " << t.nNone << " no code, "
                  << t.nWrong << " another code; levels";
        for (const auto& [level, n] : t.levels) std::cout << " " << level << " " << n;
        std::cout << "\n";
        for (const std::string& s : t.samples) std::cout << "  " << s << "\n";
        EXPECT_EQ(t.nWrong, 0) << ward;
        // Most towns kept their codes when the wards were redrawn.
        EXPECT_GT(t.nRight, 10 * t.nNone) << ward;
    }
    ASSERT_EQ(tallies.size(), 3u);
    // The wards that the old dictionary lacks give no answer at the town level: their head was
    // not read whole.
    for (const char* ward : {"浜松市中央区", "浜松市浜名区"}) {
        const OldTally& t = tallies[ward];
        EXPECT_EQ(t.levels.count("town") + t.levels.count("number") + t.levels.count("building"),
                  0u)
            << ward;
    }
}

// Real written forms against the old dictionary: a town that one old ward has, a town that two
// have (上島: 中区 and 浜北区), a known ward as before; on the current dictionary the wards that
// it no longer has, and a town name that itself looks like a ward (岡山市南区 「北七区」).
TEST(OlderDictionary, UnknownWardIsSetAsideAndTheTownDecides) {
    const std::string current = NationalDictionaryPrefix();
    const std::string old = HistoryDictionaryPrefix();
    if (current.empty() || old.empty()) GTEST_SKIP() << "no national file or 2023 edition";
    CScriptedHostUi ui;
    const auto now = OpenControl(current, ui);
    const auto before = OpenControl(old, ui);
    ASSERT_TRUE(now && before);
    struct Case {
        CTaveskCtrl* ctrl;
        const char* written;
        const char* code;
        const char* address1;
        const char* match;
    };
    const Case cases[] = {
        {before.get(), "静岡県浜松市中央区相生町１２－３", "430-0805", "静岡県浜松市中区",
         "municipality"},
        {before.get(), "浜松市浜名区西美薗２５００", "434-0033", "静岡県浜松市浜北区",
         "municipality"},
        {before.get(), "静岡県浜松市中央区中央１丁目", "430-0929", "静岡県浜松市中区",
         "municipality"},
        {before.get(), "静岡県浜松市中央区上島１丁目", "", "静岡県", "prefecture"},
        {before.get(), "静岡県浜松市中央区どこでもない町", "", "静岡県", "prefecture"},
        {before.get(), "静岡県浜松市中区相生町", "430-0805", "静岡県浜松市中区", "town"},
        {before.get(), "静岡県浜松市天竜区二俣町二俣", "431-3314", "静岡県浜松市天竜区", "town"},
        // A written code that names one of the wards that have the town decides.
        {before.get(), "〒433-8122 静岡県浜松市中央区上島１丁目", "433-8122", "静岡県浜松市中区",
         "municipality"},
        {now.get(), "静岡県浜松市中央区相生町", "430-0805", "静岡県浜松市中央区", "town"},
        // The other way round: a ward that the current dictionary no longer has.
        {now.get(), "静岡県浜松市中区相生町", "430-0805", "静岡県浜松市中央区", "municipality"},
        {now.get(), "静岡県浜松市浜北区西美薗２５００", "434-0033", "静岡県浜松市浜名区",
         "municipality"},
        {now.get(), "岡山県岡山市北七区", "709-1201", "岡山県岡山市南区", "town"},
    };
    for (const Case& c : cases) {
        c.ctrl->m_szFullAddress = Sj(c.written);
        c.ctrl->OnSzFullAddressChanged();
        EXPECT_EQ(c.ctrl->m_szPostCode, c.code) << c.written;
        EXPECT_EQ(Utf8(c.ctrl->m_szAddress1), c.address1) << c.written;
        EXPECT_STREQ(MatchLevelName(c.ctrl->LastResolution().nMatchLevel), c.match) << c.written;
    }
    // The trace names what was set aside.
    const std::string trace = before->ExplainAddress(Sj("静岡県浜松市中央区相生町"));
    EXPECT_NE(trace.find(Sj("set aside: 中央区")), std::string::npos) << Utf8(trace);
}
