// tavesk host: the JSON protocol as a driving script sees it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "TaveskProcess.h"

using nlohmann::json;

namespace {

// Dialogs are compared as whole objects, so any change to the extension, filter text or flags of
// this one shows up in the tests that expect it.
const json kIndexDialog = {{"defext", ".idx"},
                           {"filter", "郵便番号簿ﾌｧｲﾙ(*.idx)|*.idx|すべてのﾌｧｲﾙ(*.*)|*.*||"},
                           {"flags", 6}};
const json kDataDialog = {
    {"defext", ".dat"}, {"filter", "ﾃﾞｰﾀﾌｧｲﾙ(*.dat)|*.dat|すべてのﾌｧｲﾙ(*.*)|*.*||"}, {"flags", 6}};

// All requests go to one process, and each answer depends on those before it, so their order
// matters.
TEST(TaveskHost, PropertiesByNameAndDispidWithTheModifiedMark) {
    CHostProcess host;
    EXPECT_EQ(Ask(host, {{"get", "szPostCode"}}), json({{"value", ""}}));
    EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", false}}));
    // Member names are matched without regard to case. The id comes back with the answer, and a
    // put that succeeds has the value null.
    EXPECT_EQ(Ask(host, {{"put", "SZPOSTCODE"}, {"value", "100-0005"}, {"id", 7}}),
              json({{"id", 7}, {"value", nullptr}}));
    // Number 4 reaches the property that was set by name, and an id may be text as well as a
    // number.
    EXPECT_EQ(Ask(host, {{"get", 4}, {"id", "a"}}), json({{"id", "a"}, {"value", "100-0005"}}));
    EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", true}}));
    EXPECT_EQ(Ask(host, {{"host", "clear-modified"}}), json({{"value", nullptr}}));
    EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", false}}));
    // Text goes through code page 932 and back; what it cannot hold becomes "?".
    EXPECT_EQ(Ask(host, {{"put", 2}, {"value", "東京都千代田区～ｶﾅ😀"}}),
              json({{"value", nullptr}}));
    // Number 2 and this name are the same property. The emoji takes two UTF-16 units but comes
    // back as a single question mark.
    EXPECT_EQ(Ask(host, {{"get", "szaddress1"}}), json({{"value", "東京都千代田区～ｶﾅ?"}}));
    // A fresh control forgets everything.
    EXPECT_EQ(Ask(host, {{"host", "new"}}), json({{"value", nullptr}}));
    EXPECT_EQ(Ask(host, {{"get", "szPostCode"}}), json({{"value", ""}}));
    EXPECT_EQ(Ask(host, {{"get", "szAddress1"}}), json({{"value", ""}}));
    EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", false}}));
    EXPECT_EQ(host.Finish(), 0);
}

TEST(TaveskHost, InitializeShowsDialogsAndTakesQueuedAnswers) {
    CTempDir dir;
    CHostProcess host;
    // The dictionary opens at once, so the answer has no dialogs field.
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {FixtureDic()}}}),
              json({{"value", true}}));
    // Nothing queued: the dialog is cancelled and listed.
    EXPECT_EQ(Ask(host, {{"call", 6}, {"args", {dir.File("none")}}}),
              json({{"value", false}, {"dialogs", {kIndexDialog}}}));
    // Queued answers: the first cancels, the second chooses the fixture.
    EXPECT_EQ(Ask(host, {{"host", "dialog-answers"}, {"value", {nullptr}}}),
              json({{"value", nullptr}}));
    // This adds to the queue and does not replace it: the null sent before is still there and is
    // used first.
    EXPECT_EQ(Ask(host, {{"host", "dialog-answers"}, {"value", {FixtureDic()}}}),
              json({{"value", nullptr}}));
    // The null is taken here and cancels the dialog, leaving the fixture's path for the next call.
    EXPECT_EQ(Ask(host, {{"call", "initialize"}, {"args", {dir.File("none")}}}),
              json({{"value", false}, {"dialogs", {kIndexDialog}}}));
    // The same call now succeeds, because the queued path is chosen. The dialog is listed even
    // when it was answered.
    EXPECT_EQ(Ask(host, {{"call", "initialize"}, {"args", {dir.File("none")}}}),
              json({{"value", true}, {"dialogs", {kIndexDialog}}}));
    // An index without its data file: the data-file dialog, then both in order.
    WriteBytes(dir.File("lone.idx"), ReadBytes(FixtureDic()));
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {dir.File("lone.idx")}}}),
              json({{"value", false}, {"dialogs", {kDataDialog}}}));
    // One request queues both answers: the path goes to the index dialog, and the null cancels the
    // data dialog that follows because lone.dat does not exist.
    Ask(host, {{"host", "dialog-answers"}, {"value", {dir.File("lone.idx"), nullptr}}});
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {dir.File("none.idx")}}}),
              json({{"value", false}, {"dialogs", {kIndexDialog, kDataDialog}}}));
}

TEST(TaveskHost, DamagedIndexShowsItsMessage) {
    CTempDir dir;
    // Cut to 100 bytes, the index can be found but not used, which is a different case from a path
    // that does not exist.
    WriteBytes(dir.File("short.idx"), ReadBytes(FixtureDic()).substr(0, 100));
    CHostProcess host;
    const json answer = Ask(host, {{"call", "Initialize"}, {"args", {dir.File("short.idx")}}});
    EXPECT_EQ(answer["value"], false);
    // The answer is const, and reading an absent key of a const json object is undefined, so the
    // field is checked before it is indexed.
    ASSERT_TRUE(answer.contains("messages")) << answer;
    ASSERT_EQ(answer["messages"].size(), 1u);
    EXPECT_FALSE(answer["messages"][0].get<std::string>().empty());
    // A damaged index is reported as a message and does not lead to a dialog for another file, as
    // a missing one does.
    EXPECT_FALSE(answer.contains("dialogs"));
    // The host and the control carry on.
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {FixtureDic()}}}),
              json({{"value", true}}));
}

TEST(TaveskHost, FailuresAnswerErrorsAndTheHostCarriesOn) {
    struct Case {
        std::string request;
        std::string code;
    };
    // The table also settles which error applies. 4294967300 is 2^32 + 4, so a number cut to 32
    // bits would become 4 and wrongly read szPostCode. Absent args count as none and give
    // bad-arg-count, but args that are not an array make a bad-request. A request must name
    // exactly one action, so both {} and get together with call are refused.
    const Case cases[] = {
        {R"({"get":"szZipCode"})", "unknown-member"},
        {R"({"get":19})", "unknown-member"},
        {R"({"put":"szMatch","value":"town"})", "read-only"},
        {R"({"get":0})", "unknown-member"},
        {R"({"get":4294967300})", "unknown-member"},
        {R"({"get":4.5})", "bad-request"},
        {R"({"call":"szPostCode","args":[]})", "wrong-kind"},
        {R"({"get":"GetAddress"})", "wrong-kind"},
        {R"({"put":8,"value":"x"})", "wrong-kind"},
        {R"({"call":"GetAddress","args":[]})", "bad-arg-count"},
        {R"({"call":"GetAddress"})", "bad-arg-count"},
        {R"({"call":"GetAddress","args":["1","2"]})", "bad-arg-count"},
        {R"({"put":"szPostCode"})", "bad-arg-count"},
        {R"({"call":"GetAddress","args":[1000005]})", "bad-arg-type"},
        {R"({"put":"szPostCode","value":null})", "bad-arg-type"},
        {R"({"host":"dialog-answers","value":"x"})", "bad-arg-type"},
        {R"({"host":"dialog-answers","value":[1]})", "bad-arg-type"},
        {R"({"call":"GetAddress","args":"1000005"})", "bad-request"},
        {R"({"host":"reboot"})", "bad-request"},
        {R"({"get":"szPostCode","call":"GetAddress"})", "bad-request"},
        {R"({})", "bad-request"},
        {R"([1,2])", "bad-request"},
        {R"({"get":)", "bad-json"},
        {"{\"get\":\"\xff\"}", "bad-json"},
        {R"({"get":9e99999})", "bad-json"},  // a number beyond a double, found by fuzzing
    };
    // One host takes the whole table, so a request that ended it would fail every case after it.
    CHostProcess host;
    for (const Case& c : cases) {
        // The text is sent raw, since several of these lines are not JSON and could not be built
        // as json objects.
        const std::string line = host.Ask(c.request);
        const json answer = json::parse(line);
        ASSERT_TRUE(answer.contains("error")) << c.request << " → " << line;
        EXPECT_EQ(answer["error"]["code"], c.code) << c.request << " → " << line;
        EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
        // An answer carries an error or a value, not both.
        EXPECT_FALSE(answer.contains("value")) << line;
    }
    // The puts in the table were all refused, so the property must still be empty.
    EXPECT_EQ(Ask(host, {{"get", "szPostCode"}}), json({{"value", ""}}));
    EXPECT_EQ(host.Finish(), 0);
}

TEST(TaveskHost, AnswersInOrderWithLineNumbersOfBadJson) {
    // The fourth line ends with a carriage return and a newline and the last with nothing; both
    // must be read as complete requests.
    const std::string input =
        "{\"id\":1,\"get\":\"szBarcode\"}\n"
        "\n"
        "not json\n"
        "{\"id\":[1,2],\"put\":\"szBarcode\",\"value\":\"1000005\"}\r\n"
        "{\"id\":3,\"get\":5}";
    const TaveskRun run = RunTavesk({"host"}, WithInput(input));
    EXPECT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;  // the blank line gets no answer
    EXPECT_EQ(lines[0], R"({"id":1,"value":""})");
    const json bad = json::parse(lines[1]);
    EXPECT_EQ(bad["error"]["code"], "bad-json");
    EXPECT_EQ(bad["error"]["message"].get<std::string>().rfind("line 3, column ", 0), 0u)
        << lines[1];
    // The id is handed back unchanged even when it is an array.
    EXPECT_EQ(lines[2], R"({"id":[1,2],"value":null})");
    // Number 5 reads the value stored by name one line before, so the bad line in between did not
    // stop the host or lose its state.
    EXPECT_EQ(lines[3], R"({"id":3,"value":"1000005"})");
}

TEST(TaveskHost, Cp932OnBothSides) {
    // The request is joined from strings because json's dump by default throws on text that is not
    // UTF-8, as these code page 932 bytes are not.
    const std::string request = "{\"put\":\"szAddress2\",\"value\":\"" + Sj("丸の内１丁目") +
                                "\"}\n" + "{\"get\":\"szAddress2\"}\n";
    const TaveskRun run = RunTavesk({"--encoding", "cp932", "host"}, WithInput(request));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"value\":null}\n{\"value\":\"" + Sj("丸の内１丁目") + "\"}\n");
}

TEST(TaveskHost, OverlongLineIsAnErrorNotAnAllocation) {
    // 3 << 20 is 3145728 letters in a request that is otherwise well formed, so it can only be
    // refused for its length or its name.
    std::string input = "{\"get\":\"" + std::string(3 << 20, 'a') + "\"}\n{\"get\":4}\n";
    const TaveskRun run = RunTavesk({"host"}, WithInput(input));
    const auto lines = Lines(run.out);
    // Two lines in, two answers out: what is left of the long line must not be taken for further
    // requests.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["error"]["code"], "bad-request");
    EXPECT_EQ(lines[1], R"({"value":""})");
}

}  // namespace

namespace {

TEST(TaveskHost, OpensTheCommandsDictionaryBeforeTheFirstRequest) {
    const std::string request = R"({"call":"GetAddress","args":["1000013"]})"
                                "\n";
    const TaveskRun named = RunTavesk({"--dic", FixtureDic(), "host"}, WithInput(request));
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, R"({"value":"東京都千代田区霞が関"})"
                         "\n");
    // The input and the environment are separate parts of the options, so the environment is
    // copied in from a second set.
    TaveskOptions fromEnv = WithInput(request);
    fromEnv.env = WithEnv("TAVESK_DIC", FixtureDic()).env;
    EXPECT_EQ(RunTavesk({"host"}, fromEnv).out, named.out);
    // One that does not open ends the host before any answer.
    CTempDir dir;
    const TaveskRun missing =
        RunTavesk({"--dic", dir.File("none.idx"), "host"}, WithInput(request));
    // The request is already waiting on the input, yet the host ends with the status of a missing
    // dictionary and writes no answer.
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.out, "");
    ASSERT_EQ(Lines(missing.err).size(), 1u) << missing.err;
    EXPECT_NE(missing.err.find("none.idx"), std::string::npos) << missing.err;
}

TEST(TaveskHost, LookupsAndAReadErrorOfTheDataFile) {
    CTempDir dir;
    WriteBytes(dir.File("cut.idx"), ReadBytes(FixtureDic()));
    // Only the data file is cut, so Initialize succeeds below and the error comes with the first
    // lookup.
    WriteBytes(dir.File("cut.dat"), ReadBytes(FixtureFolder().File("PostCode.dat")).substr(0, 20));
    // With --no-dic the host starts without a dictionary, which lets the test see the control's
    // answers before Initialize.
    CHostProcess host({"--no-dic"});
    // Before any dictionary: the built-in prefecture list, and no address.
    EXPECT_EQ(
        Ask(host, {{"call", "AddressChoice"}, {"args", {""}}})["value"].get<std::string>().rfind(
            "東京都,神奈川県", 0),
        0u);
    // Number 8 is GetAddress. Finding nothing is an ordinary value with the control's own error
    // text, not an error of the protocol.
    EXPECT_EQ(Ask(host, {{"call", 8}, {"args", {"1000005"}}}),
              json({{"value", "ERROR:該当の住所が見つかりません"}}));
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {dir.File("cut.idx")}}}),
              json({{"value", true}}));
    // A failed read, by contrast, is a protocol error: it keeps the id, and its message names the
    // data file.
    const json broken = Ask(host, {{"call", "GetAddress"}, {"args", {"1000005"}}, {"id", 1}});
    EXPECT_EQ(broken["id"], 1);
    EXPECT_EQ(broken["error"]["code"], "exception") << broken;
    EXPECT_NE(broken["error"]["message"].get<std::string>().find("cut.dat"), std::string::npos);
    // The control carries on: a sound dictionary answers.
    EXPECT_EQ(Ask(host, {{"call", "Initialize"}, {"args", {FixtureDic()}}}),
              json({{"value", true}}));
    // The second Initialize has replaced the cut dictionary, so the very code that failed above is
    // now found.
    EXPECT_EQ(Ask(host, {{"call", "getaddress"}, {"args", {"100-0005"}}}),
              json({{"value", "東京都千代田区丸の内"}}));
    // Number 7 is AddressChoice, which now lists from the opened dictionary.
    EXPECT_EQ(Ask(host, {{"call", 7}, {"args", {"東京都"}}}), json({{"value", "千代田区,中央区"}}));
    // Lookups leave the modified mark alone.
    EXPECT_EQ(Ask(host, {{"host", "modified"}}), json({{"value", false}}));
}

}  // namespace
