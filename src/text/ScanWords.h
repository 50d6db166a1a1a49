// The fixed words of town-record notes, as code page 932 bytes: the characters the condition
// scanner looks for and the tokens it delivers, which the condition parser and the notation
// matcher compare whole, byte for byte.
#pragma once

#include <string_view>

namespace scanword {

// Single characters.
inline constexpr std::string_view kComma =
    "\x81"
    "A";                                             // 、
inline constexpr std::string_view kWave = "\x81`";   // ～
inline constexpr std::string_view kDash = "\x81|";   // －
inline constexpr std::string_view kNo = "\x82\xCC";  // の
inline constexpr std::string_view kKu = "\x8B\xE6";  // 区
inline constexpr std::string_view kGo = "\x8D\x86";  // 号
inline constexpr std::string_view kKai = "\x8AK";    // 階
inline constexpr std::string_view kBu = "\x95\x94";  // 部
inline constexpr std::string_view kNakaguro =
    "\x81"
    "E";                                                  // ・
inline constexpr std::string_view kOpenQuote = "\x81u";   // 「
inline constexpr std::string_view kCloseQuote = "\x81v";  // 」
inline constexpr std::string_view kSen = "\x90\xFC";      // 線
inline constexpr std::string_view kBan = "\x94\xD4";      // 番
inline constexpr std::string_view kOyobi = "\x8By";       // 及
inline constexpr std::string_view kBi = "\x82\xD1";       // び
inline constexpr std::string_view kMinami = "\x93\xEC";   // 南
inline constexpr std::string_view kChi = "\x92n";         // 地
inline constexpr std::string_view kWari = "\x8A\x84";     // 割
inline constexpr std::string_view kI = "\x88\xC8";        // 以
inline constexpr std::string_view kUe = "\x8F\xE3";       // 上
inline constexpr std::string_view kShita = "\x89\xBA";    // 下
inline constexpr std::string_view kSoto = "\x8AO";        // 外
inline constexpr std::string_view kWo = "\x82\xF0";       // を
inline constexpr std::string_view kNozoku = "\x8F\x9C";   // 除
inline constexpr std::string_view kKu2 = "\x82\xAD";      // く
inline constexpr std::string_view kFukumu = "\x8A\xDC";   // 含
inline constexpr std::string_view kMu = "\x82\xDE";       // む
inline constexpr std::string_view kSo = "\x82\xBB";       // そ
inline constexpr std::string_view kTa = "\x91\xBC";       // 他
inline constexpr std::string_view kDai = "\x91\xE6";      // 第
inline constexpr std::string_view kCho = "\x92\x9A";      // 丁
inline constexpr std::string_view kMe = "\x96\xDA";       // 目
inline constexpr std::string_view kIchi = "\x88\xEA";     // 一
inline constexpr std::string_view kFloorF =
    "\x82"
    "e";                                                      // Ｆ
inline constexpr std::string_view kFloorSmallF = "\x82\x86";  // ｆ

// Tokens of more than one character.
inline constexpr std::string_view kSenMinami = "\x90\xFC\x93\xEC";         // 線南
inline constexpr std::string_view kBanchi = "\x94\xD4\x92n";               // 番地
inline constexpr std::string_view kChiwari = "\x92n\x8A\x84";              // 地割
inline constexpr std::string_view kIjo = "\x88\xC8\x8F\xE3";               // 以上
inline constexpr std::string_view kIka = "\x88\xC8\x89\xBA";               // 以下
inline constexpr std::string_view kIgai = "\x88\xC8\x8AO";                 // 以外
inline constexpr std::string_view kWoNozoku = "\x82\xF0\x8F\x9C\x82\xAD";  // を除く
inline constexpr std::string_view kSonota = "\x82\xBB\x82\xCC\x91\xBC";    // その他
inline constexpr std::string_view kChome = "\x92\x9A\x96\xDA";             // 丁目

}  // namespace scanword
