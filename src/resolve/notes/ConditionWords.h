// The word classes of the condition parser, over whole tokens of the condition scanner.
#pragma once

#include <string_view>

#include "text/Words.h"

namespace condword {

using namespace word;

inline bool IsListSeparator(std::string_view t) { return t == kComma; }
inline bool IsPairSeparator(std::string_view t) { return t == kDash || t == kNo; }
inline bool IsChomeUnit(std::string_view t) {
    return t == kChome || t == kSen || t == kSenMinami || t == kChiwari;
}
inline bool IsBanchiUnit(std::string_view t) { return t == kBanchi || t == kBan; }
inline bool IsGoUnit(std::string_view t) { return t == kKu || t == kGo || t == kKai || t == kBu; }
inline bool IsExclusion(std::string_view t) { return t == kWoNozoku || t == kIgai; }
// What may stand between a banchi and its go: a banchi word or a pair separator.
inline bool IsBanchiOrPair(std::string_view t) { return IsBanchiUnit(t) || IsPairSeparator(t); }

}  // namespace condword
