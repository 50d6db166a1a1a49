// tavesk export autofill: the static files of the autofill script, read back as the script reads
// them, against the service's own answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "ReadingsFixture.h"
#include "TaveskProcess.h"
#include "support/TestSupport.h"

namespace {

using Json = nlohmann::json;

// The addresses of one code in a data file, as objects named by the file's fields.
std::vector<Json> Addresses(const Json& file, const std::string& code) {
    // A row is a bare array whose values follow the order of the file's fields, so with fields
    // ["a","b"] the row ["x","y"] becomes {"a":"x","b":"y"}. The file is const, and json's
    // operator[] adds nothing to a const object: the code must be present.
    std::vector<Json> list;
    for (const Json& row : file["codes"][code]) {
        Json address = Json::object();
        // The loop runs over the row, not the fields, so a row that is shorter leaves the last
        // names out of the object.
        for (std::size_t k = 0; k < row.size(); ++k) address[file["fields"][k]] = row[k];
        list.push_back(address);
    }
    return list;
}

TEST(ExportAutofill, WritesTheScriptAndOneFilePerPrefixWithEveryAddress) {
    const CTempDir dir;
    const std::string out = dir.File("site/tavesk");
    // Makes both levels, site and tavesk, so the export meets a folder already in use.
    std::filesystem::create_directories(out);
    // This file has the shape of an export's data file and must be gone afterwards. 998.json has a
    // like name but other content and must stay, so the name alone does not decide.
    WriteBytes(out + "/999.json", R"({"edition":[],"fields":[],"codes":{}})");  // a former export's
    WriteBytes(out + "/998.json", R"({"stock":3})");                            // the site's own
    WriteBytes(out + "/shop.html", "<p>");
    const TaveskRun run = RunTavesk({"--dic", ReadingsFixtureDic(), "export", "autofill", out});
    ASSERT_EQ(run.status, 0) << run.err;
    // A set, because a directory is listed in no fixed order.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"060.json", "100.json", "452.json", "998.json",
                                            "autofill.js", "shop.html"}));
    const std::string script = ReadBytes(out + "/autofill.js");
    EXPECT_NE(script.find("tavesk:service:0"), std::string::npos) << "reads the files beside it";
    EXPECT_EQ(script.find("tavesk:service:1"), std::string::npos);
    // Two groups of eight digits with a dot between them; "e=12345678.12345678" would match.
    EXPECT_TRUE(std::regex_search(script, std::regex("tavesk:edition:e=[0-9]{8}\\.[0-9]{8}")))
        << "the editions, so that a new export's files are fetched anew";

    const Json file = Json::parse(ReadBytes(out + "/100.json"));
    // The two entries are indexed next, so their number has to be settled first.
    ASSERT_EQ(file["edition"].size(), 2u);
    EXPECT_EQ(file["edition"][0]["file"], "KEN_ALL");
    EXPECT_EQ(file["edition"][1]["file"], "JIGYOSYO");
    EXPECT_EQ(file["codes"].size(), 5u) << "1000000, 1000005, 1008241, 1008644, 1008994";
    // Each code's first address is the one GetAddress answers, readings and offices included.
    for (const std::string code : {"1000005", "1008994", "1008644"}) {
        const std::vector<Json> list = Addresses(file, code);
        ASSERT_FALSE(list.empty()) << code;
        const Json& a = list.front();
        // The rest may be absent and then counts as empty. The other three are required, since get
        // throws when there is no string.
        const std::string joined = a["prefecture"].get<std::string>() +
                                   a["municipality"].get<std::string>() +
                                   a["town"].get<std::string>() + a.value("rest", std::string());
        const TaveskRun answer = RunTavesk({"--dic", ReadingsFixtureDic(), "address", code});
        // Only the beginning is compared, as the command's output goes on after the joined parts,
        // at least with its newline.
        EXPECT_EQ(answer.out.substr(0, joined.size()), joined) << code;
    }
    const Json office = Addresses(file, "1008994").front();
    EXPECT_EQ(office["kind"], "office");
    EXPECT_EQ(office["office"], "東京中央郵便局");
    EXPECT_EQ(office["office_kana"], "トウキヨウチユウオウユウビンキヨク");
    EXPECT_EQ(office["town_kana"], "マルノウチ");
    EXPECT_EQ(Addresses(file, "1008241").size(), 2u) << "both offices of a shared code";
    const Json area = Addresses(file, "1000005").front();
    EXPECT_EQ(area["note"], "次のビルを除く");
    // An ordinary area has no office field at all, not an empty one.
    EXPECT_FALSE(area.contains("office"));
    const Json towns = Json::parse(ReadBytes(out + "/452.json"));
    EXPECT_EQ(Addresses(towns, "4520961").size(), 2u);
}

// Wrong arguments give status 2, while a well-formed command that fails on the disk gives 1.
TEST(ExportAutofill, RefusesWhatItCannotDo) {
    const CTempDir dir;
    WriteBytes(dir.File("file"), "x");
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"export"}, 2},
        {{"export", "autofill"}, 2},
        {{"export", "widgets", dir.File("out")}, 2},
        {{"export", "autofill", dir.File("file")}, 1},  // a file where the folder goes
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--dic", ReadingsFixtureDic()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TaveskRun run = RunTavesk(args);
        // The last argument labels the case, so every list in the table needs at least one.
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_FALSE(run.err.empty()) << c.args.back();
    }
}

}  // namespace
