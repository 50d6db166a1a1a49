// The national dictionary for checks against Japan Post's file: built once into the build tree
// from TAVESK_SHARED_DATA "/ken_all.zip" and reused while it is newer than both the zip and the
// builder's library (so a changed builder rebuilds it).
#pragma once

#include <string>

// The prefix of the national dictionary (PREFIX.idx, PREFIX.dat), or "" when the zip is absent.
// Raises std::runtime_error when the build fails. Safe to call from parallel test processes.
std::string NationalDictionaryPrefix();
// The path of the national zip, or "" when it is absent.
std::string NationalZipPath();
