// Fuzzed request lines through the `tavesk host` protocol: every line gets one answer line, and
// nothing a request says can crash the host.
#include <cstdint>
#include <string>

#include "host/HostProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CHostSession session(DialogMode::scripted, size % 2 ? TextEncoding::cp932 : TextEncoding::utf8);
    long line = 0;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string request = input.substr(start, end - start);
        ++line;
        if (!IsBlankLine(request)) {
            const std::string answer = session.Answer(request, line);
            if (answer.empty() || answer.find('\n') != std::string::npos) __builtin_trap();
        }
        start = end + 1;
    }
    return 0;
}
