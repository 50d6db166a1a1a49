// The HTTP interface of `tavesk serve`, apart from any socket: one request (method, target, body)
// in, one answer (status, type, body, headers) out. Each worker thread of the server owns one
// CServeApi over its own control, so the control runs one call at a time as it must.
//
// Every parameter is percent-decoded and checked to be UTF-8 of at most kMaxServeParameterBytes
// before it reaches the control; every answer but the page and the barcode picture is JSON in
// UTF-8, errors included ({"error":{"code":"...","message":"..."}}, io/OutputText.h). A resolution
// is the object every output writes (host/Resolution.h), after the address it was given.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/ControlHost.h"
#include "io/EncodedText.h"

constexpr std::size_t kMaxServeParameterBytes = 1024;  // one decoded query parameter
constexpr std::size_t kMaxServeBodyBytes = 1 << 20;    // the body of POST /v1/resolve
constexpr std::size_t kMaxResolveItems = 1000;         // addresses in one POST /v1/resolve

struct ServeRequest {
    std::string_view method;  // "GET", "HEAD", "POST", ...
    std::string_view target;  // the request target as sent: path and query, still encoded
    std::string_view body;
    std::string_view origin;  // the Origin header, "" when none was sent
};

struct ServeAnswer {
    int nStatus = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};

struct ServeOptions {
    // The origins whose pages may call the service (an exact match of the Origin header), or "*"
    // alone for any; none answers no cross-origin request.
    std::vector<std::string> corsOrigins;
};

// Which files the server answers from and since when, for /v1/info: the path it was given, the
// index file that path led to when it was loaded, and the time (UTC, ISO 8601).
struct ServeDictionaryInfo {
    std::string path;
    std::string file;
    std::string loadedAt;
};

class CServeApi {
public:
    // host: a control with its dictionary open, used by this object alone.
    CServeApi(CControlHost& host, ServeOptions options, ServeDictionaryInfo info = {});

    // Never throws: a failure of the control becomes a 500 answer.
    ServeAnswer Handle(const ServeRequest& request);

private:
    using Query = std::map<std::string, std::string, std::less<>>;
    // What a resource's handler is given: the path after the resource's own (for a prefix), the
    // decoded query and the body.
    struct Call {
        std::string_view rest;
        const Query& query;
        std::string_view body;
    };
    using Handler = ServeAnswer (CServeApi::*)(const Call& call);
    // A resource: its path (or path prefix), and its handlers for GET (and HEAD) and for POST (null
    // when it takes no POST). The one table of them serves the routing, the 404 and the 405 with
    // its Allow header.
    struct Resource {
        std::string_view path;
        bool bPrefix;
        Handler get;
        Handler post;
    };
    static const Resource kResources[];
    static const Resource kPageResource;  // the files of the form page

    ServeAnswer Route(const ServeRequest& request, std::string_view path, const Query& query);
    static const Resource* FindResource(std::string_view path, std::string_view& rest);
    ServeAnswer GetHealth(const Call& call);
    ServeAnswer GetAddressOfCode(const Call& call);
    ServeAnswer GetChoice(const Call& call);
    ServeAnswer GetResolve(const Call& call);
    ServeAnswer PostResolve(const Call& call);
    ServeAnswer GetBarcodeSvg(const Call& call);
    ServeAnswer GetPageFile(const Call& call);
    // The dictionary served, when it was loaded, and the sources and editions it records.
    ServeAnswer GetInfo(const Call& call);
    void AddCorsHeaders(const ServeRequest& request, ServeAnswer& answer) const;

    CControlHost& m_host;
    ServeOptions m_options;
    ServeDictionaryInfo m_info;
};

// The pieces of a request target, decoded: false when an escape is malformed, a name repeats or a
// part is not UTF-8. Exposed for the tests.
bool SplitServeTarget(std::string_view target, std::string& path,
                      std::map<std::string, std::string, std::less<>>& query);
