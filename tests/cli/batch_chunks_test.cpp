// tavesk batch on a file, which its workers cut into chunks themselves, gives byte for byte what a
// reading in turn from a pipe gives: for every encoding and option, over files with quoted line
// ends, CRLF, stray and unclosed quotes, a line over the record limit and a last line without its
// line end, with chunks cut so small that their cuts fall everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "ReadingsFixture.h"
#include "TaveskProcess.h"

namespace {

// Rows of every shape that a reading must keep apart, around addresses the fixtures hold.
std::string OddRows(bool overlong) {
    const char* addresses[] = {"東京都千代田区丸の内2-7-2", "愛知県清須市どこか",
                               "札幌市中央区大通西5丁目", "東京都千代田区霞が関1-1", "nowhere"};
    std::string rows = "id,住所,note\n";
    for (int i = 0; i < 60; ++i) {
        const std::string id = std::to_string(i);
        const std::string address = addresses[i % 5];
        switch (i % 9) {
            case 0:
                rows += id + ",\"" + address + "\",\"two\nlines\r\nand three\"\n";
                break;
            case 1:
                rows += id + ",\"" + address + "\",x\r\n";
                break;
            case 2:
                rows += id + "," + address + ",a\"stray quote\n";
                break;
            case 3:
                rows += id + ",\"" + address + "\",\"not closed\n";
                break;
            case 4:
                rows += id + ",\"" + address + ", 2F\",\"\"\"\"\n";
                break;
            case 5:
                rows += id + "\n";
                break;
            case 6:
                rows += "\n";
                break;
            default:
                rows += id + "," + address + ",\n";
                break;
        }
        if (overlong && i == 30)
            rows += "31," + std::string((std::size_t{1} << 20) + 7, 'x') + "\n";
    }
    return rows + "last,\"東京都千代田区丸の内2-7-2\",\"no line end";
}

// UTF-8 as the encodings batch reads (the fixture stays in the BMP and in code page 932).
std::string Encoded(const std::string& utf8, const std::string& encoding) {
    if (encoding == "utf-8") return utf8;
    if (encoding == "utf-8-bom") return "\xEF\xBB\xBF" + utf8;
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        std::uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : b & 0x0F;
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        units += static_cast<char16_t>(cp);
        i += n;
    }
    const bool big = encoding == "utf-16be";
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const char hi = static_cast<char>(unit >> 8);
        const char lo = static_cast<char>(unit & 0xFF);
        out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

struct Case {
    std::string encoding;
    std::vector<std::string> options;
    bool overlong;
};

TEST(TaveskBatchChunks, AFileCutAnywhereGivesWhatAPipeGives) {
    const std::vector<Case> cases = {
        {"utf-8", {"--header", "--column", "住所"}, true},
        {"utf-8", {"--column", "2", "--kana"}, false},
        {"utf-8", {"--header", "--column", "B,C", "--output-encoding", "cp932"}, false},
        {"utf-8-bom", {"--header", "--column", "住所", "--kana"}, false},
        {"utf-16le", {"--header", "--column", "住所"}, true},
        {"utf-16be", {"--header", "--column", "2", "--output-encoding", "utf-8"}, false},
    };
    CTempDir dir;
    for (const Case& c : cases) {
        const std::string input = Encoded(OddRows(c.overlong), c.encoding);
        WriteBytes(dir.File("in.csv"), input);
        std::vector<std::string> args = {"--dic", ReadingsFixtureDic(), "batch", "--no-progress"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const TaveskRun piped = RunTavesk(args, WithInput(input));
        ASSERT_EQ(piped.status, 1) << piped.err;
        // The same notes, but for the summary line's rate.
        const std::string notes = piped.err.substr(0, piped.err.rfind("tavesk: "));
        // Small cuts fall inside characters, quoted fields and the long line; a cut of 1 byte
        // on the long line would cut a million empty chunks.
        for (const char* cut : {"3", "41", "512", "65536"}) {
            if (c.overlong && std::string(cut) == "3") continue;
            for (const char* jobs : {"1", "4"}) {
                std::vector<std::string> fileArgs = args;
                fileArgs.insert(fileArgs.end(), {"--jobs", jobs, "--input", dir.File("in.csv"),
                                                 "--output", dir.File("out.csv")});
                const TaveskRun run = RunTavesk(fileArgs, WithEnv("TAVESK_BATCH_CHUNK_BYTES", cut));
                const std::string what =
                    c.encoding + " " + c.options.back() + " cut " + cut + " jobs " + jobs;
                EXPECT_EQ(run.status, 1) << what << ": " << run.err;
                EXPECT_TRUE(ReadBytes(dir.File("out.csv")) == piped.out) << what;
                EXPECT_EQ(run.err.substr(0, run.err.rfind("tavesk: ")), notes) << what;
            }
        }
    }
}

// Bytes that are not the encoding's end the run where a reading from the start ends it: the rows
// before them written, the same line named.
TEST(TaveskBatchChunks, BadBytesStopTheRunAtTheSameRow) {
    CTempDir dir;
    std::string input = OddRows(false);
    input.insert(input.find("\n40,") + 3, "\xFF");
    WriteBytes(dir.File("in.csv"), input);
    const std::vector<std::string> args = {"--dic",    FixtureDic(), "batch", "--no-progress",
                                           "--header", "--column",   "2",     "--encoding",
                                           "utf-8"};
    const TaveskRun piped = RunTavesk(args, WithInput(input));
    ASSERT_NE(piped.err.find("is not UTF-8 text"), std::string::npos) << piped.err;
    for (const char* cut : {"5", "100", "65536"}) {
        std::vector<std::string> fileArgs = args;
        fileArgs.insert(fileArgs.end(), {"--jobs", "3", "--input", dir.File("in.csv")});
        const TaveskRun run = RunTavesk(fileArgs, WithEnv("TAVESK_BATCH_CHUNK_BYTES", cut));
        EXPECT_EQ(run.status, piped.status) << cut;
        EXPECT_TRUE(run.out == piped.out) << cut;
        // The input's name differs: the line and reason do not.
        const auto reason = [](const std::string& err) { return err.substr(err.rfind(": line ")); };
        EXPECT_EQ(reason(run.err), reason(piped.err)) << cut;
    }
}

}  // namespace
