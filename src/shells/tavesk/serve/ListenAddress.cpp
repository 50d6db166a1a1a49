/*
 * Splits the --listen text at its last colon into a host and a port.
 */
#include "serve/ListenAddress.h"

#include "cli/CommandLine.h"

ListenAddress ParseListen(const std::string& text) {
    ListenAddress address;
    // The last colon, so that [::1]:8080 gives the host [::1], unwrapped to ::1 below, and the
    // port 8080.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) throw CUsageError("--listen wants HOST:PORT, not " + text);
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (!host.empty()) address.host = host;
    address.port = static_cast<int>(ParseNumberOption("listen", text.substr(colon + 1), 0, 65535));
    return address;
}
