/*
 * Follows a barcode string to its 67 bars and on to an SVG or PNG, in memory or as a file. The
 * table encoder is the yardstick for the bars: zint's output and the result of EncodeBarcodeBars
 * are compared with it. Images are judged from their bytes, a PNG by decoding it and counting dark
 * runs along chosen rows, an SVG by counting pieces of markup. The two constants cover the two
 * routes, one string that zint encodes and one that is left to the table.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "barcode/BarcodeBuilder.h"
#include "control/TaveskCtrl.h"
#include "render/BarcodeRender.h"
#include "support/TestSupport.h"

namespace {

const std::string kKasumigaseki = "10000131-3-1dddddddd-";   // 100-0013, 1-3-1
const std::string kCutControlCode = "10000131-2-3-4-5-67c";  // 20th character CC3, its digit cut

// Copies the array as raw characters, which needs BarKind to be one byte wide; the patterns
// compared below also need its values to be the letters themselves, such as F, D and T.
std::string BarString(const BarcodeBarArray& bars) {
    return std::string(reinterpret_cast<const char*>(bars.data()), bars.size());
}

// Expects the 20 characters before the check character and returns 21, the length the encoders
// take.
std::string WithCheck(std::string data) {
    int sum = 0;
    for (char c : data) sum += CBarcodeBuilder::BarcodeCharValue(c);
    data.push_back(CBarcodeBuilder::BarcodeCheckChar(sum));
    return data;
}

// One byte per pixel, rows packed without padding, so pixel (x, y) is at y * width + x.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    // Runs of dark pixels along row y.
    int DarkRuns(int y) const {
        // Counts changes from light to dark, so a bar three pixels wide counts once, and one
        // touching the left edge counts too. y must lie within 0 to height - 1.
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < width; ++x) {
            const bool dark = pixels[static_cast<std::size_t>(y) * width + x] < 128;
            if (dark && !inRun) ++runs;
            inRun = dark;
        }
        return runs;
    }
};

// On failure the width and height stay 0, since they are set only after the pixels are read;
// callers therefore check the size before they look at pixels.
GrayImage DecodePng(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    GrayImage gray;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return gray;
    image.format = PNG_FORMAT_GRAY;
    gray.pixels.resize(PNG_IMAGE_SIZE(image));
    // The row stride of 0 makes libpng pack the rows at the image's own width, which DarkRuns
    // relies on.
    if (!png_image_finish_read(&image, nullptr, gray.pixels.data(), 0, nullptr)) return gray;
    gray.width = static_cast<int>(image.width);
    gray.height = static_cast<int>(image.height);
    return gray;
}

// The search resumes one character after each hit, so overlapping hits would count separately.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(BarcodeBars, TableGivesStartCharactersAndStop) {
    BarcodeBarArray bars{};
    std::string error;
    ASSERT_TRUE(TableBarcodeBars(kKasumigaseki, bars, error)) << error;
    // Start FD, "1" FFT, "0" FTT ... "-" TFT (the check character), stop DF.
    const std::string pattern = BarString(bars);
    EXPECT_EQ(pattern.substr(0, 8), "FDFFTFTT");
    EXPECT_EQ(pattern.substr(62), "TFTDF");
}

// zint computes the control codes, the CC4 fill and the check itself from the postal code and the
// display number; its bars (the check character's among them) equal the table's for our string.
TEST(BarcodeBars, ZintAgreesWithTheBuilderAndTheTable) {
    const std::vector<std::string> pieces = {
        Sj("１"), Sj("２"), Sj("７"), Sj("０"), Sj("三"), Sj("十"), Sj("丁目"), Sj("番地"),
        Sj("号"), Sj("Ａ"), Sj("Ｆ"), Sj("Ｋ"), Sj("Ｚ"), Sj("－"), Sj("棟"),
    };
    // The fixed seed repeats the same addresses on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> digit(0, 9);
    CBarcodeBuilder builder;
    int viaZint = 0;
    int viaTable = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string rest;
        for (int i = length(rng); i > 0; --i) rest += pieces[pick(rng)];
        std::string code = "000-0000";
        for (char& c : code) {
            if (c != '-') c = static_cast<char>('0' + digit(rng));
        }
        const std::string barcode = builder.BuildBarcode(code, rest);
        BarcodeBarArray fromTable{};
        BarcodeBarArray fromZint{};
        std::string error;
        ASSERT_TRUE(TableBarcodeBars(barcode, fromTable, error)) << barcode << ": " << error;
        if (!ZintBarcodeBars(barcode, fromZint, error)) {
            // Only a control code cut from its digit keeps zint out.
            EXPECT_TRUE(barcode[19] >= 'a' && barcode[19] <= 'c') << barcode << ": " << error;
            ++viaTable;
            continue;
        }
        ++viaZint;
        EXPECT_EQ(BarString(fromZint), BarString(fromTable)) << barcode << " " << Utf8(rest);
    }
    // Guards against a hollow pass: most strings must really have been compared with zint, and at
    // least one must have taken the cut-code branch.
    EXPECT_GT(viaZint, 2000);
    EXPECT_GT(viaTable, 0);
}

TEST(BarcodeBars, EachStringGoesToTheEncoderThatCanTakeIt) {
    BarcodeBars bars;
    std::string error;
    ASSERT_TRUE(EncodeBarcodeBars(kKasumigaseki, bars, error)) << error;
    EXPECT_EQ(bars.source, BarSource::zint);
    const std::string cut = WithCheck(kCutControlCode);
    ASSERT_TRUE(EncodeBarcodeBars(cut, bars, error)) << error;
    EXPECT_EQ(bars.source, BarSource::table);
    BarcodeBarArray table{};
    ASSERT_TRUE(TableBarcodeBars(cut, table, error));
    EXPECT_EQ(BarString(bars.aBars), BarString(table));
}

TEST(BarcodeBars, StringsThatAreNoBarcodeAreRefused) {
    // The last entry gives its length because a plain literal would end at the NUL, leaving 19
    // characters that fail for their length instead of for the NUL.
    const std::string bad[] = {
        "",                        // no barcode for the address
        "10000131-3-1dddddddd",    // 20 characters
        "10000131-3-1dddddddd-d",  // 22
        "10000131-3-1ddddddddd",   // check character wrong
        "10000131-3-1dddddddA-",   // a letter that is no barcode character
        std::string("10000131-3-1ddddddd\0-", 21),
    };
    for (const std::string& s : bad) {
        BarcodeBars bars;
        std::string error;
        EXPECT_FALSE(EncodeBarcodeBars(s, bars, error)) << s;
        EXPECT_FALSE(error.empty()) << s;
        // Filled beforehand to show that a refused render empties the output rather than leaving
        // an old image in it.
        std::string image = "old";
        EXPECT_FALSE(RenderBarcode(s, BarcodeImageFormat::png, 2, image, error)) << s;
        EXPECT_TRUE(image.empty());
    }
    std::string image;
    std::string error;
    // 0 and 41 lie just outside the scales accepted, and the barcode itself is good, so only the
    // scale can be the cause.
    EXPECT_FALSE(RenderBarcode(kKasumigaseki, BarcodeImageFormat::svg, 0, image, error));
    EXPECT_FALSE(RenderBarcode(kKasumigaseki, BarcodeImageFormat::svg, 41, image, error));
    EXPECT_NE(error.find("scale"), std::string::npos);
}

TEST(BarcodeImage, SvgHasSixtySevenBarsAtTheGivenScale) {
    std::string svg;
    std::string error;
    ASSERT_TRUE(RenderBarcode(kKasumigaseki, BarcodeImageFormat::svg, 5, svg, error)) << error;
    // 67 bars and 66 gaps of one unit plus 4 quiet units at each side make 141; 6 units of bar
    // height plus 4 above and below make 14. Scale 5 gives 705 by 70, while the viewBox stays in
    // units.
    EXPECT_NE(svg.find("width=\"705\" height=\"70\" viewBox=\"0 0 141 14\""), std::string::npos);
    EXPECT_EQ(Count(svg, "<rect"), 1 + 67);  // background and bars
    BarcodeBarArray bars{};
    ASSERT_TRUE(TableBarcodeBars(kKasumigaseki, bars, error));
    const auto longBars = std::count(bars.begin(), bars.end(), BarKind::full);
    // The closing quote in the search text keeps the root's height of 70 and other longer numbers
    // from matching.
    EXPECT_EQ(Count(svg, "height=\"6\""), longBars);
}

TEST(BarcodeImage, PngHasSixtySevenBarsAtTheGivenScale) {
    // One barcode for each encoder, so both sources of bars pass through the PNG writer.
    for (const std::string& barcode : {kKasumigaseki, WithCheck(kCutControlCode)}) {
        std::string png;
        std::string error;
        ASSERT_TRUE(RenderBarcode(barcode, BarcodeImageFormat::png, 3, png, error)) << error;
        const GrayImage image = DecodePng(png);
        ASSERT_EQ(image.width, 141 * 3);
        ASSERT_EQ(image.height, 14 * 3);
        BarcodeBars bars;
        ASSERT_TRUE(EncodeBarcodeBars(barcode, bars, error));
        int upper = 0;
        int lower = 0;
        // A full bar counts in both parts, an ascender only above, a descender only below, and a
        // bar of the remaining kind in neither; it shows in the timing band alone.
        for (BarKind kind : bars.aBars) {
            upper += kind == BarKind::full || kind == BarKind::ascender;
            lower += kind == BarKind::full || kind == BarKind::descender;
        }
        // At scale 3 the bars fill rows 12 to 29. The rows sampled are 15 (upper), 19 (timing
        // band) and 28 (lower), then 11 and 30, the nearest rows outside the bars, which must be
        // blank.
        const int quiet = 4 * 3;
        EXPECT_EQ(image.DarkRuns(quiet + 3), upper);          // upper part
        EXPECT_EQ(image.DarkRuns(quiet + 2 * 3 + 1), 67);     // timing band: every bar
        EXPECT_EQ(image.DarkRuns(quiet + 5 * 3 + 1), lower);  // lower part
        EXPECT_EQ(image.DarkRuns(quiet - 1), 0);              // quiet zones
        EXPECT_EQ(image.DarkRuns(quiet + 6 * 3), 0);
    }
}

TEST(BarcodeImage, FilesAndTheLastResolution) {
    CTempDir dir;
    auto ctrl = std::make_unique<CTaveskCtrl>();
    ctrl->m_szPostCode = "100-0013";
    ctrl->m_szAddress2 = Sj("霞が関１丁目３番１号");
    // The post code and address must be set first, as the barcode is built from them; the result
    // equals the constant, so the files below hold a barcode whose bars are already known.
    ctrl->BuildBarcode();
    ASSERT_EQ(ctrl->m_szBarcode, kKasumigaseki);
    std::string error;
    ASSERT_TRUE(
        RenderBarcodeFile(ctrl->m_szBarcode, BarcodeImageFormat::png, 2, dir.File("b.png"), error))
        << error;
    // 141 units at scale 2.
    EXPECT_EQ(DecodePng(ReadBytes(dir.File("b.png"))).width, 282);
    ASSERT_TRUE(
        RenderBarcodeFile(ctrl->m_szBarcode, BarcodeImageFormat::svg, 2, dir.File("b.svg"), error));
    EXPECT_EQ(Count(ReadBytes(dir.File("b.svg")), "<rect"), 68);
    // The directory does not exist, and the writer is expected to report that rather than create
    // it.
    EXPECT_FALSE(RenderBarcodeFile(ctrl->m_szBarcode, BarcodeImageFormat::svg, 2,
                                   dir.File("missing/b.svg"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}
