// Shared pieces of the fuzz targets: a per-process scratch folder and a silent host.
#pragma once

#include <string>

#include "platform/HostUi.h"

// A folder of this process's own for the files a target writes.
const std::string& FuzzScratchDir();
void WriteFile(const std::string& path, const unsigned char* data, std::size_t size);

// Cancels every dialog and swallows every message.
class CSilentHostUi : public IHostUi {
public:
    bool ShowFileOpenDialog(const CFileDialogRequest&, std::string&) override { return false; }
    void ShowErrorMessage(const std::string&) override {}
};
