// Fuzzed HTTP requests (method, target, body, Origin) through the request handler of `tavesk
// serve`, against the build's default dictionary: every request gets a status and, but for 204
// and the page and picture, a JSON body; nothing a request says can crash the handler.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "host/ConsoleUi.h"
#include "serve/ServeApi.h"

namespace {

struct Served {
    Served()
        : ui(TextEncoding::utf8),
          host(ui),
          api(host, ServeOptions{.corsOrigins = {"http://shop.test"}}) {
        host.Call("Initialize", TAVESK_BINARY_DIR "/PostCode.idx");
    }
    CConsoleUi ui;
    CControlHost host;
    CServeApi api;
};

// Input: one byte choosing the method and whether an Origin is sent, the target up to the first
// line end, then the body.
constexpr const char* kMethods[] = {"GET", "POST", "HEAD", "OPTIONS", "PUT", "DELETE", "", "GE"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Served* served = new Served();
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = input.find('\n');
    const std::string target = input.substr(0, end);
    const std::string body = end == std::string::npos ? "" : input.substr(end + 1);
    const ServeRequest request{kMethods[data[0] & 7], target, body,
                               data[0] & 8 ? "http://shop.test" : ""};
    const ServeAnswer answer = served->api.Handle(request);
    if (answer.nStatus < 200 || answer.nStatus > 599) __builtin_trap();
    if (answer.contentType.starts_with("application/json") &&
        nlohmann::json::parse(answer.body, nullptr, false).is_discarded())
        __builtin_trap();
    return 0;
}
