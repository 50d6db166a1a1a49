/*
 * Gives a response without a body a JSON error body picked by its status, after an overflowed head
 * has been turned into a 431.
 */
#include "serve/LibraryErrors.h"

#include "io/OutputText.h"

void SetJsonError(httplib::Response& res, const char* code, const char* message) {
    res.set_content(ErrorJson(code, message).dump(), "application/json; charset=utf-8");
}

void AnswerLibraryError(httplib::Response& res, bool headOverflowed) {
    // A body already set is kept, and its status with it, even when headOverflowed is true.
    if (!res.body.empty()) return;
    if (headOverflowed) {
        res.status = 431;
        res.set_header("Connection", "close");
    }
    switch (res.status) {
        case 413:
            SetJsonError(res, "too-large", "the body is over 1 MiB");
            break;
        case 414:
            SetJsonError(res, "uri-too-long", "the request line is over 8 KiB");
            break;
        case 431:
            SetJsonError(res, "headers-too-large", "too many or too long headers");
            break;
        case 404:
            SetJsonError(res, "not-found", "no such resource");
            break;
        // Any other status keeps its number and gets only this general text.
        default:
            SetJsonError(res, "bad-request", "the request is malformed");
            break;
    }
}
