// Full-address resolution over addresses generated from every town record of the national
// dictionary: the share resolved to the record's own code, per note form, with samples of what
// does not resolve.
#include <gtest/gtest.h>

#include <iomanip>
#include <map>
#include <sstream>

#include "control/TaveskCtrl.h"
#include "support/AddressSet.h"
#include "support/NationalDictionary.h"
#include "support/TestSupport.h"

namespace {

struct FormTally {
    long nCovered = 0, nCoveredOwn = 0;      // covered addresses, and those that got the own code
    long nUncovered = 0, nUncoveredOwn = 0;  // addresses outside the note, and those that got it
    std::vector<std::string> samples;
};

std::string Percent(long part, long whole) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << (whole ? 100.0 * part / whole : 0.0) << "%";
    return out.str();
}

}  // namespace

TEST(NationalResolve, GeneratedAddressesResolveToTheirRecords) {
    const std::string prefix = NationalDictionaryPrefix();
    if (prefix.empty()) GTEST_SKIP() << "no national file at " TAVESK_SHARED_DATA "/ken_all.zip";
    CScriptedHostUi ui;
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ctrl->SetHostUi(&ui);
    ASSERT_TRUE(ctrl->Initialize(prefix + ".idx"));
    const std::vector<GeneratedAddress> addresses = GenerateAddresses(*ctrl);
    ASSERT_GT(addresses.size(), 120000u);

    std::map<std::string, FormTally> tallies;
    std::map<std::int32_t, long> levels;
    for (const GeneratedAddress& a : addresses) {
        ctrl->m_szFullAddress = a.strAddress;
        ctrl->OnSzFullAddressChanged();
        ++levels[ctrl->LastResolution().nMatchLevel];
        const bool own = ctrl->m_szPostCode == a.strCode;
        FormTally& t = tallies[a.pszForm];
        (a.bCovered ? t.nCovered : t.nUncovered)++;
        (a.bCovered ? t.nCoveredOwn : t.nUncoveredOwn) += own;
        if (own != a.bCovered && t.samples.size() < 6) {
            ctrl->LoadDetails(a.nMunicipality);
            const CDetail& r = ctrl->m_details[a.nRecord];
            t.samples.push_back(
                (a.bCovered ? "  missed " : "  wrongly ") + Utf8(a.strAddress) + " -> " +
                (ctrl->m_szPostCode.empty() ? "(none)" : ctrl->m_szPostCode) + ", record " +
                a.strCode + " [" + Utf8(r.m_strTown) + "] (" + Utf8(r.m_strNote) + ")");
        }
    }

    std::ostringstream report;
    report << "form                 covered  own-code   outside  not-own\n";
    for (const auto& [form, t] : tallies) {
        report << std::left << std::setw(20) << form << std::right << std::setw(8) << t.nCovered
               << std::setw(10) << Percent(t.nCoveredOwn, t.nCovered) << std::setw(10)
               << t.nUncovered << std::setw(9)
               << Percent(t.nUncovered - t.nUncoveredOwn, t.nUncovered) << "\n";
    }
    for (const auto& [form, t] : tallies) {
        if (t.samples.empty()) continue;
        report << form << ":\n";
        for (const std::string& s : t.samples) report << s << "\n";
    }
    report << "match level:";
    for (const auto& [level, n] : levels) {
        report << " " << MatchLevelName(level) << " " << n << " ("
               << Percent(n, static_cast<long>(addresses.size())) << ")";
    }
    report << "\n";
    std::cout << report.str();

    // Every form: at least 99% of its covered addresses get the record's own code, and at least
    // 99% of its addresses outside the note do not. What stays below 100% is listed in
    // docs/resolution.md.
    for (const auto& [form, t] : tallies) {
        EXPECT_GE(t.nCoveredOwn, 0.99 * t.nCovered) << form;
        EXPECT_GE(t.nUncovered - t.nUncoveredOwn, 0.99 * t.nUncovered) << form;
    }
    for (const char* form :
         {"plain", "floor", "words", "numbers", "split-chome", "town-numerals", "floor-written",
          "kanji-numbers", "chome-bare", "latin", "range-town"}) {
        EXPECT_GT(tallies[form].nCovered, 0) << form;
    }
}
