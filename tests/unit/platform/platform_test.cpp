/*
 * Pins the platform layer's byte-level behaviour: searching and parsing code page 932 text,
 * converting it to and from UTF-8, and reading and writing archives. The archive helpers push a
 * string through a real temporary file, so the tests can compare exact stored bytes, feed in
 * damaged ones and observe the typed cause of a failure. Conversion from code page 932 is also
 * compared with iconv over every byte and byte pair.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/MbString.h"
#include "support/TestSupport.h"

// A search has to step by whole characters, two bytes after a lead byte. In 静岡県掛川市| a plain byte
// search would stop at offset 7, inside 掛; the separator is at 12.
TEST(MbString, SearchesNeverStartOnATrailByte) {
    // 「掛」 is 0x8A 0x7C: its trail byte is "|".
    const std::string kake = Sj("静岡県掛川市|北海道");
    EXPECT_EQ(MbFind(kake, '|'), Sj("静岡県掛川市").size());
    EXPECT_EQ(MbReverseFind(kake, '|'), Sj("静岡県掛川市").size());
    EXPECT_EQ(MbFind(Sj("掛"), '|'), std::string::npos);
    // 「ソ」 is 0x83 0x5C; a search for "\" must not find its trail byte.
    EXPECT_EQ(MbFind(Sj("ソ\\"), '\\'), 2u);
    // A substring that would match across a character boundary is not found: 0x82 0xA0 0x82.
    const std::string text = Sj("あい");  // 82 A0 82 A2
    // These two bytes do occur at offset 1, but that is the second half of あ followed by the first
    // half of い.
    EXPECT_EQ(MbFind(text, std::string("\xA0\x82", 2)), std::string::npos);
    EXPECT_EQ(MbFind(text, Sj("い")), 2u);
    EXPECT_EQ(MbFind(text, ""), 0u);
    EXPECT_EQ(MbReverseFind(Sj("a.b/c.d"), '.'), 5u);
    EXPECT_EQ(MbFind(text, 'x'), std::string::npos);
}

TEST(MbString, LeadBytesOfCodePage932) {
    int leads = 0;
    // Summing works because the function yields 1 for a lead byte. The two ranges hold 31 and 29
    // values, 60 together; the gap between them contains the single-byte half-width katakana.
    for (int b = 0; b < 256; ++b) leads += IsDBCSLeadByte(static_cast<unsigned char>(b));
    EXPECT_EQ(leads, (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_FALSE(IsDBCSLeadByte(0xA0));
    EXPECT_TRUE(IsDBCSLeadByte(0xFC));
    EXPECT_FALSE(IsDBCSLeadByte(0xFD));
}

TEST(MbString, AtoiReadsLikeTheCLibrary) {
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is no digit, so "--1" is 0. Values outside int clamp to its limits, where the C standard
    // leaves atoi undefined.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"100", 100},
                 {"  42x", 42},
                 {"-12", -12},
                 {"+7", 7},
                 {"", 0},
                 {"abc", 0},
                 {"--1", 0},
                 {"\t9", 9},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(MbAtoi(c.text), c.value) << c.text;
}

TEST(MbString, CompareNoCaseAndDecimal) {
    EXPECT_EQ(CompareNoCase(".IDX", ".idx"), 0);
    EXPECT_NE(CompareNoCase(".idy", ".idx"), 0);
    EXPECT_NE(CompareNoCase(".id", ".idx"), 0);
    // Written as a subtraction because 2147483648 does not fit an int. This value has no positive
    // counterpart, so a formatter that negates first would overflow.
    EXPECT_EQ(FormatDecimal(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatDecimal(20030), "20030");
}

TEST(Codepage, ConvertsAtTheHostBoundary) {
    // The literal is split because a hex escape takes every hex digit after it: "\x8AC" would be
    // read as one escape.
    EXPECT_EQ(Utf8ToCp932("北海道"), std::string("\x96k\x8A"
                                                 "C\x93\xB9"));
    // Both dash variants and both tilde variants become the code page's own characters.
    EXPECT_EQ(Utf8ToCp932("〜"), "\x81\x60");
    EXPECT_EQ(Utf8ToCp932("～"), "\x81\x60");
    EXPECT_EQ(Utf8ToCp932("−"), "\x81\x7C");
    EXPECT_EQ(Utf8ToCp932("－"), "\x81\x7C");
    // Characters that code page 932 cannot hold reach it as their substitutes; those in its
    // extension rows stay as they are, for the comparison to fold.
    EXPECT_EQ(Utf8ToCp932("府中\u5DFF"), Utf8ToCp932("府中市"));
    // A character outside the Basic Multilingual Plane, four bytes in UTF-8, must be replaced as
    // one unit.
    EXPECT_EQ(Utf8ToCp932("\U00020BB7野"), Utf8ToCp932("吉野"));
    EXPECT_EQ(Utf8ToCp932("\uF91D"), Utf8ToCp932("欄"));  // a compatibility ideograph
    EXPECT_EQ(Utf8ToCp932("1\u20132"),
              "1\x81\x7C"
              "2");  // EN DASH
    EXPECT_EQ(Utf8ToCp932("宝\uFA10"), Utf8ToCp932("宝") + "\xFA\x9C");
    EXPECT_EQ(Utf8ToCp932("髙"), "\xFB\xFC");
    // Unconvertible characters and invalid bytes become "?".
    EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");
    EXPECT_EQ(Utf8ToCp932("a\xFF"
                          "b"),
              "a?b");
    EXPECT_EQ(Cp932ToUtf8("\x96k\x8A"
                          "C\x93\xB9"),
              "北海道");
    // A lead byte at the end of the text has no partner and becomes a single "?".
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a?");
    EXPECT_EQ(Cp932ToUtf8(std::string("\xB1", 1)), "ｱ");
}

namespace {

std::string StoreString(const std::string& s) {
    CTempDir dir;
    CFile file;
    EXPECT_TRUE(file.OpenForWrite(dir.File("s.bin")));
    {
        CArchive ar(file, CArchive::store);
        ar << s;
        // Close hands the buffered bytes to the file, so it must come before the file itself is
        // closed and read back.
        ar.Close();
    }
    file.Close();
    return ReadBytes(dir.File("s.bin"));
}

std::string LoadString(const std::string& bytes) {
    CTempDir dir;
    WriteBytes(dir.File("s.bin"), bytes);
    CFile file;
    EXPECT_TRUE(file.OpenForRead(dir.File("s.bin")));
    CArchive ar(file, CArchive::load);
    std::string s;
    ar >> s;
    return s;
}

// Returns generic when nothing was thrown, so a load that unexpectedly succeeds fails the
// comparison with the specific cause a test expects.
CFileException::Cause LoadFailure(const std::string& bytes) {
    try {
        LoadString(bytes);
    } catch (const CFileException& e) {
        return e.GetCause();
    }
    return CFileException::generic;
}

}  // namespace

TEST(Codepage, EveryCharacterConvertsAsIconvConvertsItInAText) {
    // Every single byte and byte pair, alone and between other text, as iconv makes of the whole.
    std::string all;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            // ASSERT stops at the first difference instead of reporting up to 65536 of them.
            ASSERT_EQ(Cp932ToUtf8(pair), Cp932ToUtf8ByIconv(pair)) << lead << " " << trail;
            all += pair;
        }
        const std::string alone(1, static_cast<char>(lead));
        ASSERT_EQ(Cp932ToUtf8(alone), Cp932ToUtf8ByIconv(alone)) << lead;
        ASSERT_EQ(Cp932ToUtf8("a" + alone), Cp932ToUtf8ByIconv("a" + alone)) << lead;
    }
    EXPECT_EQ(Cp932ToUtf8(all), Cp932ToUtf8ByIconv(all));
    // Dropping the first byte shifts the pairing by one, so the converter meets the same bytes in
    // other combinations.
    EXPECT_EQ(Cp932ToUtf8(all.substr(1)), Cp932ToUtf8ByIconv(all.substr(1)));
}

TEST(Archive, StringPrefixFormsRoundTrip) {
    // Lengths up to 254 take one byte; 0xFF announces a little-endian 16-bit length, and 0xFFFF
    // there announces a 32-bit one. 65534 already needs the long form because FF FE FF marks a
    // Unicode string. 70000 is 0x11170, hence 70 11 01 00.
    const struct {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {6, "\x06"},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {65533, "\xFF\xFD\xFF"},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        const std::string bytes = StoreString(text);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(LoadString(bytes), text) << c.length;
    }
}

TEST(Archive, DamagedStringsRaiseTypedErrors) {
    EXPECT_EQ(LoadFailure(""), CFileException::endOfFile);
    // The 16-bit length is itself cut short, which counts as end of file; a complete length larger
    // than the remaining bytes is badLength.
    EXPECT_EQ(LoadFailure("\xFF\x01"), CFileException::endOfFile);
    // A prefix that claims more than the file holds is refused before any allocation.
    EXPECT_EQ(LoadFailure("\x05"
                          "abc"),
              CFileException::badLength);
    EXPECT_EQ(LoadFailure("\xFF\xFF\xFF\xFF\xFF\xFF\x7F"), CFileException::badLength);
    EXPECT_EQ(LoadFailure("\xFF\xFE\xFF\x02"
                          "a\0b\0"),
              CFileException::unicodeString);
}

TEST(Archive, FlushGivesBackReadAheadSoTheFileCanBePositioned) {
    CTempDir dir;
    std::string bytes;
    // Every string takes three bytes, a length of 2 and two digits, so string i starts at offset 3
    // * i.
    for (int i = 0; i < 3000; ++i) bytes += "\x02" + std::to_string(10 + i % 90);
    WriteBytes(dir.File("f.bin"), bytes);
    CFile file;
    ASSERT_TRUE(file.OpenForRead(dir.File("f.bin")));
    CArchive ar(file, CArchive::load);
    std::string s;
    ar >> s >> s;
    EXPECT_EQ(s, "11");
    // The archive may have read far past the two strings taken. Flush moves the file back to
    // offset 6 and empties the buffer; without it, the read after Seek could still return old
    // buffered bytes.
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 6u);
    file.Seek(3 * 5);
    ar >> s;
    EXPECT_EQ(s, "15");
    // After "15" come the bytes 02 31 36 02 31 37. Integers are read little-endian with no
    // alignment, so w takes the first two and dw the next four, across the string boundary.
    std::uint16_t w = 0;
    std::uint32_t dw = 0;
    ar >> w >> dw;
    EXPECT_EQ(w, 0x3102);  // "\x02" "1"
    EXPECT_EQ(dw, 0x37310236u);
}
