// The autofill script and its data as static files, for a site with no service of its own: the
// script, set to read from its own folder (with the editions in the files' query, so that a new
// export is not taken from caches), and one JSON file per three-digit prefix of the codes
// ("100.json") holding every address of every code of the prefix, with the readings, the offices
// and the dictionary's editions. The records come from the control (CControlHost), as the
// service's answers do.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ControlHost.h"

// The members of an address, in the order a data file lists them for each address; an area's
// list stops after the readings (the last three are an office's alone).
extern const std::vector<const char*> kAutofillFields;

struct AutofillExportReport {
    std::size_t nFiles = 0;  // data files written (the script not counted)
    std::size_t nCodes = 0;
    std::size_t nAddresses = 0;
};

// The data file of one prefix: {"edition":[...],"fields":[...],"codes":{"1000001":[[...]]}}.
std::string AutofillDataFile(
    const std::vector<CSourceEdition>& editions,
    const std::vector<std::pair<std::string, std::vector<CAddressParts>>>& codes);

// Writes autofill.js and the data files into dir (made when missing), replacing a former
// export's; a data file of a prefix the dictionary no longer holds is removed. Throws
// std::filesystem::filesystem_error or std::runtime_error when a file cannot be written, and the
// control's CFileException when the dictionary cannot be read.
AutofillExportReport ExportAutofill(CControlHost& host, const std::filesystem::path& dir);
