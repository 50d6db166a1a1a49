// What changed between two dictionaries, code by code, so that a user can re-check stored
// addresses after the monthly update: every code that one of them holds and the other not, and
// every code whose addresses differ.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dictionary/DictionaryStore.h"

// Every address of each code of the store's dictionary: the area records in index and file order
// (prefecture + municipality + town, the note in 「（」「）」), then the offices in the file's
// order (prefecture + municipality + town + the rest), each address once. Raises CFileException
// when a run or the office records cannot be read.
std::map<std::string, std::vector<std::string>> CodeAddresses(const CDictionaryStore& store);

struct CCodeChange {
    enum EKind { added, removed, changed };
    EKind m_kind = changed;
    std::string m_strCode;
    std::vector<std::string> m_old;  // empty for an added code
    std::vector<std::string> m_new;  // empty for a removed code
};

// The changes from `before` to `after`, ascending by code.
std::vector<CCodeChange> DiffCodeAddresses(
    const std::map<std::string, std::vector<std::string>>& before,
    const std::map<std::string, std::vector<std::string>>& after);
