// The municipality change list that the builder carries (data/municipality-changes.csv of the
// source tree, UTF-8), used when a build names no list of its own.
#pragma once

#include <string_view>

extern const std::string_view kBuiltInChangeList;
