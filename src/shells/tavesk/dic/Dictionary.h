// dic/: which dictionary the program opens, and opening it in a control. The choice and the opening
// take plain values (the --dic path, the host encoding), not the command line, so that batch
// workers, the server's workers and the commands open a dictionary the same way.
#pragma once

#include <optional>
#include <string>

#include "host/ConsoleUi.h"
#include "host/ControlHost.h"
#include "io/HostText.h"

// The dictionary path (host text): dicOption (--dic), else the default one (ChooseDictionary of
// control/HostApi.h). Nullopt with the reason in whyNone when there is none.
std::optional<std::string> ChooseDictionary(const std::optional<std::string>& dicOption,
                                            std::string& whyNone);

// The one line that tells why an Initialize of path (host text) failed: the failure of the call,
// the file of the dialog that was cancelled (".idx" or ".dat") with the system's reason, or the
// control's last message (host text, "" when it showed none).
std::string WhyDictionaryDidNotOpen(const std::string& path, const InvokeResult& result,
                                    const std::string& cancelledDialog, const std::string& message,
                                    TextEncoding encoding);

// Opens the dictionary at path (host text) in host, whose dialogs ui answers; on failure prints one
// line saying why and answers false.
bool OpenDictionaryAt(CControlHost& host, const CConsoleUi& ui, const std::string& path,
                      TextEncoding encoding);
