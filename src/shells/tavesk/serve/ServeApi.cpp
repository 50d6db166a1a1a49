/*
 * Answers one HTTP request without touching a socket. Handle splits and checks the target, Route
 * finds the resource in a table, and its handler asks the control and builds the answer.
 * Parameters go to the control in code page 932 and its text comes back as UTF-8. A handler that
 * must refuse throws through Fail from whatever depth it has reached, and Handle turns that into
 * the error answer. The cross-origin headers are added after this, so errors carry them as well.
 */
#include "serve/ServeApi.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

#include "host/Resolution.h"
#include "io/AddressJson.h"
#include "io/EncodedText.h"
#include "io/HostText.h"
#include "io/OutputText.h"
#include "lookup/TypedPostCode.h"
#include "render/BarcodeRender.h"
#include "serve/ServeResources.h"

namespace {

using Json = nlohmann::ordered_json;
using Query = std::map<std::string, std::string, std::less<>>;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kJsonLinesType = "application/x-ndjson; charset=utf-8";
constexpr int kDefaultBarcodeScale = 3;  // pixels to the module: 423 x 42
constexpr std::string_view kErrorPrefix = "ERROR:";

// The page may load only what this server sends.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src "
    "'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";

// Invalid UTF-8 is replaced instead of throwing. ErrorAnswer also runs inside a catch clause of
// Handle, and an exception thrown there would leave Handle.
std::string DumpJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ServeAnswer JsonAnswer(int status, const Json& value) {
    ServeAnswer answer;
    answer.nStatus = status;
    answer.contentType = kJsonType;
    answer.body = DumpJson(value);
    return answer;
}

ServeAnswer ErrorAnswer(int status, std::string_view code, std::string_view message) {
    return JsonAnswer(status, ErrorJson(code, message));
}

// Control text (code page 932) for JSON.
std::string Utf8(std::string_view cp932) { return FromControlText(cp932, TextEncoding::utf8); }
// A checked UTF-8 parameter for the control.
std::string Cp932(std::string_view utf8) { return ToControlText(utf8, TextEncoding::utf8); }

// A value of the query, or null when it is absent.
const std::string* Parameter(const Query& query, std::string_view name) {
    const auto it = query.find(name);
    return it == query.end() ? nullptr : &it->second;
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    // An empty text is a list of no items, where the loop would give one empty item.
    if (list.empty()) return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is npos less start, still at least what remains, so
        // substr takes the rest.
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// The code as the client gave it, checked: 7 ASCII digits with at most one "-" among them.
bool IsPostCodeParameter(std::string_view code) {
    int digits = 0;
    int hyphens = 0;
    for (const char c : code) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '-') {
            ++hyphens;
        } else {
            return false;
        }
    }
    return digits == 7 && hyphens <= 1;
}

// "NNN-NNNN" from a checked code parameter.
std::string DisplayPostCode(std::string_view code) {
    std::string digits;
    for (const char c : code) {
        if (c != '-') digits += c;
    }
    // Needs the seven digits IsPostCodeParameter has counted. The hyphen is dropped and set anew,
    // so 1000005 and 100-0005 both give 100-0005.
    return digits.substr(0, 3) + "-" + digits.substr(3);
}

// The address as given, then the resolution as every output writes it. The service's former names
// follow as aliases for one version: "code" (szPostCode), "barcode" (szBarcode) and "found"
// (whether szPostCode is set).
Json ResolvedJson(const std::string& address, const ResolvedAddress& resolved) {
    Json object{{"address", address}};
    object.update(ResolutionJson(resolved));
    object["code"] = object["szPostCode"];
    object["barcode"] = object["szBarcode"];
    object["found"] = resolved.Found();
    return object;
}

// Thrown inside the handler for an answer other than 200; caught by Handle.
struct CServeFailure {
    ServeAnswer answer;
};

// As it never returns, the code after a failed check can rely on the check: GetResolve uses its
// address pointer directly after the test for null.
[[noreturn]] void Fail(int status, std::string_view code, std::string_view message) {
    throw CServeFailure{ErrorAnswer(status, code, message)};
}

// The address of one item of a POST body: a JSON string, or an object with an "address" string.
std::string BodyItemAddress(const Json& item, const std::string& where) {
    if (item.is_string()) return item.get<std::string>();
    if (item.is_object()) {
        const auto it = item.find("address");
        // Other members of the object are ignored.
        if (it != item.end() && it->is_string()) return it->get<std::string>();
    }
    Fail(400, "bad-item", where + ": an address is a JSON string or {\"address\": \"...\"}");
}

void CheckAddressLength(const std::string& address, const std::string& where) {
    // Counts the bytes of the decoded string, not of its JSON spelling with escapes. Addresses in
    // a body do not pass the check Handle makes on query values, so they get the same limit here.
    if (address.size() > kMaxServeParameterBytes) {
        Fail(400, "too-long",
             where + ": longer than " + std::to_string(kMaxServeParameterBytes) + " bytes");
    }
}

}  // namespace

bool SplitServeTarget(std::string_view target, std::string& path, Query& query) {
    query.clear();
    const std::size_t mark = target.find('?');
    // Without a "?" the mark is npos and the whole target is the path.
    if (!PercentDecode(target.substr(0, mark), false, path) || !IsWellFormedUtf8(path)) {
        return false;
    }
    if (mark == std::string_view::npos) return true;
    std::string_view rest = target.substr(mark + 1);
    std::string name;
    std::string value;
    while (!rest.empty()) {
        // The query is cut at "&" and "=" before it is decoded, so an encoded separator stays in
        // its value: "q=a%26b&x" gives q the value "a&b" and x an empty one.
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        // Passes over the gap in "a=1&&b=2".
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        if (!PercentDecode(pair.substr(0, equals), true, name) ||
            !PercentDecode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true,
                           value) ||
            !IsWellFormedUtf8(name) || !IsWellFormedUtf8(value)) {
            return false;
        }
        if (!query.emplace(name, value).second) return false;  // a repeated name is ambiguous
    }
    return true;
}

// The host is kept by reference and has to outlive this object.
CServeApi::CServeApi(CControlHost& host, ServeOptions options, ServeDictionaryInfo info)
    : m_host(host), m_options(std::move(options)), m_info(std::move(info)) {}

ServeAnswer CServeApi::Handle(const ServeRequest& request) {
    ServeAnswer answer;
    try {
        std::string path;
        Query query;
        if (!SplitServeTarget(request.target, path, query)) {
            Fail(400, "bad-target",
                 "the request target holds a malformed escape, invalid UTF-8 or a repeated "
                 "parameter");
        }
        // Checked here for every resource at once, so the handlers take their query values as
        // already bounded.
        for (const auto& [name, value] : query) {
            if (value.size() > kMaxServeParameterBytes) {
                Fail(400, "too-long",
                     "parameter " + name + " is longer than " +
                         std::to_string(kMaxServeParameterBytes) + " bytes");
            }
        }
        answer = Route(request, path, query);
    } catch (CServeFailure& failure) {
        answer = std::move(failure.answer);
    } catch (const std::exception& e) {
        // Whatever else fails below Route, in the control or in a library, becomes a 500 with the
        // exception's own text.
        answer = ErrorAnswer(500, "exception", e.what());
    }
    AddCorsHeaders(request, answer);
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return answer;
}

// Searched from the top, and the first match is taken. A prefix entry leaves the remainder to its
// handler: /v1/address/1000005 matches the third entry with "1000005" as the rest. The other
// entries must match the whole path.
const CServeApi::Resource CServeApi::kResources[] = {
    {"/healthz", false, &CServeApi::GetHealth, nullptr},
    {"/v1/info", false, &CServeApi::GetInfo, nullptr},
    {"/v1/address/", true, &CServeApi::GetAddressOfCode, nullptr},
    {"/v1/choice", false, &CServeApi::GetChoice, nullptr},
    {"/v1/resolve", false, &CServeApi::GetResolve, &CServeApi::PostResolve},
    {"/v1/barcode.svg", false, &CServeApi::GetBarcodeSvg, nullptr},
};

const CServeApi::Resource CServeApi::kPageResource = {"", false, &CServeApi::GetPageFile, nullptr};

const CServeApi::Resource* CServeApi::FindResource(std::string_view path, std::string_view& rest) {
    for (const Resource& resource : kResources) {
        if (resource.bPrefix ? path.starts_with(resource.path) : path == resource.path) {
            rest = path.substr(resource.path.size());
            return &resource;
        }
    }
    // The page resource has no path of its own, so its handler gets the full path as the rest and
    // looks the file up by it.
    rest = path;
    return FindServeResource(path) ? &kPageResource : nullptr;
}

ServeAnswer CServeApi::Route(const ServeRequest& request, std::string_view path,
                             const Query& query) {
    // Answered before the resource is looked up, so an unknown path gets 204 too. Handle then adds
    // the cross-origin headers a preflight asks for.
    if (request.method == "OPTIONS") {
        ServeAnswer answer;
        answer.nStatus = 204;
        answer.headers.emplace_back("Allow", "GET, HEAD, POST, OPTIONS");
        return answer;
    }
    std::string_view rest;
    const Resource* resource = FindResource(path, rest);
    if (!resource) Fail(404, "not-found", "no such resource");
    // Holds views and a reference into the request and Handle's local variables, so a handler must
    // not keep it beyond its own run.
    const Call call{rest, query, request.body};
    if (request.method == "POST" && resource->post) return (this->*resource->post)(call);
    // A POST comes this far only when the resource takes none: POST /v1/info gets 405 with "GET,
    // HEAD", while DELETE /v1/resolve gets 405 with "GET, HEAD, POST".
    if (request.method != "GET" && request.method != "HEAD") {
        ServeAnswer answer = ErrorAnswer(405, "method-not-allowed", "this resource takes GET");
        answer.headers.emplace_back("Allow", resource->post ? "GET, HEAD, POST" : "GET, HEAD");
        return answer;
    }
    // HEAD runs the GET handler too, and the answer still holds the body at this point.
    return (this->*resource->get)(call);
}

ServeAnswer CServeApi::GetHealth(const Call&) { return JsonAnswer(200, Json{{"status", "ok"}}); }

ServeAnswer CServeApi::GetPageFile(const Call& call) {
    // Not tested for null: Route picks this handler only after FindResource has found a file under
    // the same path.
    const ServeResource* file = FindServeResource(call.rest);
    ServeAnswer answer;
    answer.contentType = file->contentType;
    answer.body = file->body;
    if (file->contentType.starts_with("text/html")) {
        answer.headers.emplace_back("Content-Security-Policy", kPagePolicy);
    }
    return answer;
}

ServeAnswer CServeApi::GetInfo(const Call&) {
    Json editions = Json::array();
    for (const CSourceEdition& source : m_host.Editions()) {
        editions.push_back(
            Json{{"file", source.m_kind == CSourceEdition::areas ? "KEN_ALL" : "JIGYOSYO"},
                 {"date", source.m_strDate},
                 {"name", source.m_strName},
                 {"records", source.m_dwRecords}});
    }
    // The edition: the area file's date ("" when the dictionary records none).
    std::string edition;
    for (const CSourceEdition& source : m_host.Editions()) {
        // Should several area sources be recorded, the last one gives the date.
        if (source.m_kind == CSourceEdition::areas) edition = source.m_strDate;
    }
    return JsonAnswer(200, Json{{"dictionary", m_info.path},
                                {"file", m_info.file},
                                {"loaded", m_info.loadedAt},
                                {"edition", std::move(edition)},
                                {"editions", std::move(editions)}});
}

ServeAnswer CServeApi::GetAddressOfCode(const Call& call) {
    // Codes as people type them (「〒１００－０００５」) are the control's to read; the check
    // keeps anything else out.
    const std::string_view typed = call.rest;
    // The path is not covered by the length check on query values, so its length is bounded here
    // before any conversion. Longer input becomes an empty code, which the check below refuses. A
    // code in full-width characters fits easily, at three bytes each: 〒１００－０００５ takes 27.
    const std::string code =
        typed.size() > 64 ? std::string() : NormalizeTypedPostCode(Cp932(typed));
    if (code.size() > 16 || !IsPostCodeParameter(code)) {
        Fail(400, "bad-code", "a postal code is 7 digits, with or without a - after the third");
    }
    // The control can fail in two ways: a status other than ok means the call itself failed and
    // gives 500, while a text starting with "ERROR:" comes from a call that worked and gives 404,
    // with the remainder as the message.
    const InvokeResult result = m_host.Call("GetAddress", code);
    if (result.status != InvokeStatus::ok)
        Fail(500, "exception", Utf8(DescribeInvokeFailure(result)));
    const std::string address = Utf8(result.value.str);
    if (address.starts_with(kErrorPrefix)) {
        Fail(404, "not-found", std::string_view(address).substr(kErrorPrefix.size()));
    }
    // GetAddress gives a single text; the separate fields of the addresses under the code come
    // from this second lookup.
    const std::vector<CAddressParts> all = m_host.FindAddressParts(code);
    ServeAnswer answer;
    answer.contentType = kJsonType;
    answer.body = AddressJson(DisplayPostCode(code), address, all, AddressJsonShape::full);
    return answer;
}

ServeAnswer CServeApi::GetChoice(const Call& call) {
    const Query& query = call.query;
    const std::string* q = Parameter(query, "q");
    // A missing q is passed on as an empty text and not refused.
    const InvokeResult result = m_host.Call("AddressChoice", Cp932(q ? *q : ""));
    if (result.status != InvokeStatus::ok)
        Fail(500, "exception", Utf8(DescribeInvokeFailure(result)));
    Json list = Json::array();
    // The list is split while still in code page 932. That is sound because the comma's byte is
    // never the second byte of a character there.
    for (const std::string& item : SplitList(result.value.str)) list.push_back(Utf8(item));
    return JsonAnswer(200, list);
}

ServeAnswer CServeApi::GetResolve(const Call& call) {
    const Query& query = call.query;
    const std::string* address = Parameter(query, "address");
    // Only an absent parameter is refused; "?address=" goes to the control as an empty text.
    if (!address) Fail(400, "missing-parameter", "give ?address=TEXT");
    ResolvedAddress resolved;
    const InvokeResult result = ResolveThroughControl(m_host, Cp932(*address), resolved);
    if (result.status != InvokeStatus::ok)
        Fail(500, "exception", Utf8(DescribeInvokeFailure(result)));
    return JsonAnswer(200, ResolvedJson(*address, resolved));
}

ServeAnswer CServeApi::PostResolve(const Call& call) {
    const std::string_view body = call.body;
    // The size comes first, so that the scans below run over a bounded body.
    if (body.size() > kMaxServeBodyBytes) Fail(413, "too-large", "the body is over 1 MiB");
    if (!IsWellFormedUtf8(body)) Fail(400, "bad-utf8", "the body is not UTF-8");
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    // The first byte that is not blank decides the form, for the body and the answer alike: "["
    // means one JSON array, anything else one JSON value a line. An empty body counts as lines and
    // gives 200 with an empty body.
    const bool array = first != std::string_view::npos && body[first] == '[';
    std::vector<std::string> addresses;
    const auto take = [&](const Json& item, const std::string& where) {
        // Tested before the item is added, so the 1000th address is taken and the 1001st refused.
        if (addresses.size() == kMaxResolveItems) {
            Fail(413, "too-many",
                 "at most " + std::to_string(kMaxResolveItems) + " addresses a request");
        }
        addresses.push_back(BodyItemAddress(item, where));
        CheckAddressLength(addresses.back(), where);
    };
    if (array) {
        // With exceptions turned off, bad JSON gives a discarded value, answered with 400 here; a
        // thrown parse error would reach Handle and become a 500.
        const Json items = Json::parse(body, nullptr, false);
        if (items.is_discarded() || !items.is_array())
            Fail(400, "bad-json", "the body is no JSON array");
        for (std::size_t k = 0; k < items.size(); ++k)
            take(items[k], "item " + std::to_string(k + 1));
    } else {
        std::size_t number = 0;
        for (std::size_t start = 0; start < body.size();) {
            // A last line without a newline ends at the end of the body; start then lies past the
            // end and the loop stops.
            const std::size_t end = std::min(body.find('\n', start), body.size());
            const std::string_view line = body.substr(start, end - start);
            start = end + 1;
            // Blank lines are counted as well, so the number in an error message is the line's
            // place in the body as sent.
            ++number;
            if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
            const Json item = Json::parse(line, nullptr, false);
            const std::string where = "line " + std::to_string(number);
            if (item.is_discarded()) Fail(400, "bad-json", where + ": not JSON");
            take(item, where);
        }
    }
    std::string out;
    Json results = Json::array();
    // Resolving starts only when the whole body has been read and checked, so a bad last item
    // costs the control no work. The results keep the order of the input, and one failed call
    // fails the entire request.
    for (const std::string& address : addresses) {
        ResolvedAddress resolved;
        const InvokeResult result = ResolveThroughControl(m_host, Cp932(address), resolved);
        if (result.status != InvokeStatus::ok) {
            Fail(500, "exception", Utf8(DescribeInvokeFailure(result)));
        }
        Json one = ResolvedJson(address, resolved);
        if (array) {
            results.push_back(std::move(one));
        } else {
            out += DumpJson(one);
            out += '\n';
        }
    }
    if (array) return JsonAnswer(200, results);
    ServeAnswer answer;
    answer.contentType = kJsonLinesType;
    answer.body = std::move(out);
    return answer;
}

ServeAnswer CServeApi::GetBarcodeSvg(const Call& call) {
    const Query& query = call.query;
    int scale = kDefaultBarcodeScale;
    if (const std::string* text = Parameter(query, "scale")) {
        if (text->empty() || text->size() > 2 ||
            text->find_first_not_of("0123456789") != std::string::npos) {
            Fail(400, "bad-scale", "scale is a number of pixels to the module, 1 to 40");
        }
        // At most two digits are left, so the conversion cannot overflow. It may still yield a
        // number from 0 to 99 outside the stated range; when RenderBarcode turns the scale down,
        // its error is answered as bad-scale below.
        scale = std::stoi(*text);
    }
    std::string barcode;
    const std::string* address = Parameter(query, "address");
    const std::string* code = Parameter(query, "code");
    // The address takes precedence: when it is given, code and rest are not looked at.
    if (address) {
        ResolvedAddress resolved;
        const InvokeResult result = ResolveThroughControl(m_host, Cp932(*address), resolved);
        if (result.status != InvokeStatus::ok) {
            Fail(500, "exception", Utf8(DescribeInvokeFailure(result)));
        }
        barcode = resolved.szBarcode;
    } else if (code) {
        if (!IsPostCodeParameter(*code)) {
            Fail(400, "bad-code", "a postal code is 7 digits, with or without a - after the third");
        }
        const std::string* rest = Parameter(query, "rest");
        // A missing rest counts as empty, so the barcode is then built from the code alone.
        barcode = m_host.BuildBarcode(DisplayPostCode(*code), Cp932(rest ? *rest : ""));
    } else {
        Fail(400, "missing-parameter", "give ?address=TEXT or ?code=NNNNNNN&rest=TEXT");
    }
    if (barcode.empty()) Fail(404, "no-barcode", "the address has no customer barcode");
    ServeAnswer answer;
    std::string error;
    // Draws straight into the answer's body. On failure the exception discards that answer, so no
    // part of a picture is sent.
    if (!RenderBarcode(barcode, BarcodeImageFormat::svg, scale, answer.body, error)) {
        Fail(400, "bad-scale", error);
    }
    answer.contentType = "image/svg+xml";
    return answer;
}

void CServeApi::AddCorsHeaders(const ServeRequest& request, ServeAnswer& answer) const {
    const std::vector<std::string>& allowed = m_options.corsOrigins;
    // "*" stands for any origin only when it is the sole entry. In a longer list it is compared
    // like the others and matches only an Origin header of "*".
    const bool any = allowed.size() == 1 && allowed.front() == "*";
    // Every answer varies with the origin when only some are let in, so that a cache keeps them
    // apart; the answer to any origin does not.
    if (!allowed.empty() && !any) answer.headers.emplace_back("Vary", "Origin");
    if (allowed.empty() || request.origin.empty()) return;
    // An origin not listed still gets its answer, just without the header that lets a browser show
    // it to the page. With A and B listed, a request from C carries Vary and nothing more.
    if (!any && std::find(allowed.begin(), allowed.end(), request.origin) == allowed.end()) return;
    // The header can name only one origin, so the request's own is repeated and not the list.
    answer.headers.emplace_back("Access-Control-Allow-Origin",
                                any ? std::string("*") : std::string(request.origin));
    // Needed only by the preflight, whose result a browser may then reuse for 600 seconds.
    if (request.method == "OPTIONS") {
        answer.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, POST");
        answer.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
        answer.headers.emplace_back("Access-Control-Max-Age", "600");
    }
}
