// Separate control objects on separate threads share only the dictionary image (read-only once
// made) and constant tables: each thread's answers equal the answers of one thread alone. Run
// under ThreadSanitizer by tools/test.sh.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "support/TestSupport.h"

namespace {

// The three municipalities become index entries 0 to 2, with 2, 2 and 1 records; Workload loads
// them by these numbers.
const std::vector<FixtureMunicipality> kDictionary = {
    {"北海道", "札幌市中央区", {{"大通西", "１～１９丁目", "0600042"}, {"", "", "0600000"}}},
    {"東京都", "千代田区", {{"丸の内", "", "1000005"}, {"永田町", "", "1000014"}}},
    {"東京都", "港区", {{"六本木", "", "1060032"}}},
};

// Everything one control answers for a fixed workload, as one text.
std::string Workload(const std::string& dic) {
    // The control and its ui are local to the call, so threads running this at once share neither.
    auto ctrl = std::make_unique<CTaveskCtrl>();
    CScriptedHostUi ui;
    ctrl->SetHostUi(&ui);
    // The first line records whether the dictionary opened. A failed open does not stop the
    // workload, so the caller has to look at this line.
    std::string out = Invoke(*ctrl, 6, InvokeKind::method, {dic}).value.b ? "open\n" : "closed\n";
    const std::string addresses[] = {Sj("東京都千代田区丸の内１－１"),
                                     Sj("北海道札幌市中央区大通西３"), Sj("港区六本木６－１０－１"),
                                     Sj("どこか")};
    // Covers codes with and without the hyphen, one that the dictionary lacks and one that is too
    // short.
    const std::string codes[] = {"1000005", "060-0042", "1060032", "9999999", "12"};
    for (int round = 0; round < 50; ++round) {
        for (const std::string& code : codes) {
            out += Invoke(*ctrl, 8, InvokeKind::method, {code}).value.str + "\n";
        }
        out += Invoke(*ctrl, 7, InvokeKind::method, {Sj("東京都")}).value.str + "\n";
        out += Invoke(*ctrl, 7, InvokeKind::method, {Sj("東京都千代田区")}).value.str + "\n";
        for (const std::string& address : addresses) {
            // Putting the full address comes first; ids 2 to 5 are then read back for that
            // address. The tabs keep the fields apart, so text that slips from one field into the
            // next changes the result.
            Invoke(*ctrl, 1, InvokeKind::propertyPut, {address});
            for (int id = 2; id <= 5; ++id) {
                out += Invoke(*ctrl, id, InvokeKind::propertyGet, {}).value.str + "\t";
            }
            out += "\n";
        }
        for (int j = 0; j < 3; ++j) out += std::to_string(ctrl->LoadDetails(j)) + ",";
    }
    return out;
}

}  // namespace

TEST(Threads, SeparateControlsAnswerAsOneThreadAlone) {
    CTempDir dir;
    WriteFixtureDictionary(dir.File("PostCode"), kDictionary);
    const std::string dic = dir.File("PostCode.idx");
    // Worked out before any thread starts, so it is the answer of one thread alone.
    const std::string expected = Workload(dic);
    // Without this check, a dictionary that opens nowhere would give equal "closed" texts and the
    // test would pass.
    ASSERT_EQ(expected.rfind("open\n", 0), 0u);

    constexpr int kThreads = 8;
    // Sized before the threads start: each thread writes only its own element and the vector never
    // grows, so no lock is needed.
    std::vector<std::string> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] { results[t] = Workload(dic); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& result : results) EXPECT_EQ(result, expected);
}

TEST(Threads, ControlsOpenedAtOnceShareOneImage) {
    CTempDir dir;
    WriteFixtureDictionary(dir.File("PostCode"), kDictionary);
    const std::string dic = dir.File("PostCode.idx");
    constexpr int kThreads = 8;
    std::vector<const CDictionaryImage*> images(kThreads);
    std::vector<std::string> answers(kThreads);
    std::barrier opened(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CTaveskCtrl ctrl;
            CScriptedHostUi ui;
            ctrl.SetHostUi(&ui);
            ctrl.Initialize(dic);
            // Without this wait, an early thread could finish and destroy its control before a
            // late one opens, and the late one might then rightly get a new image.
            opened.arrive_and_wait();  // every control holds its image now
            images[t] = ctrl.Image();
            answers[t] = ctrl.GetAddress("1060032") + ctrl.AddressChoice(Sj("東京都千代田区"));
            // The second wait keeps every control alive until all of them have answered.
            opened.arrive_and_wait();
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Null pointers would also compare equal below. The controls are gone by now, so the pointers
    // are only compared, never followed.
    ASSERT_NE(images[0], nullptr);
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(images[t], images[0]);
        EXPECT_EQ(answers[t], answers[0]);
    }
    // The two answers are joined without a separator: the address for 1060032 ends at 六本木, and the
    // town list of 千代田区 follows.
    EXPECT_EQ(answers[0], Sj("東京都港区六本木丸の内,永田町"));
}
