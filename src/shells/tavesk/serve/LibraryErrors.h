// The HTTP library's own refusals (a malformed request, 413, 414, a head over its bound, ...)
// answered with a JSON error body like every other error of the service.
#pragma once

#include <httplib.h>

// Sets the error body for res's status, unless res has a body already. headOverflowed: the
// request's head ran over kMaxRequestHeadBytes, which the library reports as a plain failure and
// which is answered 431 and the connection closed.
void AnswerLibraryError(httplib::Response& res, bool headOverflowed);

// A JSON error body, {"error":{"code":…,"message":…}}, with the status already set.
void SetJsonError(httplib::Response& res, const char* code, const char* message);
