// The files of the address form page (web/), compiled into the program: the server answers only
// these exact paths from them and never looks at the file system for a request.
#pragma once

#include <string_view>

struct ServeResource {
    std::string_view path;  // "/", "/form.js", ...
    std::string_view contentType;
    std::string_view body;
};

// The resource at exactly this path, or null.
const ServeResource* FindServeResource(std::string_view path);
