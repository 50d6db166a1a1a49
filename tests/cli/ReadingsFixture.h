// A dictionary built by `tavesk mkdic` from real lines of both Japan Post files, readings and
// all: areas (a catch-all, a town with a note, a code shared by two towns) and offices (a large
// office whose town an area record names, a code shared by two offices, a PO box of a town that
// no area record names). A dictionary of KEN_ALL alone keeps no readings.
#pragma once

#include <string>

// The index path; the dictionary is built once per test program. Throws when mkdic fails.
std::string ReadingsFixtureDic();
