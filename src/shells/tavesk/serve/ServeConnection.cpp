/*
 * Moves bytes between one socket and the HTTP library, polling ahead of recv and send so that a
 * silent peer cannot block the thread in them. read refills m_aBuffer only when it is empty and
 * hands out slices of it; while a head is being read, each slice passes through CountHead first.
 * BeginRequest has to run before each further request on the connection, since it alone resets the
 * head count and the overflow flag that makes read fail.
 */
#include "serve/ServeConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A hangup or socket error counts as ready too, so that the recv or send that follows reports it
// at once. A signal restarts the wait with its full time.
bool PollFor(socket_t sock, short events, int milliseconds) {
    pollfd p{sock, events, 0};
    int n;
    do {
        n = poll(&p, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

void AddressText(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    // For any other address family ip becomes empty and port keeps the caller's value.
    ip = text;
}

}  // namespace

CServeConnection::CServeConnection(socket_t sock, time_t readTimeoutSeconds,
                                   time_t writeTimeoutSeconds)
    : m_sock(sock),
      m_nReadTimeoutMs(static_cast<int>(readTimeoutSeconds * 1000)),
      m_nWriteTimeoutMs(static_cast<int>(writeTimeoutSeconds * 1000)) {}

// The buffer is left alone, because bytes of the next request may have arrived together with the
// last one.
void CServeConnection::BeginRequest() {
    m_bInHead = true;
    m_nHeadBytes = 0;
    m_nHeadEndMatched = 0;
    m_bHeadOverflowed = false;
}

bool CServeConnection::WaitReadable(int milliseconds) const {
    return m_nBufferStart < m_nBufferEnd || PollFor(m_sock, POLLIN, milliseconds);
}

bool CServeConnection::is_readable() const { return WaitReadable(m_nReadTimeoutMs); }

bool CServeConnection::is_writable() const { return PollFor(m_sock, POLLOUT, m_nWriteTimeoutMs); }

bool CServeConnection::CountHead(const char* p, std::size_t n) {
    static constexpr char kHeadEnd[] = "\r\n\r\n";
    for (std::size_t k = 0; k < n && m_bInHead; ++k) {
        // A head of exactly 65536 bytes passes; one byte more fails.
        if (++m_nHeadBytes > kMaxRequestHeadBytes) {
            m_bHeadOverflowed = true;
            return false;
        }
        if (p[k] == kHeadEnd[m_nHeadEndMatched]) {
            if (++m_nHeadEndMatched == 4) m_bInHead = false;
        } else {
            // The mismatched byte may itself start the ending: after "\r\n\r" another '\r' sets
            // the match back to 1, and "\n\r\n" then completes it.
            m_nHeadEndMatched = p[k] == '\r' ? 1 : 0;
        }
    }
    return true;
}

ssize_t CServeConnection::read(char* ptr, size_t size) {
    if (m_bHeadOverflowed) return -1;
    if (m_nBufferStart == m_nBufferEnd) {
        if (!WaitReadable(m_nReadTimeoutMs)) return -1;
        ssize_t n;
        do {
            n = recv(m_sock, m_aBuffer, sizeof m_aBuffer, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return n;
        m_nBufferStart = 0;
        m_nBufferEnd = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, m_nBufferEnd - m_nBufferStart);
    const char* from = m_aBuffer + m_nBufferStart;
    if (m_bInHead && !CountHead(from, n)) return -1;
    std::memcpy(ptr, from, n);
    m_nBufferStart += n;
    return static_cast<ssize_t>(n);
}

ssize_t CServeConnection::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and could end the
        // process. The count returned may be less than size.
        n = send(m_sock, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void CServeConnection::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        AddressText(address, ip, port);
    }
}

void CServeConnection::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        AddressText(address, ip, port);
    }
}
