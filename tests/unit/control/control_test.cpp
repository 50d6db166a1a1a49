/*
 * Drives the control the way an automation client does: members are looked up by number or name in
 * the dispatch table, then called through Invoke, which takes an id, a call kind and string
 * arguments and gives back a status and a value. The ids 1 to 18 checked in the first test are the
 * ones the later tests pass to Invoke. The property tests also watch the modified flag and the
 * fields behind the ids, so that a call with a side effect on another member shows. The last test
 * needs no control: it turns candidate lists into one text and back.
 */
#include <gtest/gtest.h>

#include "control/CandidateText.h"
#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

namespace {

InvokeResult Get(CTaveskCtrl& ctrl, int id) {
    return Invoke(ctrl, id, InvokeKind::propertyGet, {});
}
InvokeResult Put(CTaveskCtrl& ctrl, int id, const std::string& v) {
    return Invoke(ctrl, id, InvokeKind::propertyPut, {v});
}

}  // namespace

TEST(DispatchTable, NamesAndDispidsAsAutomationSeesThem) {
    constexpr DispScope kAll = DispScope::automation;
    constexpr DispScope kHost = DispScope::hostOnly;
    const char* names[] = {"szFullAddress", "szAddress1",     "szAddress2",    "szPostCode",
                           "szBarcode",     "Initialize",     "AddressChoice", "GetAddress",
                           "szMatch",       "ExplainAddress", "szWrittenCode", "szFormer",
                           "GetKind",       "GetOfficeName",  "GetOfficeKana", "GetAddressKana",
                           "szKana",        "szCandidates"};
    // Ids start at 1 and the array at 0, so the order of names is the numbering itself: moving a
    // member would change what a client calling by number reaches.
    for (int id = 1; id <= 18; ++id) {
        const DispEntry* entry = FindDispEntry(id, kHost);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->pszName, names[id - 1]);
        // Compares pointers, not contents: a lookup by name must end at the same table entry as
        // the lookup by id.
        EXPECT_EQ(FindDispEntry(std::string(names[id - 1]), kHost), entry);
        // Automation publishes all but the tavesk program's own three (10 to 12).
        const bool published = id < 10 || id > 12;
        EXPECT_EQ(FindDispEntry(id, kAll), published ? entry : nullptr);
        EXPECT_EQ(FindDispEntry(std::string(names[id - 1]), kAll), published ? entry : nullptr);
    }
    EXPECT_EQ(FindDispEntry(1, kAll)->kind, DispKind::property);
    EXPECT_EQ(FindDispEntry(6, kAll)->kind, DispKind::method);
    EXPECT_EQ(FindDispEntry(9, kHost)->kind, DispKind::readOnlyProperty);
    // Names match without regard to letter case but must be complete: GetAddres, one letter short,
    // finds nothing.
    EXPECT_EQ(FindDispEntry("SZPOSTCODE", kAll)->nDispId, 4);
    EXPECT_EQ(FindDispEntry("getaddress", kAll)->nDispId, 8);
    EXPECT_EQ(FindDispEntry("GetAddres", kHost), nullptr);
    // 0 and 19 lie just outside the two ends of the table.
    EXPECT_EQ(FindDispEntry(0, kHost), nullptr);
    EXPECT_EQ(FindDispEntry(19, kHost), nullptr);
    EXPECT_EQ(FindDispEntry(6, kAll)->resultType, DispType::boolean);
}

TEST(ControlProperties, NewControlIsEmptyAndPutsStoreExactly) {
    auto ctrl = std::make_unique<CTaveskCtrl>();
    for (int id = 1; id <= 5; ++id) {
        const InvokeResult r = Get(*ctrl, id);
        EXPECT_EQ(r.status, InvokeStatus::ok);
        EXPECT_EQ(r.value.str, "");
    }
    EXPECT_FALSE(ctrl->IsModified());
    for (int id = 2; id <= 5; ++id) {
        // Cleared in each round, or the flag set by the first put would hide a later put that
        // fails to set it.
        ctrl->SetModifiedFlag(false);
        // Each id gets its own text, so a put that lands in the wrong field shows up.
        const std::string value = Sj("値") + std::to_string(id);
        EXPECT_EQ(Put(*ctrl, id, value).status, InvokeStatus::ok);
        EXPECT_TRUE(ctrl->IsModified());
        EXPECT_EQ(Get(*ctrl, id).value.str, value);
    }
    // A code written to szPostCode is stored unchanged and builds no barcode.
    ctrl->SetModifiedFlag(false);
    Put(*ctrl, 4, "1000005");
    EXPECT_EQ(ctrl->m_szPostCode, "1000005");
    // The loop left the text ending in 5 under id 5 and the one ending in 2 under id 2; putting id
    // 4 must disturb neither.
    EXPECT_EQ(ctrl->m_szBarcode, Sj("値5"));
    EXPECT_EQ(ctrl->m_szAddress1, Sj("値2"));
    // Reading never marks the control modified.
    ctrl->SetModifiedFlag(false);
    Get(*ctrl, 3);
    EXPECT_FALSE(ctrl->IsModified());
}

TEST(ControlProperties, WrongUsesAreRefusedWithoutSideEffects) {
    auto ctrl = std::make_unique<CTaveskCtrl>();
    EXPECT_EQ(Invoke(*ctrl, 19, InvokeKind::propertyGet, {}).status, InvokeStatus::unknownMember);
    EXPECT_EQ(Invoke(*ctrl, 18, InvokeKind::propertyPut, {"x"}).status, InvokeStatus::readOnly);
    // Id 11 is outside the automation scope, yet the answer is readOnly and not unknownMember:
    // this call does reach the host-only members.
    EXPECT_EQ(Invoke(*ctrl, 11, InvokeKind::propertyPut, {"100-0005"}).status,
              InvokeStatus::readOnly);
    EXPECT_EQ(Invoke(*ctrl, 9, InvokeKind::propertyPut, {"town"}).status, InvokeStatus::readOnly);
    // The refused put of "town" left the value as it was.
    EXPECT_EQ(Invoke(*ctrl, 9, InvokeKind::propertyGet, {}).value.str, "none");
    // Id 8 is a method and id 4 a property; each is used here as if it were the other.
    EXPECT_EQ(Invoke(*ctrl, 8, InvokeKind::propertyGet, {}).status, InvokeStatus::wrongKind);
    EXPECT_EQ(Invoke(*ctrl, 4, InvokeKind::method, {}).status, InvokeStatus::wrongKind);
    // Id 8 takes exactly one argument, so both none and two are refused.
    EXPECT_EQ(Invoke(*ctrl, 8, InvokeKind::method, {}).status, InvokeStatus::badArgCount);
    EXPECT_EQ(Invoke(*ctrl, 8, InvokeKind::method, {"1", "2"}).status, InvokeStatus::badArgCount);
    EXPECT_EQ(Invoke(*ctrl, 4, InvokeKind::propertyPut, {}).status, InvokeStatus::badArgCount);
    EXPECT_FALSE(ctrl->IsModified());
}

TEST(ControlMethods, InitializeAnswersABooleanAndMarksNothing) {
    CTempDir dir;
    WriteFixtureDictionary(dir.File("PostCode"),
                           {{"東京都", "千代田区", {{"丸の内", "", "1000005"}}}});
    auto ctrl = std::make_unique<CTaveskCtrl>();
    CScriptedHostUi ui;
    ctrl->SetHostUi(&ui);
    InvokeResult r = Invoke(*ctrl, 6, InvokeKind::method, {dir.File("PostCode")});
    EXPECT_EQ(r.status, InvokeStatus::ok);
    EXPECT_EQ(r.value.type, DispType::boolean);
    EXPECT_TRUE(r.value.b);
    // The ui has no scripted answers, so a file dialog asking for the missing dictionary counts as
    // cancelled and the call answers false.
    r = Invoke(*ctrl, 6, InvokeKind::method, {dir.File("missing")});
    EXPECT_FALSE(r.value.b);
    EXPECT_FALSE(ctrl->IsModified());
    EXPECT_TRUE(ctrl->IsDictionaryOpen());  // the earlier dictionary stays open
}

TEST(CandidateText, JoinsAndSplitsBack) {
    // The first note contains full-width commas, which must not be taken for the plain comma that
    // separates candidates; the last candidate has no note and so gets no brackets.
    const std::vector<CAddressCandidate> candidates = {
        {"059-2551", Sj("大狩部"), Sj("４３６、５１６、５６７番地")},
        {"059-2552", Sj("大狩部"), Sj("その他")},
        {"799-3311", Sj("双海町串"), ""},
    };
    const std::string text = JoinCandidates(candidates);
    EXPECT_EQ(text, Sj("059-2551 大狩部（４３６、５１６、５６７番地）,059-2552 大狩部（その他）,"
                       "799-3311 双海町串"));
    EXPECT_EQ(SplitCandidates(text), candidates);
    EXPECT_TRUE(SplitCandidates("").empty());
    EXPECT_EQ(JoinCandidates({}), "");
    // A host's own string splits without reading out of it.
    EXPECT_EQ(SplitCandidates("100-0001").front().strCode, "100-0001");
    // A bracket that is opened and never closed starts no note; it stays in the town.
    EXPECT_EQ(SplitCandidates(Sj("1 （")).front().strTown, Sj("（"));
    // A lone separator gives one candidate, not an empty one on each side.
    EXPECT_EQ(SplitCandidates(",").size(), 1u);
}
