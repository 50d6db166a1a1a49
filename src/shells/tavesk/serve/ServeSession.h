// One connection of `tavesk serve`: waits for a request, reads its head and body each within its
// deadline, hands the request to its loop's CServeApi, writes the answer within the write deadline,
// and goes on with the next request (keep-alive and pipelining) or closes. Pipelined requests are
// answered in order, one at a time: while one is answered nothing more is read, so at most the
// read buffer (kMaxReadBufferBytes) of further requests waits, and TCP holds back the rest.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "serve/ServeApi.h"
#include "serve/ServeServer.h"

constexpr std::size_t kMaxRequestLineBytes = 8 * 1024;  // beyond it 414
constexpr std::size_t kMaxHeaderLineBytes = 8 * 1024;   // one header line; beyond it 400
constexpr std::size_t kMaxHeaderCount = 100;            // beyond it 431
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;      // all header lines; beyond it 431
constexpr std::size_t kMaxRequestHeadBytes = kMaxRequestLineBytes + kMaxHeaderBytes + 4;
constexpr std::size_t kMaxReadBufferBytes = 64 * 1024;

class CServeSession;

// What the sessions of one event loop share: the loop's request handler (null when its control
// could not open the dictionary), the limits, whether the server drains, and the open sessions.
struct ServeLoopState {
    CServeApi* pApi = nullptr;
    const ServeLimits* pLimits = nullptr;
    std::atomic<std::size_t>* pConnections = nullptr;  // open connections of every loop
    bool bDraining = false;
    std::unordered_set<CServeSession*> sessions;
};

class CServeSession : public std::enable_shared_from_this<CServeSession> {
public:
    // Counted in *state.pConnections already; the count is given back when the session ends.
    CServeSession(boost::asio::ip::tcp::socket socket, ServeLoopState& state);
    ~CServeSession();
    CServeSession(const CServeSession&) = delete;
    CServeSession& operator=(const CServeSession&) = delete;

    void Start();
    // The server drains: an idle connection closes now, a request in progress goes on.
    void Drain();
    // Closes the connection when its deadline has passed (the loop's sweep asks every session).
    void CloseIfLate(std::chrono::steady_clock::time_point now);

private:
    enum class Phase { idle, head, body, answer };
    using ErrorCode = boost::system::error_code;

    void WaitForRequest();
    void ReadHead();
    void OnHead(const ErrorCode& ec);
    void ReadBody();
    void OnBody(const ErrorCode& ec);
    void AnswerRequest();
    // Writes answer, its head and body in one gathered write; the connection closes after it
    // unless keepAlive.
    void Write(ServeAnswer answer, bool keepAlive);
    void OnWritten(const ErrorCode& ec, bool keepAlive);
    // The status the head's bounds refuse it with, 0 when it is within them.
    int HeadRefusal() const;
    // A read error as the status to answer it with, 0 when the connection just closes.
    int ReadErrorStatus(const ErrorCode& ec) const;
    // The current wait ends by `deadline` from now. A time kept, not a timer: the loop's sweep
    // closes a late connection, so that a request costs no timer operation.
    void Arm(std::chrono::milliseconds deadline);
    void Close();

    boost::asio::ip::tcp::socket m_socket;
    ServeLoopState& m_state;
    boost::beast::flat_buffer m_buffer{kMaxReadBufferBytes};
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::string m_strHead;  // the answer being written: its head, kept for its capacity
    std::string m_strBody;
    Phase m_phase = Phase::idle;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_bClosed = false;
};
