/*
 * Looks a status up in a fixed table and builds the JSON error answer from the row found.
 */
#include "serve/ProtocolErrors.h"

#include "io/OutputText.h"

namespace {

struct ProtocolError {
    int nStatus;
    const char* code;
    const char* message;
};

constexpr ProtocolError kProtocolErrors[] = {
    {400, "bad-request", "the request is malformed"},
    {413, "too-large", "the body is over 1 MiB"},
    {414, "uri-too-long", "the request line is over 8 KiB"},
    {431, "headers-too-large", "too many or too long headers"},
    {500, "exception", "the request failed"},
    {503, "unavailable", "this worker has no dictionary"},
};

}  // namespace

ServeAnswer ProtocolErrorAnswer(int status) {
    // The first row is the fallback, so the 400 row has to stay first: status 418 matches no row
    // and is answered with nStatus 400.
    const ProtocolError* error = &kProtocolErrors[0];
    for (const ProtocolError& e : kProtocolErrors) {
        if (e.nStatus == status) error = &e;
    }
    ServeAnswer answer;
    answer.nStatus = error->nStatus;
    answer.contentType = "application/json; charset=utf-8";
    answer.body = ErrorJson(error->code, error->message).dump();
    return answer;
}
