// The status line and header fields of an answer, written straight into a string the connection
// keeps: an answer costs no allocation of header fields, and its head and body leave in one
// gathered write.
#pragma once

#include <string>

#include "serve/ServeApi.h"

// Appends to out the head HTTP/1.1 sends before answer's body: the status line, Content-Type, the
// answer's headers in their order, "Connection: close" unless keepAlive, Content-Length (the
// body's, for HEAD too) and the blank line. The bytes are those Boost.Beast writes for the same
// message, so clients see no change.
void AppendResponseHead(const ServeAnswer& answer, bool keepAlive, std::string& out);
