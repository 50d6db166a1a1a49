/*
 * Drives one connection as a chain of asynchronous steps: wait, read head, read body, answer, and
 * back to the wait while the connection is kept alive. Each pending operation's handler holds a
 * shared_ptr to the session, so the session lives as long as something is outstanding and is
 * destroyed after the last handler lets go. Nothing is locked: the steps, the drain and the
 * deadline sweep all run on the loop's one thread. Since a sweep can close the socket while a
 * handler is already queued, the handlers check m_bClosed even when they get no error.
 */
#include "serve/ServeSession.h"

#include <array>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <string>
#include <string_view>

#include "serve/ProtocolErrors.h"
#include "serve/ServeResponse.h"

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

bool IsHead(const http::request<http::string_body>& request) {
    return request.method() == http::verb::head;
}

}  // namespace

// The set holds plain pointers, which the destructor removes before they dangle. Start must follow
// at once: until Arm runs, m_deadline is the clock's epoch and a sweep would close the session.
CServeSession::CServeSession(tcp::socket socket, ServeLoopState& state)
    : m_socket(std::move(socket)), m_state(state) {
    m_state.sessions.insert(this);
}

CServeSession::~CServeSession() {
    m_state.sessions.erase(this);
    --*m_state.pConnections;
}

void CServeSession::Start() {
    ErrorCode ec;
    m_socket.set_option(tcp::no_delay(true), ec);
    WaitForRequest();
}

// In any other phase the session closes by itself later, because Write drops keepAlive during a
// drain and WaitForRequest checks again.
void CServeSession::Drain() {
    if (m_phase == Phase::idle) Close();
}

void CServeSession::WaitForRequest() {
    m_phase = Phase::idle;
    // A parser serves a single message, so each request gets a new one, while m_buffer stays
    // because it may hold the start of the next request.
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(kMaxRequestHeadBytes));
    m_parser->body_limit(kMaxServeBodyBytes);
    if (m_state.bDraining) return Close();
    // Waiting on the socket here could stall until the idle deadline, as the bytes are no longer
    // in the socket.
    if (m_buffer.size() > 0) return ReadHead();  // pipelined: the next request has come already
    Arm(m_state.pLimits->idle);
    // Waits for readability without reading, so the idle limit covers the silence and the head
    // limit starts only when bytes arrive.
    m_socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const ErrorCode& ec) {
        if (ec || self->m_bClosed) return self->Close();
        self->ReadHead();
    });
}

void CServeSession::ReadHead() {
    m_phase = Phase::head;
    Arm(m_state.pLimits->head);
    http::async_read_header(
        m_socket, m_buffer, *m_parser,
        [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->OnHead(ec); });
}

void CServeSession::OnHead(const ErrorCode& ec) {
    if (m_bClosed) return;
    if (ec) {
        const int status = ReadErrorStatus(ec);
        return status ? Write(ProtocolErrorAnswer(status), false) : Close();
    }
    // Checked before the body is read, so a refused request costs no body transfer. The connection
    // closes after the refusal, as an unread body could otherwise be taken for the next request.
    if (const int status = HeadRefusal()) return Write(ProtocolErrorAnswer(status), false);
    if (m_parser->is_done()) return AnswerRequest();
    const auto expect = m_parser->get()[http::field::expect];
    if (!boost::beast::iequals(expect, "100-continue")) return ReadBody();
    // The client waits for this before it sends the body.
    m_phase = Phase::answer;
    Arm(m_state.pLimits->write);
    // Asio does not copy the bytes; kContinue is static and so outlives the write.
    boost::asio::async_write(m_socket, boost::asio::buffer(kContinue.data(), kContinue.size()),
                             [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
                                 if (ec || self->m_bClosed) return self->Close();
                                 self->ReadBody();
                             });
}

void CServeSession::ReadBody() {
    m_phase = Phase::body;
    Arm(m_state.pLimits->body);
    http::async_read(
        m_socket, m_buffer, *m_parser,
        [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->OnBody(ec); });
}

void CServeSession::OnBody(const ErrorCode& ec) {
    if (m_bClosed) return;
    if (ec) {
        const int status = ReadErrorStatus(ec);
        return status ? Write(ProtocolErrorAnswer(status), false) : Close();
    }
    AnswerRequest();
}

void CServeSession::AnswerRequest() {
    m_phase = Phase::answer;
    // The views taken below point into the parser's message, which stays in place until
    // WaitForRequest replaces the parser.
    const auto& request = m_parser->get();
    if (!m_state.pApi) return Write(ProtocolErrorAnswer(503), false);
    const auto origin = request[http::field::origin];
    const auto method = request.method_string();
    const auto target = request.target();
    ServeAnswer answer;
    try {
        answer =
            m_state.pApi->Handle({std::string_view(method.data(), method.size()),
                                  std::string_view(target.data(), target.size()), request.body(),
                                  std::string_view(origin.data(), origin.size())});
    } catch (const std::exception&) {  // Handle does not throw; an allocation still might
        answer = ProtocolErrorAnswer(500);
    }
    Write(std::move(answer), request.keep_alive());
}

void CServeSession::Write(ServeAnswer answer, bool keepAlive) {
    m_phase = Phase::answer;
    keepAlive = keepAlive && !m_state.bDraining;
    // HEAD: the length the body would have, and no body.
    const bool head = m_parser && m_parser->is_header_done() && IsHead(m_parser->get());
    m_strHead.clear();
    // Has to come before the body is moved out, since Content-Length is taken from answer.body.
    AppendResponseHead(answer, keepAlive, m_strHead);
    m_strBody = head ? std::string() : std::move(answer.body);
    Arm(m_state.pLimits->write);
    // These only refer to m_strHead and m_strBody, which must stay unchanged until OnWritten runs.
    const std::array<boost::asio::const_buffer, 2> buffers{boost::asio::buffer(m_strHead),
                                                           boost::asio::buffer(m_strBody)};
    boost::asio::async_write(
        m_socket, buffers,
        [self = shared_from_this(), keepAlive](const ErrorCode& ec, std::size_t) {
            self->OnWritten(ec, keepAlive);
        });
}

void CServeSession::OnWritten(const ErrorCode& ec, bool keepAlive) {
    if (m_bClosed) return;
    if (ec || !keepAlive) return Close();
    WaitForRequest();
}

int CServeSession::HeadRefusal() const {
    const auto& request = m_parser->get();
    // The 10 stands for two spaces and "HTTP/1.1": "GET /form.js HTTP/1.1" counts 3 + 8 + 10 = 21,
    // without its CRLF.
    if (request.method_string().size() + request.target().size() + 10 > kMaxRequestLineBytes)
        return 414;
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const auto& field : request) {
        // The 4 stands for ": " and CRLF, so "Host: a" counts 4 + 1 + 4 = 9.
        const std::size_t line = field.name_string().size() + field.value().size() + 4;
        if (line > kMaxHeaderLineBytes) return 400;
        ++count;
        bytes += line;
    }
    if (count > kMaxHeaderCount || bytes > kMaxHeaderBytes) return 431;
    return 0;
}

int CServeSession::ReadErrorStatus(const ErrorCode& ec) const {
    if (ec == http::error::body_limit) return 413;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        // The head ran over its bound: 414 when its first line did not end within its own.
        const std::string_view read(static_cast<const char*>(m_buffer.data().data()),
                                    m_buffer.size());
        // With a first line of 100 bytes lineEnd is 100, which gives 431; with no CRLF found it is
        // 414.
        const std::size_t lineEnd = read.find("\r\n");
        return lineEnd == std::string_view::npos || lineEnd > kMaxRequestLineBytes ? 414 : 431;
    }
    const ErrorCode endOfStream = http::error::end_of_stream;
    // An error of another category comes from the transport, not from parsing. The bounds are
    // tested earlier because they share the parser's category and would otherwise end as 400.
    if (ec == endOfStream || ec == http::error::partial_message ||
        ec.category() != endOfStream.category()) {
        return 0;  // closed, reset or timed out: nobody to answer
    }
    return 400;  // a malformed request
}

void CServeSession::Arm(std::chrono::milliseconds deadline) {
    m_deadline = std::chrono::steady_clock::now() + deadline;
}

void CServeSession::CloseIfLate(std::chrono::steady_clock::time_point now) {
    if (now >= m_deadline) Close();
}

// Closing cancels the pending operation, whose handler then releases the session; nothing is
// deleted here. Socket errors are ignored, as the peer may be gone already.
void CServeSession::Close() {
    if (m_bClosed) return;
    m_bClosed = true;
    ErrorCode ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    m_socket.close(ec);
}
