// Reading a whole dictionary back with the record classes, for checks on what a builder wrote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dictionary/Records.h"

struct LoadedDictionary {
    std::unique_ptr<CHeader> header;
    std::vector<std::vector<CDetail>> runs;  // one per municipality entry in use, in index order

    // The run of the municipality named `name` (code page 932) in prefecture `prefecture`; throws
    // when there is none.
    const std::vector<CDetail>& Run(const std::string& prefecture, const std::string& name) const;
};

// Reads prefix.idx and each municipality's run from prefix.dat; throws on a damaged file.
LoadedDictionary ReadDictionary(const std::string& prefix);

// The bytes of an index file without its build identity, the last section, and of a data file
// without its trailer (dictionary/BuildIdentity.h): what the files were before both were written.
std::string WithoutIdentitySection(const std::string& idx);
std::string WithoutTrailer(const std::string& dat);
