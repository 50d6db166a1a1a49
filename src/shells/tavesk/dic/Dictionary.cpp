#include "dic/Dictionary.h"

#include "control/HostApi.h"

std::optional<std::string> ChooseDictionary(const std::optional<std::string>& dicOption,
                                            std::string& whyNone) {
    return ChooseDictionary(dicOption, "--dic PATH", whyNone);
}

bool OpenDictionaryAt(CControlHost& host, const CConsoleUi& ui, const std::string& path,
                      TextEncoding encoding) {
    const InvokeResult result = host.Call("Initialize", ToControlText(path, encoding));
    if (result.status == InvokeStatus::ok && result.value.b) return true;
    if (result.status != InvokeStatus::ok) {
        PrintError("cannot open the dictionary " + path + ": " + DescribeInvokeFailure(result));
    } else if (ui.LastCancelledDialog() == ".idx") {
        PrintError("cannot open the dictionary index " + path);
    } else if (ui.LastCancelledDialog() == ".dat") {
        PrintError("cannot open the data file of the dictionary " + path);
    } else {
        PrintError("cannot read the dictionary " + path);
    }
    return false;
}
