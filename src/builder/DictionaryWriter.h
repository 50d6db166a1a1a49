// Writing a dictionary from the sources read: the runs of town records to PREFIX.dat with the
// offices, readings and editions after them, the index and its sections to PREFIX.idx. Both files
// are written under temporary names and renamed into place only when both are complete.
#pragma once

#include <vector>

#include "builder/BuildRows.h"
#include "builder/BuildSources.h"
#include "builder/DictionaryBuilder.h"

// Raises CBuildError or CFileException when the files cannot be written or a target is in use;
// the targets are then as they were.
void WriteDictionary(const BuildOptions& options, const CSources& sources,
                     const std::vector<CChangeRow>& changes, BuildReport& report);
