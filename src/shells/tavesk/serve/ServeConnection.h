// One connection of `tavesk serve` as the HTTP library reads and writes it: a buffered socket
// stream with read and write timeouts that also bounds the bytes of each request's head (request
// line and headers). The library keeps every header line it reads, and a line grows until its end
// comes, so without the bound one client could make the server allocate without end.
#pragma once

#include <httplib.h>

#include <cstddef>

// The request line and headers of one request may take this many bytes; beyond it the read fails
// and the request is refused with 431.
constexpr std::size_t kMaxRequestHeadBytes = 64 * 1024;

class CServeConnection : public httplib::Stream {
public:
    CServeConnection(socket_t sock, time_t readTimeoutSeconds, time_t writeTimeoutSeconds);

    // A new request begins: its head is counted from here.
    void BeginRequest();
    // Whether the last request's head ran over kMaxRequestHeadBytes.
    bool HeadOverflowed() const { return m_bHeadOverflowed; }
    // Whether bytes are waiting: buffered already, or arriving within `milliseconds`.
    bool WaitReadable(int milliseconds) const;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_sock; }

private:
    // Counts the head bytes among `n` bytes handed out; false when the head is over its bound.
    bool CountHead(const char* p, std::size_t n);

    socket_t m_sock;
    int m_nReadTimeoutMs;
    int m_nWriteTimeoutMs;
    char m_aBuffer[16 * 1024];
    std::size_t m_nBufferStart = 0;
    std::size_t m_nBufferEnd = 0;
    bool m_bInHead = true;
    std::size_t m_nHeadBytes = 0;
    int m_nHeadEndMatched = 0;  // how much of "\r\n\r\n" the last bytes of the head were
    bool m_bHeadOverflowed = false;
};
