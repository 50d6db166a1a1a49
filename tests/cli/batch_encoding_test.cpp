// tavesk batch on the files that office programs write: each encoding and delimiter, with a byte
// order mark and without, gives the UTF-8 run's results, written back in the input's own form;
// and columns named as people name them.
#include <gtest/gtest.h>

#include <cstdint>

#include "CliFixture.h"
#include "TaveskProcess.h"

namespace {

// A header with Excel's habits (spaces, full-width and capital letters), quoted fields, CRLF.
const std::string kRows =
    "ID, 住所 ,Ｎｏｔｅ\r\n"
    "1,東京都千代田区霞が関1-1,メモ\r\n"
    "2,\"東京都中央区銀座1-1, 2F\",\"a \"\"b\"\"\"\r\n"
    "3,nowhere,\r\n";

std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;  // the fixture stays in the BMP
        std::uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : b & 0x0F;
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += n;
        const char hi = static_cast<char>(cp >> 8);
        const char lo = static_cast<char>(cp & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

std::string Tabbed(std::string text) {
    // Only the delimiters of kRows and of the result columns: the fields hold ", " once.
    std::string out;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        out += c == ',' && !quoted ? '\t' : c;
    }
    return out;
}

TaveskRun BatchFile(const CTempDir& dir, const std::string& bytes,
                    const std::vector<std::string>& extra = {}) {
    WriteBytes(dir.File("in.txt"), bytes);
    std::vector<std::string> args = {
        "--dic",    FixtureDic(),        "batch",    "--no-progress", "--input", dir.File("in.txt"),
        "--output", dir.File("out.txt"), "--column", "住所"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTavesk(args);
}

TEST(TaveskBatchEncodings, EachEncodingAndDelimiterGivesTheUtf8ResultsInItsOwnForm) {
    CTempDir dir;
    const TaveskRun utf8 = BatchFile(dir, kRows);
    ASSERT_EQ(utf8.status, 1) << utf8.err;
    const std::string expected = ReadBytes(dir.File("out.txt"));
    ASSERT_TRUE(expected.starts_with(
        "ID, 住所 ,Ｎｏｔｅ,szPostCode,szAddress1,szAddress2,szBarcode,match\r\n"
        "1,東京都千代田区霞が関1-1,メモ,100-0013,"))
        << expected;
    EXPECT_NE(expected.find("\r\n2,\"東京都中央区銀座1-1, 2F\",\"a \"\"b\"\"\",104-0061,"),
              std::string::npos)
        << expected;

    struct Form {
        const char* name;
        std::string (*encode)(const std::string&);
        std::vector<std::string> options;
    };
    const std::vector<Form> forms = {
        {"UTF-8", [](const std::string& s) { return s; }, {}},
        {"UTF-8 with a mark", [](const std::string& s) { return "\xEF\xBB\xBF" + s; }, {}},
        {"CP932", [](const std::string& s) { return Sj(s); }, {}},
        {"CP932 named", [](const std::string& s) { return Sj(s); }, {"--encoding", "shift_jis"}},
        {"UTF-16LE with a mark",
         [](const std::string& s) { return "\xFF\xFE" + Utf16(s, false); },
         {}},
        {"UTF-16BE with a mark",
         [](const std::string& s) { return "\xFE\xFF" + Utf16(s, true); },
         {}},
        {"UTF-16LE without a mark, named",
         [](const std::string& s) { return Utf16(s, false); },
         {"--encoding", "utf-16le"}},
    };
    for (const Form& form : forms) {
        for (const bool tabs : {false, true}) {
            const std::string what = std::string(form.name) + (tabs ? ", tabs" : ", commas");
            const TaveskRun run =
                BatchFile(dir, form.encode(tabs ? Tabbed(kRows) : kRows), form.options);
            EXPECT_EQ(run.status, 1) << what << ": " << run.err;
            const std::string want = form.encode(tabs ? Tabbed(expected) : expected);
            EXPECT_TRUE(ReadBytes(dir.File("out.txt")) == want) << what;
        }
    }
    // The output's encoding chosen: CP932 in, UTF-8 out, and UTF-8 to UTF-16 with its mark.
    EXPECT_EQ(BatchFile(dir, Sj(kRows), {"--output-encoding", "utf-8"}).status, 1);
    EXPECT_TRUE(ReadBytes(dir.File("out.txt")) == expected);
    EXPECT_EQ(BatchFile(dir, kRows, {"--output-encoding", "utf-16"}).status, 1);
    EXPECT_TRUE(ReadBytes(dir.File("out.txt")) == "\xFF\xFE" + Utf16(expected, false));
    // A global --encoding names the file's too; the column's name stays the terminal's UTF-8.
    WriteBytes(dir.File("in.txt"), Sj(kRows));
    const TaveskRun global =
        RunTavesk({"--dic", FixtureDic(), "--encoding", "cp932", "batch", "--no-progress",
                   "--input", dir.File("in.txt"), "--column", "住所"});
    EXPECT_EQ(global.status, 1) << global.err;
    EXPECT_TRUE(global.out == Sj(expected));
}

TEST(TaveskBatchEncodings, ColumnsByNameLetterNumberAndSeveralJoined) {
    const std::string input =
        "\xEF\xBB\xBF"
        "都道府県,市区町村,番地,Name\n"
        "東京都,千代田区,霞が関1-1,a\n";
    struct Case {
        const char* column;
        const char* postCode;  // "" for a usage error
    };
    const Case cases[] = {
        {"都道府県,市区町村,番地", "100-0013"},
        {"A,B,C", "100-0013"},
        {"1,2,3", "100-0013"},
        {"ｎａｍｅ", ""},  // the name folds to "name": found, resolves to nothing
        {"address", nullptr},
        {"E", nullptr},
        {"1,,3", nullptr},
    };
    for (const Case& c : cases) {
        const TaveskRun run = RunTavesk(
            {"--dic", FixtureDic(), "batch", "--header", "--column", c.column}, WithInput(input));
        if (!c.postCode) {
            EXPECT_EQ(run.status, 2) << c.column;
            EXPECT_EQ(run.out, "") << c.column;
            continue;
        }
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 2u) << c.column << ": " << run.err;
        EXPECT_TRUE(lines[0].starts_with("\xEF\xBB\xBF都道府県,")) << lines[0];
        EXPECT_TRUE(lines[1].starts_with("東京都,千代田区,霞が関1-1,a," + std::string(c.postCode)))
            << c.column << ": " << lines[1];
    }
    const TaveskRun unknown =
        RunTavesk({"--dic", FixtureDic(), "batch", "--column", "address"}, WithInput(input));
    EXPECT_EQ(Lines(unknown.err).front(),
              "tavesk: no column address in the header; its columns: 都道府県, 市区町村, 番地, "
              "Name; see `tavesk --help`");
}

}  // namespace
