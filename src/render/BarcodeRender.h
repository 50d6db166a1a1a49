// Pictures of the Japan Post customer barcode for hosts that print mail (Linux only; the Windows
// control hands out the string and leaves drawing to the host).
//
// A finished barcode string (21 characters, see barcode/BarcodeBuilder.h) becomes the 4-state
// symbol: start code, 3 bars per character, stop code, 67 bars in all. Bars are one module wide on
// a pitch of two modules; a long bar is 6 modules high, an ascender or descender 4, a timing bar 2;
// a quiet zone of 4 modules lies on every side. One module stands for 0.6 mm on the printed item,
// so the symbol is 79.8 mm x 3.6 mm and the whole picture 141 x 14 modules.
//
// zint (symbology BARCODE_JAPANPOST) encodes every string that it accepts from the postal code and
// display number; the bar table of BarcodeRender.cpp encodes the rest: strings whose 20th character
// is a control code cut from its digit, which zint refuses.
#pragma once

#include <array>
#include <string>
#include <string_view>

enum class BarKind : char {
    full = 'F',       // long bar: top to bottom
    ascender = 'A',   // upper part and timing band
    descender = 'D',  // timing band and lower part
    timing = 'T',     // timing band only
};

enum class BarSource { zint, table };

constexpr int kBarcodeBarCount = 67;
using BarcodeBarArray = std::array<BarKind, kBarcodeBarCount>;

struct BarcodeBars {
    BarcodeBarArray aBars{};
    BarSource source = BarSource::table;
};

enum class BarcodeImageFormat { svg, png };

constexpr int kBarcodeMinScale = 1;
constexpr int kBarcodeMaxScale = 40;
constexpr int kBarcodeQuietModules = 4;
constexpr int kBarcodeImageWidthModules = 2 * kBarcodeBarCount - 1 + 2 * kBarcodeQuietModules;
constexpr int kBarcodeImageHeightModules = 6 + 2 * kBarcodeQuietModules;

// Draws a finished barcode string as SVG text or PNG bytes into `image`, with `nScale` pixels to
// the module (kBarcodeMinScale..kBarcodeMaxScale). On failure returns false with a reason in
// `error` (not a barcode string, scale out of range) and leaves `image` empty.
bool RenderBarcode(std::string_view szBarcode, BarcodeImageFormat format, int nScale,
                   std::string& image, std::string& error);

// The same, written to the file at `path` (replaced if it exists).
bool RenderBarcodeFile(std::string_view szBarcode, BarcodeImageFormat format, int nScale,
                       const std::string& path, std::string& error);

// The bars of a finished barcode string, from zint where it accepts the string, else from the
// bar table; false with a reason for a string that is no barcode.
bool EncodeBarcodeBars(std::string_view szBarcode, BarcodeBars& bars, std::string& error);

// The two encoders on their own, for checking one against the other. The zint one is false for
// a string that zint cannot take.
bool TableBarcodeBars(std::string_view szBarcode, BarcodeBarArray& bars, std::string& error);
bool ZintBarcodeBars(std::string_view szBarcode, BarcodeBarArray& bars, std::string& error);
