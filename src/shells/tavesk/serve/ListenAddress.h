// Where `tavesk serve` listens: its --listen option read.
#pragma once

#include <string>

constexpr int kDefaultServePort = 8080;

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = kDefaultServePort;
};

// "HOST:PORT", "[IPv6]:PORT" or ":PORT" (loopback); port 0 takes a free one. Throws CUsageError
// naming --listen otherwise.
ListenAddress ParseListen(const std::string& text);
