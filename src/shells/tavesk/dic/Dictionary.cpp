#include "dic/Dictionary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "control/HostApi.h"
#include "dictionary/DictionaryStore.h"

namespace {

// Why a file of the dictionary did not open: the system's reason, or when it opens, that its bytes
// are not what the control reads.
std::string WhyNotOpened(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return "not a dictionary file, or a damaged one";
}

}  // namespace

std::optional<std::string> ChooseDictionary(const std::optional<std::string>& dicOption,
                                            std::string& whyNone) {
    return ChooseDictionary(dicOption, "--dic PATH", whyNone);
}

std::string WhyDictionaryDidNotOpen(const std::string& path, const InvokeResult& result,
                                    const std::string& cancelledDialog, const std::string& message,
                                    TextEncoding encoding) {
    if (result.status != InvokeStatus::ok) {
        return "cannot open the dictionary " + path + ": " + DescribeInvokeFailure(result);
    }
    const std::string index = IndexPathFor(ToControlText(path, encoding));
    if (cancelledDialog == ".idx") {
        const std::string shown = FromControlText(index, encoding);
        return "cannot open the dictionary index " + shown + ": " + WhyNotOpened(shown);
    }
    if (cancelledDialog == ".dat") {
        const std::string data = FromControlText(DataPathFor(index), encoding);
        return "cannot open the data file " + data + " of the dictionary " + path + ": " +
               WhyNotOpened(data);
    }
    // The control's own message names the files and what is wrong with them.
    return message.empty() ? "cannot read the dictionary " + path : message;
}

bool OpenDictionaryAt(CControlHost& host, const CConsoleUi& ui, const std::string& path,
                      TextEncoding encoding) {
    const InvokeResult result = host.Call("Initialize", ToControlText(path, encoding));
    if (result.status == InvokeStatus::ok && result.value.b) return true;
    const std::string why =
        WhyDictionaryDidNotOpen(path, result, ui.LastCancelledDialog(), ui.LastMessage(), encoding);
    if (why != ui.LastMessage()) PrintError(why);  // else the console has shown it
    return false;
}
