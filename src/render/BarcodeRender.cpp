/*
 * Turns a finished customer barcode string into its row of four-state bars and draws them as an
 * SVG or PNG picture. RenderBarcode checks the scale, has EncodeBarcodeBars find the kind of each
 * bar, and passes the result to SvgOfBars or PngOfBars, which share RectOfBar so that both formats
 * have the same geometry. The bars come from zint when its input can express the string and its
 * encoding succeeds, otherwise from the table here. Failures come back as false with a message in
 * error.
 */
#include "render/BarcodeRender.h"

#include <png.h>
#include <zint.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "barcode/BarcodeBuilder.h"

namespace {

// The bars of each barcode character, from the customer barcode standard's table:
// F long, A ascender, D descender, T timing.
struct BarPattern {
    char chCode;
    const char* pszBars;
};
// clang-format off
constexpr BarPattern kBarPatterns[19] = {
    {'0', "FTT"},
    {'1', "FFT"},
    {'2', "FDA"},
    {'3', "DFA"},
    {'4', "FAD"},
    {'5', "FTF"},
    {'6', "DAF"},
    {'7', "AFD"},
    {'8', "ADF"},
    {'9', "TFF"},
    {'-', "TFT"},
    {'a', "DAT"},  // CC1
    {'b', "DTA"},  // CC2
    {'c', "ADT"},  // CC3
    {'d', "TDA"},  // CC4
    {'e', "ATD"},  // CC5
    {'f', "TAD"},  // CC6
    {'g', "TTF"},  // CC7
    {'h', "FFF"},  // CC8
};
// clang-format on
constexpr const char* kStartBars = "FD";
constexpr const char* kStopBars = "DF";

// Null marks a character outside the table; CheckBarcodeString refuses the string on it, so
// TableBarcodeBars can append the result without testing it.
const char* BarsOfChar(char c) {
    for (const BarPattern& pattern : kBarPatterns) {
        if (pattern.chCode == c) return pattern.pszBars;
    }
    return nullptr;
}

// A finished barcode string: 21 barcode characters whose values add up to a multiple of 19.
bool CheckBarcodeString(std::string_view szBarcode, std::string& error) {
    if (szBarcode.empty()) {
        error = "no barcode: the address has no postal code that takes one";
        return false;
    }
    if (szBarcode.size() != CBarcodeBuilder::kBarcodeLength) {
        error = "not a customer barcode string: it must have 21 characters";
        return false;
    }
    int sum = 0;
    for (char c : szBarcode) {
        if (!BarsOfChar(c)) {
            error = "not a customer barcode string: it may hold only 0-9, \"-\" and a-h";
            return false;
        }
        sum += CBarcodeBuilder::BarcodeCharValue(c);
    }
    // The check character is part of the sum: if the other 20 add up to 100, it has to contribute
    // 14, since 114 is 6 times 19.
    if (sum % 19 != 0) {
        error = "not a customer barcode string: its check character does not match";
        return false;
    }
    return true;
}

// zint's input for the string: its 20 data characters with each control code and digit turned
// back into the letter they stand for and the CC4 fill left off. None for data that no input
// gives: a control code cut from its digit, CC5..CC8, or CC4 before the end.
std::optional<std::string> ZintInputOf(std::string_view szBarcode) {
    // The check character stays out because zint works out its own. The string must have passed
    // CheckBarcodeString before.
    const std::string_view data = szBarcode.substr(0, CBarcodeBuilder::kBarcodeDataLength);
    std::string input;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if ((c >= '0' && c <= '9') || c == '-') {
            input.push_back(c);
        } else if (c == 'd') {
            // Looks for anything but fill after the first CC4: an ending of "12dd" gives "12",
            // while "12dd3" is refused.
            if (data.find_first_not_of('d', i) != std::string_view::npos) return std::nullopt;
            break;
        } else if (c >= 'a' && c <= 'c' && i + 1 < data.size() && data[i + 1] >= '0' &&
                   data[i + 1] <= '9') {
            // The control code selects a block of ten letters and the digit one letter within it:
            // "a3" gives 3, thus D, and "c5" gives 25, thus Z. "c6" to "c9" lie past Z and are
            // refused.
            const int letter = (c - 'a') * 10 + (data[i + 1] - '0');
            if (letter >= 26) return std::nullopt;
            input.push_back(static_cast<char>('A' + letter));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return input;
}

struct ZintSymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool ModuleIsSet(const zint_symbol& symbol, int row, int column) {
    // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

// zint draws the 4-state symbol in three rows (upper part, timing band, lower part) with a bar in
// every other column.
bool BarsOfZintSymbol(const zint_symbol& symbol, BarcodeBarArray& bars) {
    // Bars with a blank column between neighbours take one column less than twice their number, so
    // 67 bars need 133. With another shape the reads below would misjudge the bars.
    if (symbol.rows != 3 || symbol.width != 2 * kBarcodeBarCount - 1) return false;
    for (int i = 0; i < kBarcodeBarCount; ++i) {
        const bool top = ModuleIsSet(symbol, 0, 2 * i);
        const bool middle = ModuleIsSet(symbol, 1, 2 * i);
        const bool bottom = ModuleIsSet(symbol, 2, 2 * i);
        if (!middle) return false;
        bars[i] = top && bottom ? BarKind::full
                  : top         ? BarKind::ascender
                  : bottom      ? BarKind::descender
                                : BarKind::timing;
    }
    return true;
}

// Module rectangles of one bar, in the picture's module grid.
struct BarRect {
    int x, y, height;
};

// A bar is one module wide with a one-module gap after it. The height is made of three two-module
// bands: full takes all three, ascender the upper two, descender the lower two and timing the
// middle one. So an ascender covers rows 0 to 3 below the quiet zone and a descender rows 2 to 5.
BarRect RectOfBar(int index, BarKind kind) {
    const int x = kBarcodeQuietModules + 2 * index;
    const int top = kBarcodeQuietModules;
    switch (kind) {
        case BarKind::full:
            return {x, top, 6};
        case BarKind::ascender:
            return {x, top, 4};
        case BarKind::descender:
            return {x, top + 2, 4};
        case BarKind::timing:
            break;
    }
    return {x, top + 2, 2};
}

std::string SvgOfBars(const BarcodeBarArray& bars, int nScale) {
    const int width = kBarcodeImageWidthModules;
    const int height = kBarcodeImageHeightModules;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Only the outer width and height depend on the scale; the viewBox is in modules, so the bar
    // rectangles stay in module units and the viewer enlarges them.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width * nScale) +
           "\" height=\"" + std::to_string(height * nScale) + "\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) +
           "\" shape-rendering=\"crispEdges\">\n";
    svg += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" fill=\"#FFFFFF\"/>\n<g fill=\"#000000\">\n";
    for (int i = 0; i < kBarcodeBarCount; ++i) {
        const BarRect rect = RectOfBar(i, bars[i]);
        svg += "<rect x=\"" + std::to_string(rect.x) + "\" y=\"" + std::to_string(rect.y) +
               "\" width=\"1\" height=\"" + std::to_string(rect.height) + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

bool PngOfBars(const BarcodeBarArray& bars, int nScale, std::string& png, std::string& error) {
    const int width = kBarcodeImageWidthModules * nScale;
    const int height = kBarcodeImageHeightModules * nScale;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height, 0xFF);
    for (int i = 0; i < kBarcodeBarCount; ++i) {
        const BarRect rect = RectOfBar(i, bars[i]);
        // One module becomes nScale by nScale pixels: at scale 3 a bar with y 4 and height 2 fills
        // pixel rows 12 to 17.
        for (int y = rect.y * nScale; y < (rect.y + rect.height) * nScale; ++y) {
            std::memset(&pixels[static_cast<std::size_t>(y) * width + rect.x * nScale], 0, nScale);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call does the writing.
    // Row stride 0 means rows without padding, which is how pixels is laid out.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + image.message;
        return false;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + image.message;
        png.clear();
        return false;
    }
    png.resize(size);
    return true;
}

}  // namespace

bool TableBarcodeBars(std::string_view szBarcode, BarcodeBarArray& bars, std::string& error) {
    if (!CheckBarcodeString(szBarcode, error)) return false;
    std::string pattern = kStartBars;
    for (char c : szBarcode) pattern += BarsOfChar(c);
    pattern += kStopBars;
    // Two start bars, 21 times 3 character bars and two stop bars make 67 letters, so
    // kBarcodeBarCount must not be larger. The cast needs BarKind's values to be the letters F, A,
    // D and T.
    for (int i = 0; i < kBarcodeBarCount; ++i) bars[i] = static_cast<BarKind>(pattern[i]);
    return true;
}

bool ZintBarcodeBars(std::string_view szBarcode, BarcodeBarArray& bars, std::string& error) {
    if (!CheckBarcodeString(szBarcode, error)) return false;
    const std::optional<std::string> input = ZintInputOf(szBarcode);
    if (!input) {
        error = "zint cannot take this barcode: no input gives its data characters";
        return false;
    }
    std::unique_ptr<zint_symbol, ZintSymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        error = "zint: out of memory";
        return false;
    }
    symbol->symbology = BARCODE_JAPANPOST;
    const auto* source = reinterpret_cast<const unsigned char*>(input->data());
    if (ZBarcode_Encode(symbol.get(), source, static_cast<int>(input->size())) >= ZINT_ERROR) {
        error = std::string("zint: ") + symbol->errtxt;
        return false;
    }
    if (!BarsOfZintSymbol(*symbol, bars)) {
        error = "zint drew a symbol of unexpected shape";
        return false;
    }
    return true;
}

bool EncodeBarcodeBars(std::string_view szBarcode, BarcodeBars& bars, std::string& error) {
    if (!CheckBarcodeString(szBarcode, error)) return false;
    std::string zintError;
    // A zint failure is not reported: the table then fills all the bars again, including those
    // that zint had already set.
    if (ZintInputOf(szBarcode) && ZintBarcodeBars(szBarcode, bars.aBars, zintError)) {
        bars.source = BarSource::zint;
        return true;
    }
    bars.source = BarSource::table;
    return TableBarcodeBars(szBarcode, bars.aBars, error);
}

bool RenderBarcode(std::string_view szBarcode, BarcodeImageFormat format, int nScale,
                   std::string& image, std::string& error) {
    image.clear();
    if (nScale < kBarcodeMinScale || nScale > kBarcodeMaxScale) {
        error = "scale must be " + std::to_string(kBarcodeMinScale) + " to " +
                std::to_string(kBarcodeMaxScale) + " pixels to the module";
        return false;
    }
    BarcodeBars bars;
    if (!EncodeBarcodeBars(szBarcode, bars, error)) return false;
    if (format == BarcodeImageFormat::svg) {
        image = SvgOfBars(bars.aBars, nScale);
        return true;
    }
    return PngOfBars(bars.aBars, nScale, image, error);
}

bool RenderBarcodeFile(std::string_view szBarcode, BarcodeImageFormat format, int nScale,
                       const std::string& path, std::string& error) {
    std::string image;
    // Rendering comes before the file is opened, so a bad string or scale leaves an existing file
    // untouched.
    if (!RenderBarcode(szBarcode, format, nScale, image, error)) return false;
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing flushes what is still buffered, so a late write failure, such as a full disk, shows
    // in the stream state tested next.
    if (out) out.close();
    if (!out) {
        error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}
