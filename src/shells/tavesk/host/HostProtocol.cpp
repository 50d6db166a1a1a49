/*
 * Carries out JSON requests, one a line, on a control and writes one JSON answer for each. Answer
 * parses the line, and CRequest picks the verb, converts the arguments and calls m_host. What goes
 * wrong in a request is thrown up to Answer, which makes it the "error" of the answer. Texts are
 * UTF-8 in the JSON and code page 932 at the control, so strings are converted in both directions.
 * While the control runs, m_ui records what it shows, and Answer empties that record after each
 * request it ran, so that nothing slips into the next answer.
 */
#include "host/HostProtocol.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "io/OutputText.h"
#include "platform/Codepage.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A request that cannot be carried out: the error answer's code and message.
struct CRequestError : std::runtime_error {
    CRequestError(std::string c, const std::string& message)
        : std::runtime_error(message), code(std::move(c)) {}
    std::string code;
};

// The DISPID of the member that a request names by name or by number.
int MemberDispId(const json& member) {
    if (member.is_string()) {
        const std::string name = member.get<std::string>();
        const DispEntry* entry = FindDispEntry(std::string_view(name), DispScope::hostOnly);
        if (!entry) throw CRequestError("unknown-member", "no member named " + name);
        return entry->nDispId;
    }
    if (member.is_number_integer()) {
        const auto id = member.get<long long>();
        // The range is tested before the cast, since narrowing could turn a foreign number into a
        // valid DISPID: 4294967297 would become 1 in a 32-bit int.
        const DispEntry* entry =
            id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max()
                ? FindDispEntry(static_cast<int>(id), DispScope::hostOnly)
                : nullptr;
        if (!entry) throw CRequestError("unknown-member", "no member with DISPID " + member.dump());
        return entry->nDispId;
    }
    // A number written as 3.0 ends here too, because the parser takes it for a floating-point
    // number.
    throw CRequestError("bad-request",
                        "a member is named by a string or a DISPID number, not " + member.dump());
}

// A number is refused, not turned into text: a postal code has to come as "1000005", not as
// 1000005.
std::string StringArgument(const json& value, const std::string& what) {
    if (!value.is_string()) {
        throw CRequestError("bad-arg-type", what + " is not a string: " + value.dump());
    }
    return Utf8ToCp932(value.get<std::string>());
}

ordered_json ValueOf(const InvokeResult& result, InvokeKind kind) {
    if (kind == InvokeKind::propertyPut) return nullptr;
    if (result.value.type == DispType::boolean) return result.value.b;
    return Cp932ToUtf8(result.value.str);
}

ordered_json DialogJson(const CFileDialogRequest& dialog) {
    ordered_json object;
    object["defext"] = Cp932ToUtf8(dialog.m_strDefExt);
    object["filter"] = Cp932ToUtf8(dialog.m_strFilter);
    object["flags"] = dialog.m_dwFlags;
    return object;
}

// "column 5: syntax error …" out of the parser's "[json.exception…] parse error at line 1, column
// 5: syntax error …": the request is one line, so its own line number is the one that counts.
std::string ParseErrorPlace(const std::string& what) {
    const std::size_t column = what.find("column ");
    // A number too large for a double is reported without a column, so then the whole message
    // stays, less the library's tag.
    return column == std::string::npos ? WithoutLibraryTag(what) : what.substr(column);
}

}  // namespace

// An empty line counts as blank, and so does the lone \r that a CRLF line end leaves.
bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// One parsed request and what carrying it out takes.
class CHostSession::CRequest {
public:
    CRequest(CHostSession& session, const json& request) : m_session(session), m_request(request) {}

    ordered_json Run() {
        const char* verbs[] = {"get", "put", "call", "host"};
        int given = 0;
        // Counting the verbs, instead of taking the first one found, refuses a request with both
        // get and put as well as one with none.
        for (const char* verb : verbs) given += m_request.contains(verb) ? 1 : 0;
        if (given != 1) {
            throw CRequestError("bad-request",
                                "a request holds exactly one of get, put, call, host");
        }
        if (m_request.contains("get"))
            return RunInvoke(m_request["get"], InvokeKind::propertyGet, {});
        if (m_request.contains("put")) {
            // Reading a missing key of a const json is undefined, so contains has to come before
            // each access.
            if (!m_request.contains("value"))
                throw CRequestError("bad-arg-count", "put needs a value");
            return RunInvoke(m_request["put"], InvokeKind::propertyPut,
                             {StringArgument(m_request["value"], "the value")});
        }
        if (m_request.contains("call"))
            return RunInvoke(m_request["call"], InvokeKind::method, Args());
        // Exactly one verb is present and the other three are ruled out, so this needs no test.
        return RunHostRequest(m_request["host"]);
    }

private:
    // Missing args mean an empty list; whether the member accepts that is left to Invoke. One
    // argument that is not a string ends the request before the control is called.
    std::vector<std::string> Args() const {
        std::vector<std::string> args;
        if (!m_request.contains("args")) return args;
        const json& list = m_request["args"];
        if (!list.is_array()) throw CRequestError("bad-request", "args is a JSON array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            args.push_back(StringArgument(list[i], "argument " + std::to_string(i + 1)));
        }
        return args;
    }

    ordered_json RunInvoke(const json& member, InvokeKind kind,
                           const std::vector<std::string>& args) {
        const int id = MemberDispId(member);
        const InvokeResult result = m_session.m_host.Invoke(id, kind, args);
        if (result.status != InvokeStatus::ok) {
            // The lookup cannot answer null, as MemberDispId has just found this id in the table.
            // The error thus shows the table's spelling of the name, even for a request by number.
            const std::string name = FindDispEntry(id, DispScope::hostOnly)->pszName;
            std::string why = DescribeInvokeFailure(result);
            // Only a member's own error text is code page 932; the fixed phrases are plain ASCII.
            if (result.status == InvokeStatus::exception) why = Cp932ToUtf8(why);
            throw CRequestError(InvokeFailureCode(result.status), name + ": " + why);
        }
        return ValueOf(result, kind);
    }

    ordered_json RunHostRequest(const json& what) {
        // A verb that is no string is dumped, so that {"host":5} fails below as "unknown host
        // request 5".
        const std::string verb = what.is_string() ? what.get<std::string>() : what.dump();
        if (verb == "modified") return m_session.m_host.IsModified();
        if (verb == "clear-modified") {
            m_session.m_host.ClearModified();
            return nullptr;
        }
        if (verb == "new") {
            // Only the control is replaced: m_ui stays, and dialog answers still queued there
            // serve the new control.
            m_session.m_host.Renew();
            return nullptr;
        }
        if (verb == "dialog-answers") {
            // The whole list is converted before anything is queued, so a bad entry leaves the
            // queue unchanged.
            m_session.m_ui.QueueAnswers(DialogAnswers());
            return nullptr;
        }
        throw CRequestError("bad-request", "unknown host request " + verb);
    }

    std::vector<std::optional<std::string>> DialogAnswers() const {
        // A missing value becomes a JSON null, which fails the array test like any other wrong
        // type.
        const json list = m_request.contains("value") ? m_request["value"] : json();
        if (!list.is_array()) {
            throw CRequestError("bad-arg-type", "dialog-answers wants a list of paths and nulls");
        }
        std::vector<std::optional<std::string>> answers;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].is_null()) {
                answers.emplace_back();
            } else {
                answers.emplace_back(StringArgument(list[i], "answer " + std::to_string(i + 1)));
            }
        }
        return answers;
    }

    CHostSession& m_session;
    // Refers to the request held by Answer, so a CRequest must not outlive that call.
    const json& m_request;
};

// m_ui is declared before m_host and so is built first and destroyed last; the control holds a
// pointer to it all that time.
CHostSession::CHostSession(DialogMode mode, TextEncoding encoding)
    : m_encoding(encoding), m_ui(mode, encoding), m_host(m_ui) {}

std::string CHostSession::Answer(const std::string& line, long nLine) {
    // Ordered, so the keys keep the order they are set in: id, value or error, dialogs, messages.
    ordered_json answer = ordered_json::object();
    json request;
    try {
        request = json::parse(HostTextToUtf8(line, m_encoding));
    } catch (const json::exception& e) {  // syntax errors, and numbers too large for a double
        // Without a parsed request there is no id to echo, so the line number tells which request
        // failed.
        answer["error"] = ErrorObject(
            "bad-json", "line " + std::to_string(nLine) + ", " + ParseErrorPlace(e.what()));
        return JsonLine(answer, m_encoding);
    }
    if (!request.is_object()) {
        answer["error"] = ErrorObject(
            "bad-request", "line " + std::to_string(nLine) + ": a request is a JSON object");
        return JsonLine(answer, m_encoding);
    }
    if (request.contains("id")) answer["id"] = request["id"];
    try {
        // The right side of an assignment is evaluated first, so when Run throws no "value" key
        // appears beside "error".
        answer["value"] = CRequest(*this, request).Run();
    } catch (const CRequestError& e) {
        // Has to come before the handler for std::exception, a base of CRequestError, or the code
        // would be lost.
        answer["error"] = ErrorObject(e.code, e.what());
    } catch (const std::exception& e) {
        answer["error"] = ErrorObject("exception", WithoutLibraryTag(e.what()));
    }
    // Done after a failure too: a failed call may have shown the dialog or message that explains
    // it.
    ordered_json dialogs = ordered_json::array();
    for (const CFileDialogRequest& dialog : m_ui.TakeDialogs())
        dialogs.push_back(DialogJson(dialog));
    if (!dialogs.empty()) answer["dialogs"] = std::move(dialogs);
    ordered_json messages = ordered_json::array();
    for (const std::string& message : m_ui.TakeMessages()) messages.push_back(Cp932ToUtf8(message));
    if (!messages.empty()) answer["messages"] = std::move(messages);
    return JsonLine(answer, m_encoding);
}

std::string CHostSession::AnswerOverlong(long nLine) {
    ordered_json answer = ordered_json::object();
    answer["error"] =
        ErrorObject("bad-request", "line " + std::to_string(nLine) + ": longer than 1 MiB");
    return JsonLine(answer, m_encoding);
}

bool CHostSession::OpenDictionary(const std::string& path, InvokeResult& result,
                                  std::string& cancelledDialog, std::string& message) {
    result = m_host.Call("Initialize", ToControlText(path, m_encoding));
    // Taking empties the record; otherwise the first request's answer would list what was shown
    // here.
    const std::vector<CFileDialogRequest> dialogs = m_ui.TakeDialogs();
    cancelledDialog = dialogs.empty() ? std::string() : dialogs.back().m_strDefExt;
    const std::vector<std::string> messages = m_ui.TakeMessages();
    message = messages.empty() ? std::string() : FromControlText(messages.back(), m_encoding);
    // Status ok only means that the call went through; Initialize itself can still answer false.
    return result.status == InvokeStatus::ok && result.value.b;
}
