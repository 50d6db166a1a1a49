// The national dictionary for checks against Japan Post's file: built once into the build tree
// from TAVESK_SHARED_DATA "/ken_all.zip" with the project's municipality change list, as the
// default dictionary is, and reused while it is newer than the zip, the list and the builder's
// library (so a changed builder rebuilds it). The same for an older edition kept in
// TAVESK_SHARED_DATA "/history/", for checks of a dictionary older than the addresses.
#pragma once

#include <string>

// The prefix of the national dictionary (PREFIX.idx, PREFIX.dat), or "" when the zip is absent.
// Raises std::runtime_error when the build fails. Safe to call from parallel test processes.
std::string NationalDictionaryPrefix();
// The path of the national zip, or "" when it is absent.
std::string NationalZipPath();

// The prefix of the dictionary of the August 2023 edition, or "" when its zip is absent; built
// and reused like the national one.
std::string HistoryDictionaryPrefix();
// The path of the 2023 zip, or "" when it is absent.
std::string HistoryZipPath();
// The project's municipality change list (data/municipality-changes.csv), or "" when it is absent.
std::string ChangeListPath();

// The path of Japan Post's office file beside the national zip, or "" when it is absent.
std::string NationalOfficesZipPath();
// The national dictionary built from both files (PREFIX.idx, PREFIX.dat), or "" when either zip is
// absent; built and reused like the national one.
std::string NationalOfficeDictionaryPrefix();
