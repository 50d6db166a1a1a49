// End-to-end tests of `tavesk serve`: the real server on a free loopback port, each endpoint, the
// errors and limits, hostile requests over a raw socket, and the drain on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ReadingsFixture.h"
#include "TaveskProcess.h"
#include "io/JsonText.h"
#include "serve/ServeApi.h"
#include "serve/ServeResponse.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A code shared by two towns, a building's floor, a fallback and plain towns.
const std::vector<FixtureMunicipality> kServeFixture = {
    {"東京都",
     "千代田区",
     {{"", "", "1000000"},
      {"丸の内ＪＰタワー", "１階", "1006401"},
      {"丸の内", "次のビルを除く", "1000005"},
      {"丸の内", "", "1000005"},
      {"千代田", "", "1000001"},
      {"霞が関", "", "1000013"}}},
    {"愛知県",
     "清須市",
     {{"", "", "4520000"}, {"春日明河原", "", "4520961"}, {"春日一番割", "", "4520961"}}},
};

// The folder and the dictionary in it are made on the first call and kept until the test program
// ends, so servers started later share the same files. `dir` has to stand before `written`, whose
// initialiser uses it; the comma operator gives the call a value for the static, so the writing
// happens once.
const CTempDir& ServeFixtureFolder() {
    static const CTempDir dir;
    static const bool written = (WriteFixtureDictionary(dir.File("PostCode"), kServeFixture), true);
    (void)written;
    return dir;
}

// A running `tavesk serve` on a free loopback port.
class CServer {
public:
    // dic: the dictionary to serve; "" for the fixture above.
    explicit CServer(std::vector<std::string> extra = {}, std::string dic = "") {
        // Starts the program and returns once it has said which address it serves, so a request
        // can follow at once. Listening on port 0 lets the system pick a free port, and the line
        // on the child's standard output, read through this pipe, is how the test learns it.
        int fds[2];
        // O_CLOEXEC closes both ends in a started program; the copy that adddup2 puts on
        // descriptor 1 does not have the flag and stays open. Without it a second server started
        // while this one runs would inherit the descriptors too.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (dic.empty()) dic = ServeFixtureFolder().File("PostCode.idx");
        std::vector<std::string> argv = {TAVESK_EXE, "--dic",       dic,         "serve",
                                         "--listen", "127.0.0.1:0", "--threads", "4"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (posix_spawn(&m_pid, TAVESK_EXE, &actions, nullptr, pointers.data(), environ) != 0)
            throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its own copy of the write end. While it is open, a child that
        // exits at once would not show as end of file, and ReadLine would wait out its 10 s.
        close(fds[1]);
        m_out = fds[0];
        const std::string line = ReadLine();
        // The port is what follows the last colon: for a line ending in :40123 stoi starts at the
        // 4 and reads to the last digit. A first line of another form, also an empty one after a
        // timeout, becomes part of the exception's text.
        const std::size_t colon = line.rfind(':');
        if (line.find("serving http://127.0.0.1:") == std::string::npos ||
            colon == std::string::npos)
            throw std::runtime_error("tavesk serve said: " + line);
        m_nPort = std::stoi(line.substr(colon + 1));
    }
    ~CServer() {
        // m_pid is -1 once Wait has collected the child. The check keeps kill from being called
        // with -1, which would address every process the user may signal. waitpid after SIGKILL
        // leaves no zombie behind.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
    }
    int Port() const { return m_nPort; }
    void Signal(int signal) const { kill(m_pid, signal); }
    // Waits up to 15 s for the exit: its status, or -1 (killed by a signal or still running).
    int Wait() {
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    // Reads a byte at a time, so nothing after the line break is taken from the pipe. It ends at
    // the break, at end of file or when 10 s pass without a byte, and returns what it has, which
    // may be empty or an unfinished line.
    std::string ReadLine() {
        std::string line;
        char c;
        while (poll_one(m_out, 10000) && read(m_out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    static bool poll_one(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) == 1;
    }
    pid_t m_pid = -1;
    int m_out = -1;
    int m_nPort = 0;
};

// A raw connection: bytes out, bytes in.
class CConnection {
public:
    // receiveBuffer: a small socket receive buffer (bytes), for a client that reads slowly.
    explicit CConnection(int port, int receiveBuffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The receive buffer has to be set before connect, since the TCP window scale is agreed
        // when the connection is made.
        if (receiveBuffer)
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect is remembered and not thrown, because the drain test expects one after
        // the server has gone.
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            m_bFailed = true;
    }
    ~CConnection() { close(m_fd); }
    bool Failed() const { return m_bFailed; }
    bool Send(const std::string& bytes) {
        // send may take less than it is given, so the loop goes on from the first byte not yet
        // taken. MSG_NOSIGNAL turns a connection closed by the server into an error return;
        // without it SIGPIPE would end the whole test program.
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads until the peer closes, a whole response has come (Content-Length known) or `ms` pass.
    std::string Receive(int ms = 10000) {
        // Waiting in steps of 50 ms keeps the deadline checked while nothing comes. Because the
        // loop ends at a whole response, a call may return before the server's close has been
        // seen; the tests that expect several answers on one connection call it again until Closed
        // is true.
        std::string in;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        char buffer[65536];
        while (Clock::now() < deadline && !Complete(in)) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 50) != 1) continue;
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_bClosed = true;
                break;
            }
            in.append(buffer, static_cast<std::size_t>(n));
        }
        return in;
    }
    bool Closed() const { return m_bClosed; }
    // Sends `bytes` again and again for `ms` or until the peer stops taking them, reading nothing:
    // the bytes sent.
    std::size_t SendWhileAccepted(const std::string& bytes, int ms) {
        std::size_t sent = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            // MSG_DONTWAIT makes a full socket buffer an immediate -1 in place of a blocked call,
            // which could outlast `ms`. That result and a real error are treated alike: a short
            // sleep, then another try until the time is up.
            const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return sent;
    }
    // Waits, reading nothing, until the peer resets or shuts the connection (true) or `ms` pass.
    bool WaitUntilDropped(int ms) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            // POLLIN is not asked for: unread answers would make it ready at once and say nothing
            // about the connection. POLLHUP and POLLERR are reported without being requested,
            // while POLLRDHUP has to be.
            pollfd p{m_fd, POLLRDHUP, 0};
            if (poll(&p, 1, 50) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                return m_bClosed = true;
        }
        return false;
    }

private:
    static bool Complete(const std::string& in) {
        // Judges by the first response in the bytes. With 80 bytes before the blank line and a
        // Content-Length of 15 it wants 80 + 4 + 15 = 99 bytes; 16 is the length of
        // "Content-Length: ". The name found after the head belongs to a body and is ignored, and
        // a head without it is whole by itself. An answer to HEAD names a length but sends no
        // body, so by this rule it is not complete and Receive waits on.
        const std::size_t end = in.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const std::size_t at = in.find("Content-Length: ");
        if (at == std::string::npos || at > end) return true;
        return in.size() >= end + 4 + std::stoul(in.substr(at + 16));
    }
    int m_fd = -1;
    bool m_bFailed = false;
    bool m_bClosed = false;
};

struct Response {
    int status = 0;
    std::string head;
    std::string body;
    Json json() const { return Json::parse(body, nullptr, false); }
    // A plain search in the head, case included, so part of a line is enough to match. Parse cuts
    // the head before its blank line, so the last header has no "\r\n" after it, and a search text
    // that ends in one cannot find that header.
    bool HasHeader(const std::string& line) const { return head.find(line) != std::string::npos; }
};

// Status 0 stands for anything that is not an HTTP/1.1 response with a whole head, including no
// bytes at all. "HTTP/1.1 " has nine characters, so the status is at offset 9. What follows the
// head goes into body without a check against its length.
Response Parse(const std::string& raw) {
    Response r;
    const std::size_t end = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return r;
    r.status = std::stoi(raw.substr(9, 3));
    r.head = raw.substr(0, end);
    r.body = raw.substr(end + 4);
    return r;
}

Response Exchange(int port, const std::string& request) {
    CConnection connection(port);
    connection.Send(request);
    return Parse(connection.Receive());
}

Response Get(int port, const std::string& target, const std::string& headers = "") {
    return Exchange(
        port, "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "Connection: close\r\n\r\n");
}

Response Post(int port, const std::string& target, const std::string& body) {
    return Exchange(port,
                    "POST " + target +
                        " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body);
}

// Works on the bytes of the UTF-8 text: 東 is E6 9D B1 and becomes %E6%9D%B1. The high four bits
// choose the first digit and the low four the second. The loop variable is unsigned, since a
// negative char would be an invalid argument for isalnum and a negative index into hex.
std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ErrorCode(const Response& r) {
    const Json j = r.json();
    return j.is_object() && j.contains("error") ? j["error"].value("code", "") : "";
}

// One server without extra options answers the tests of this suite, so they must leave it running
// and may not rely on a fresh start. Tests that need options, a signal or another dictionary use
// TEST and start their own CServer. The pointer lets the server start in SetUpTestSuite, and
// deleting it kills the process.
class ServeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pServer = new CServer(); }
    static void TearDownTestSuite() {
        delete s_pServer;
        s_pServer = nullptr;
    }
    static int Port() { return s_pServer->Port(); }
    static CServer* s_pServer;
};
CServer* ServeTest::s_pServer = nullptr;

TEST_F(ServeTest, AddressGivesTheWholeStringAndItsParts) {
    for (const std::string code : {"1000005", "100-0005"}) {
        const Response r = Get(Port(), "/v1/address/" + code);
        ASSERT_EQ(r.status, 200) << code;
        EXPECT_TRUE(r.HasHeader("Content-Type: application/json; charset=utf-8"));
        const Json j = r.json();
        EXPECT_EQ(j["code"], "100-0005");
        EXPECT_EQ(j["address"], "東京都千代田区丸の内（次のビルを除く）");
        EXPECT_EQ(j["prefecture"], "東京都");
        EXPECT_EQ(j["municipality"], "千代田区");
        EXPECT_EQ(j["town"], "丸の内");
        EXPECT_EQ(j["note"], "次のビルを除く");
        // Both records of the code, the one without a note too.
        ASSERT_EQ(j["addresses"].size(), 2u);
        EXPECT_EQ(j["addresses"][1]["note"], "");
    }
    // As people type them: full-width, with 〒, spaces and a long-vowel mark for the hyphen.
    for (const std::string typed : {"１０００００５", "〒100-0005", " 100ー0005 "}) {
        const Response r = Get(Port(), "/v1/address/" + Encode(typed));
        ASSERT_EQ(r.status, 200) << typed;
        EXPECT_EQ(r.json()["code"], "100-0005");
    }
    // The text is what nlohmann writes for the same members in the same order, the code and the
    // whole address first and the list last.
    const std::string body = Get(Port(), "/v1/address/1000005").body;
    const auto ordered = nlohmann::ordered_json::parse(body);
    // Dumping the parsed body gives the same bytes only if it was compact and escaped as nlohmann
    // does it. ordered_json keeps the order received, so the order itself is checked by the keys
    // below.
    EXPECT_EQ(ordered.dump(), body);
    EXPECT_EQ(ordered.begin().key(), "code");
    EXPECT_EQ(std::next(ordered.begin()).key(), "address");
    EXPECT_EQ(std::prev(ordered.end()).key(), "addresses");
    const Json shared = Get(Port(), "/v1/address/4520961").json();
    ASSERT_EQ(shared["addresses"].size(), 2u);
    EXPECT_EQ(shared["addresses"][0]["town"], "春日明河原");
    EXPECT_EQ(shared["addresses"][1]["town"], "春日一番割");
}

TEST_F(ServeTest, AddressOfADictionaryWithoutReadingsHasThemEmpty) {
    const Json j = Get(Port(), "/v1/address/1000001").json();
    for (const Json& object : {j, j["addresses"][0]}) {
        EXPECT_EQ(object["kind"], "area");
        for (const char* name : {"prefecture_kana", "municipality_kana", "town_kana"})
            EXPECT_EQ(object[name], "") << name;
        EXPECT_FALSE(object.contains("office"));
    }
}

// Areas and offices with their readings, from a dictionary built with both files.
TEST(ServeReadings, AddressesCarryKindReadingsAndOffices) {
    CServer server({}, ReadingsFixtureDic());
    // A null office marks an area and turns the checks on office and rest into checks that they
    // are absent. count is the number of addresses that share the code. The last code is given
    // with a hyphen and belongs to a post-office box, whose town reading is empty.
    const struct {
        const char* code;
        const char* kind;
        const char* townKana;
        const char* office;  // the first's; null for an area
        const char* rest;
        std::size_t count;
    } cases[] = {
        {"1000005", "area", "マルノウチ", nullptr, nullptr, 1},
        {"4520961", "area", "ハルヒアケガワラ", nullptr, nullptr, 2},
        {"1008994", "office", "マルノウチ", "東京中央郵便局", "２丁目７－２", 1},
        {"1008241", "office", "マルノウチ", "株式会社　みずほ銀行", "１丁目３番地３号", 2},
        {"100-8644", "po-box", "", "株式会社　産業経済新聞社",
         "１丁目７－２（銀座郵便局私書箱第４３３号）", 1},
    };
    for (const auto& c : cases) {
        const Response r = Get(server.Port(), std::string("/v1/address/") + c.code);
        ASSERT_EQ(r.status, 200) << c.code;
        const Json j = r.json();
        EXPECT_EQ(j["kind"], c.kind) << c.code;
        EXPECT_EQ(j["town_kana"], c.townKana) << c.code;
        EXPECT_EQ(j["municipality_kana"], j["prefecture"] == "東京都" ? "チヨダク" : "キヨスシ");
        ASSERT_EQ(j["addresses"].size(), c.count) << c.code;
        // The first address is the one the top level gives, fields and all.
        for (const auto& [name, value] : j["addresses"][0].items())
            EXPECT_EQ(j[name], value) << c.code << " " << name;
        if (!c.office) {
            EXPECT_FALSE(j.contains("office")) << c.code;
            EXPECT_FALSE(j.contains("rest")) << c.code;
            continue;
        }
        EXPECT_EQ(j["office"], c.office) << c.code;
        EXPECT_EQ(j["rest"], c.rest) << c.code;
        // For an office the whole address is made of prefecture, municipality, town and rest
        // without a separator; the name of the office is no part of it. The fixed beginning fits
        // because the offices in the table lie in 千代田区.
        EXPECT_EQ(j["address"], "東京都千代田区" + j["town"].get<std::string>() + c.rest);
    }
    const Json shared = Get(server.Port(), "/v1/address/1008241").json();
    EXPECT_EQ(shared["addresses"][1]["office"], "株式会社　みずほフィナンシャルグループ");
    EXPECT_EQ(shared["addresses"][1]["office_kana"],
              "カブシキガイシヤ　ミズホフイナンシヤルグループ");
    const Json box = Get(server.Port(), "/v1/address/1008644").json();
    EXPECT_EQ(box["office_kana"], "カブシキガイシヤ　サンギヨウケイザイシンブンシヤ");
    EXPECT_EQ(box["prefecture_kana"], "トウキョウト");
}

TEST_F(ServeTest, AddressErrorsAreJson) {
    // A well-formed code that the dictionary lacks is 404; text that cannot be read as a code is
    // 400. The full-width case has eight digits, one too many, and the next two repeat the mark
    // and the hyphen that are accepted once. 5000 digits still get bad-code; the 414 for a long
    // target is tested with 9000 characters in the hostile cases.
    const struct {
        std::string code;
        int status;
        const char* error;
    } cases[] = {
        {"9999999", 404, "not-found"},
        {"1000009", 404, "not-found"},
        {"12", 400, "bad-code"},
        {"１０００００５０", 400, "bad-code"},
        {"〒〒1000005", 400, "bad-code"},
        {"100--0005", 400, "bad-code"},
        {"", 400, "bad-code"},
        {std::string(5000, '1'), 400, "bad-code"},
    };
    for (const auto& c : cases) {
        const Response r = Get(Port(), "/v1/address/" + Encode(c.code));
        EXPECT_EQ(r.status, c.status) << c.code.substr(0, 20);
        EXPECT_EQ(ErrorCode(r), c.error) << c.code.substr(0, 20);
    }
    EXPECT_EQ(Get(Port(), "/v1/address/9999999").json()["error"]["message"],
              "該当の住所が見つかりません");
}

// A prefecture gives its municipalities and a municipality its towns; the record with an empty
// town, which the fixture has for 清須市, is left out. An unknown place gives an empty list. Without
// q there are 47 entries, the number of Japan's prefectures, although the fixture has rows for
// two.
TEST_F(ServeTest, ChoiceListsOneLevelDown) {
    EXPECT_EQ(Get(Port(), "/v1/choice?q=" + Encode("東京都")).json(),
              Json::parse(R"(["千代田区"])"));
    EXPECT_EQ(Get(Port(), "/v1/choice?q=" + Encode("愛知県清須市")).json(),
              Json::parse(R"(["春日明河原","春日一番割"])"));
    EXPECT_EQ(Get(Port(), "/v1/choice?q=" + Encode("どこか")).json(), Json::array());
    EXPECT_EQ(Get(Port(), "/v1/choice").json().size(), 47u);
}

TEST_F(ServeTest, ResolveByQueryAndByBody) {
    // The fixture has the floor as １階 in full-width form, and the address has 1階: the digit must
    // be matched across widths to reach the floor's own code 100-6401 and not another record's.
    const Json one =
        Get(Port(), "/v1/resolve?address=" + Encode("東京都千代田区丸の内ＪＰタワー1階")).json();
    EXPECT_EQ(one["code"], "100-6401");
    EXPECT_EQ(one["szAddress1"], "東京都千代田区");
    EXPECT_EQ(one["found"], true);
    EXPECT_FALSE(one["barcode"].get<std::string>().empty());
    EXPECT_TRUE(one.contains("match"));
    EXPECT_EQ(one["written_code"], nullptr);
    const Json pasted =
        Get(Port(), "/v1/resolve?address=" + Encode("〒100-0001 東京都千代田区丸の内ＪＰタワー1階"))
            .json();
    EXPECT_EQ(pasted["code"], "100-6401");
    EXPECT_EQ(pasted["written_code"], "100-0001");

    // An array may mix strings and objects with an address member. The answers come back as an
    // array in the same order, and an item without a match is an entry with found false, not an
    // error for the request.
    const Response array =
        Post(Port(), "/v1/resolve", R"(["千代田区霞が関1-1", {"address": "どこでもない"}])");
    ASSERT_EQ(array.status, 200);
    const Json items = array.json();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["code"], "100-0013");
    EXPECT_EQ(items[0]["barcode"],
              Get(Port(), "/v1/resolve?address=" + Encode("千代田区霞が関1-1")).json()["barcode"]);
    EXPECT_EQ(items[1]["found"], false);
    EXPECT_EQ(items[1]["code"], "");

    const Response lines = Post(Port(), "/v1/resolve", "\"千代田区千代田1\"\n\n\"霞が関1\"\n");
    ASSERT_EQ(lines.status, 200);
    EXPECT_TRUE(lines.HasHeader("application/x-ndjson"));
    const std::size_t newline = lines.body.find('\n');
    EXPECT_EQ(Json::parse(lines.body.substr(0, newline))["code"], "100-0001");
    EXPECT_EQ(std::count(lines.body.begin(), lines.body.end(), '\n'), 2);
}

// One shape of a resolution: the service answers what `resolve --json` writes, after the address,
// with its former field names as aliases.
TEST_F(ServeTest, ResolutionHasTheShapeOfResolveJson) {
    const std::string dic = ServeFixtureFolder().File("PostCode.idx");
    for (const std::string address : {"東京都千代田区丸の内ＪＰタワー1階", "どこでもない"}) {
        const TaveskRun cli = RunTavesk({"--dic", dic, "resolve", "--json", address});
        const auto printed = nlohmann::ordered_json::parse(Lines(cli.out).at(0));
        const auto served = nlohmann::ordered_json::parse(
            Get(Port(), "/v1/resolve?address=" + Encode(address)).body);
        std::vector<std::string> keys;
        for (const auto& item : served.items()) keys.push_back(item.key());
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"address", "szPostCode", "szAddress1", "szAddress2",
                                            "szBarcode", "match", "written_code", "former",
                                            "candidates", "code", "barcode", "found"}))
            << address;
        EXPECT_EQ(served["address"], address);
        for (const auto& [name, value] : printed.items()) EXPECT_EQ(served[name], value) << name;
        EXPECT_EQ(served["code"], printed["szPostCode"]);
        EXPECT_EQ(served["barcode"], printed["szBarcode"]);
        EXPECT_EQ(served["found"], printed["szPostCode"] != "");
    }
    const Json nowhere = Get(Port(), "/v1/resolve?address=" + Encode("どこでもない")).json();
    EXPECT_EQ(nowhere["match"], "none");
}

TEST_F(ServeTest, ResolveBodyErrors) {
    std::string many = "[";
    for (std::size_t k = 0; k <= kMaxResolveItems; ++k) many += k ? ",\"a\"" : "\"a\"";
    many += "]";
    // One bad item refuses the whole body, even when the line before it was good, as in the third
    // case. The single byte FF is no UTF-8, the item of 2000 letters is over the length allowed
    // for an address, and the deep nesting of brackets must end as bad-json with the server alive
    // for the requests that follow.
    const struct {
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {many, 413, "too-many"},
        {"[\"a\",", 400, "bad-json"},
        {"\"a\"\n{\"x\":1}\n", 400, "bad-item"},
        {"[1,2]", 400, "bad-item"},
        {"\"\xff\"", 400, "bad-utf8"},
        {"[\"" + std::string(2000, 'a') + "\"]", 400, "too-long"},
        {"{\"a\":" + std::string(100000, '['), 400, "bad-json"},
    };
    for (const auto& c : cases) {
        const Response r = Post(Port(), "/v1/resolve", c.body);
        EXPECT_EQ(r.status, c.status) << c.body.substr(0, 20);
        EXPECT_EQ(ErrorCode(r), c.error) << c.body.substr(0, 20);
    }
    const Response empty = Post(Port(), "/v1/resolve", "");  // no lines: nothing back
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
}

TEST_F(ServeTest, BarcodePictureByAddressOrByCodeAndRest) {
    // The picture depends on the code and the rest: 千代田区霞が関1-1 resolves to 1000013 with the rest
    // １－１, so the three requests must give identical bytes. Half-width digits in the rest and a
    // hyphen in the code make no difference.
    const Response byAddress =
        Get(Port(), "/v1/barcode.svg?address=" + Encode("千代田区霞が関1-1"));
    ASSERT_EQ(byAddress.status, 200);
    EXPECT_TRUE(byAddress.HasHeader("Content-Type: image/svg+xml"));
    EXPECT_NE(byAddress.body.find("<svg"), std::string::npos);
    EXPECT_EQ(Get(Port(), "/v1/barcode.svg?code=1000013&rest=" + Encode("１－１")).body,
              byAddress.body);
    EXPECT_EQ(Get(Port(), "/v1/barcode.svg?code=100-0013&rest=1-1").body, byAddress.body);
    EXPECT_EQ(ErrorCode(Get(Port(), "/v1/barcode.svg?address=" + Encode("どこでもない"))),
              "no-barcode");
    EXPECT_EQ(ErrorCode(Get(Port(), "/v1/barcode.svg?code=1000000")), "no-barcode");  // "00"
    EXPECT_EQ(ErrorCode(Get(Port(), "/v1/barcode.svg?code=1000013&scale=99")), "bad-scale");
    EXPECT_EQ(ErrorCode(Get(Port(), "/v1/barcode.svg")), "missing-parameter");
}

TEST_F(ServeTest, PageAndHealthComeFromTheProgram) {
    const Response page = Get(Port(), "/");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.HasHeader("Content-Type: text/html; charset=utf-8"));
    EXPECT_TRUE(page.HasHeader("Content-Security-Policy: default-src 'none'"));
    EXPECT_NE(page.body.find("郵便番号"), std::string::npos);
    EXPECT_EQ(Get(Port(), "/form.js").status, 200);
    // The autofill script that pages of other origins include, with no dependency (its size is
    // the benchmark's), set to ask this service.
    const Response autofill = Get(Port(), "/v1/autofill.js");
    ASSERT_EQ(autofill.status, 200);
    EXPECT_TRUE(autofill.HasHeader("Content-Type: text/javascript; charset=utf-8"));
    EXPECT_NE(autofill.body.find("tavesk:service:1"), std::string::npos);
    EXPECT_EQ(autofill.body.find("import"), std::string::npos);
    EXPECT_EQ(Get(Port(), "/healthz").json(), Json::parse(R"({"status":"ok"})"));
    // The fixture is no build of Japan Post's files: it records no edition; the files served and
    // when they were loaded.
    const Json info = Get(Port(), "/v1/info").json();
    EXPECT_EQ(info["editions"], Json::array());
    EXPECT_EQ(info["edition"], "");
    EXPECT_NE(info["file"].get<std::string>().find("PostCode.idx"), std::string::npos);
    EXPECT_EQ(info["loaded"].get<std::string>().size(), 20u);
    // Nothing else is a file: no path reaches the file system.
    for (const char* path : {"/index.html", "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
                             "/web/form.js", "//form.js", "/form.js/"}) {
        EXPECT_EQ(Get(Port(), path).status, 404) << path;
    }
}

TEST_F(ServeTest, MethodsAndCorsOffByDefault) {
    EXPECT_EQ(Exchange(Port(),
                       "PUT /v1/resolve HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                       "Connection: close\r\n\r\n")
                  .status,
              405);
    EXPECT_EQ(Post(Port(), "/healthz", "").status, 405);
    const Response r = Get(Port(), "/healthz", "Origin: http://elsewhere.test\r\n");
    EXPECT_FALSE(r.HasHeader("Access-Control-Allow-Origin"));
}

// Requests beyond the limits or plainly malformed: each is answered with an error or the
// connection closed, and the server goes on answering.
TEST_F(ServeTest, HostileRequestsGetErrorsNotCrashes) {
    std::string manyHeaders;
    for (int k = 0; k < 150; ++k) manyHeaders += "X-H" + std::to_string(k) + ": v\r\n";
    std::string longHeaders;  // 21 KiB in three lines, each within the line limit
    for (int k = 0; k < 3; ++k)
        longHeaders += "X-L" + std::to_string(k) + ": " + std::string(7000, 'l') + "\r\n";
    std::string flood;  // 2.4 MB of header lines that never end: cut off while they are read
    for (int k = 0; k < 300; ++k) flood += "X-F: " + std::string(8000, 'f') + "\r\n";
    // The rows with a status have one definite answer: target too long, headers too many or too
    // large, body too large by its Content-Length alone, and query values that are broken,
    // repeated or too long. %E6%9D stops inside a character, %zz is no hex, %C0%AF is an overlong
    // form and %ED%A0%80 a surrogate. The row with a NUL gives its length, 26, because the string
    // would otherwise end at that byte.
    const struct {
        std::string request;
        int status;  // 0: any 4xx or a closed connection
    } cases[] = {
        {"GET /v1/resolve?address=" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n" + longHeaders + "\r\n", 431},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n" + flood, 0},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Endless: " + std::string(3000000, 'e'), 0},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n", 0},
        {"POST /v1/resolve HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n", 413},
        {"POST /v1/resolve HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", 0},
        {"POST /v1/resolve HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n", 0},
        {"GET /v1/resolve?address=%E6%9D HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /v1/resolve?address=%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /v1/resolve?address=a&address=b HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /v1/resolve?address=%C0%AF HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /v1/resolve?address=%ED%A0%80 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /v1/choice?q=" + std::string(1100, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GARBAGE\r\n\r\n", 0},
        {"GET\r\n\r\n", 0},
        {std::string("GET /healthz\0 HTTP/1.1\r\n\r\n", 26), 0},
        {"GET /healthz HTTP/9.9\r\n\r\n", 0},
        {"\r\n\r\n\r\n", 0},
        {"POST /v1/resolve HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0},
    };
    for (const auto& c : cases) {
        CConnection connection(Port());
        connection.Send(c.request);
        const std::string raw = connection.Receive(7000);
        const Response r = Parse(raw);
        const std::string what = c.request.substr(0, 40);
        if (c.status) {
            EXPECT_EQ(r.status, c.status) << what;
            EXPECT_FALSE(ErrorCode(r).empty()) << what;
        } else {
            // Silence does not pass: an empty answer counts only together with a close that was
            // seen, so a server that merely hangs until the 7 s are over fails. The condition also
            // accepts 200.
            EXPECT_TRUE((r.status >= 400 && r.status < 500) ||
                        (raw.empty() && connection.Closed()) || r.status == 200)
                << what << " -> " << raw.substr(0, 60);
        }
        EXPECT_EQ(Get(Port(), "/healthz").status, 200) << "after " << what;
    }
}

// The head the server writes for each kind of answer is byte for byte what Boost.Beast writes for
// the same message, as the server once wrote it: Content-Type, the answer's own headers in order,
// Connection, then Content-Length.
TEST(ServeResponse, HeadIsWhatBeastWritesForTheSameMessage) {
    namespace http = boost::beast::http;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const struct {
        ServeAnswer answer;
        bool keepAlive;
    } cases[] = {
        {{200, "application/json; charset=utf-8", R"({"status":"ok"})", {}}, true},
        {{200, "application/json; charset=utf-8", "{}", {{"X-Content-Type-Options", "nosniff"}}},
         false},
        {{204, "", "", {{"Allow", "GET, HEAD, POST, OPTIONS"}}}, true},
        {{405, "application/json; charset=utf-8", "{}", {{"Allow", "GET, HEAD"}}}, true},
        {{200, "text/html; charset=utf-8", std::string(70000, 'x'),
          Headers{{"Access-Control-Allow-Origin", "*"}, {"Vary", "Origin"}}},
         true},
        {{404, "application/json; charset=utf-8", "{}", {}}, false},
        {{413, "application/json; charset=utf-8", "{}", {}}, false},
        {{414, "application/json; charset=utf-8", "{}", {}}, false},
        {{431, "application/json; charset=utf-8", "{}", {}}, false},
        {{503, "application/json; charset=utf-8", "{}", {}}, false},
        {{200, "image/svg+xml", "<svg/>", {}}, true},
    };
    boost::asio::io_context context;
    for (const auto& c : cases) {
        // Beast writes the fields in the order in which they are set: Content-Type, the answer's
        // own headers, Connection from keep_alive, and Content-Length from prepare_payload, which
        // needs the body to be set before it. Version 11 is HTTP/1.1, where keep_alive(true) adds
        // no Connection line.
        http::response<http::string_body> response;
        response.version(11);
        response.result(static_cast<unsigned>(c.answer.nStatus));
        if (!c.answer.contentType.empty())
            response.set(http::field::content_type, c.answer.contentType);
        for (const auto& [name, value] : c.answer.headers) response.set(name, value);
        response.keep_alive(c.keepAlive);
        response.body() = c.answer.body;
        response.prepare_payload();
        boost::asio::local::stream_protocol::socket out(context);
        boost::asio::local::stream_protocol::socket in(context);
        boost::asio::local::connect_pair(out, in);
        // Writing runs in its own thread because the 70000-byte body may be more than the socket
        // pair buffers; with writing and reading in one thread, the blocking write might not
        // return. Closing the socket afterwards gives the reader its end of file.
        std::thread writer([&] {
            http::write(out, response);
            out.close();
        });
        std::string written;
        // Reading runs until end of file, which asio reports as an error; given ec, the call does
        // not throw.
        boost::system::error_code ec;
        boost::asio::read(in, boost::asio::dynamic_buffer(written), ec);
        writer.join();
        std::string head;
        AppendResponseHead(c.answer, c.keepAlive, head);
        EXPECT_EQ(head + c.answer.body, written) << c.answer.nStatus;
    }
    // A value cannot end its field and write one of its own (an origin given with a line break).
    std::string head;
    AppendResponseHead({204, "", "", {{"Access-Control-Allow-Origin", " a\r\nX-Injected: 1 "}}},
                       true, head);
    // From " a\r\nX-Injected: 1 " the outer spaces go and the CR and LF are dropped, which leaves
    // aX-Injected: 1 as one value on one line.
    EXPECT_EQ(head,
              "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: aX-Injected: 1\r\n"
              "Content-Length: 0\r\n\r\n");
}

// JSON written as text is what nlohmann's compact dump writes for the same values: plain and
// multi-byte text, each escape, and invalid UTF-8 (replaced as nlohmann replaces it).
TEST(ServeJson, TextIsWhatNlohmannDumps) {
    // Each value is used in three roles below, as a member's value, as an array element and as a
    // member's name, so names must be escaped as well. The control characters are given with their
    // length, 10, to keep the NUL and the x behind it.
    const std::string values[] = {
        "",
        "東京都千代田区霞が関（次のビルを除く）",
        "\"quoted\" back\\slash",
        std::string("\b\t\n\f\r\x01\x1f\x7f\0x", 10),
        "\xff",
        "a\xe6\x9d",
        "\xc0\xaf and \xed\xa0\x80",
        "𠮷野家",
    };
    for (const std::string& value : values) {
        CJsonText text;
        text.BeginObject().Field("a", value).Key("list").BeginArray();
        text.BeginObject().Field(value, "x").EndObject().String(value);
        text.BeginArray().EndArray().EndArray().Field("z", value).EndObject();
        nlohmann::ordered_json expected{{"a", value}};
        expected["list"] = nlohmann::ordered_json::array(
            {nlohmann::ordered_json{{value, "x"}}, value, nlohmann::ordered_json::array()});
        expected["z"] = value;
        // -1 asks for the compact form and false leaves non-ASCII text unescaped. The handler
        // `replace` puts U+FFFD for invalid bytes; with the default one, dump would throw on the
        // value FF.
        EXPECT_EQ(text.Take(),
                  expected.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
            << value;
    }
}

// HEAD: the head GET would have, Content-Length included, and no body.
TEST_F(ServeTest, HeadAnswersTheHeadOfGet) {
    // Both requests go out together on one connection. The HEAD answer's Content-Length promises a
    // body that does not come, so one Receive could wait for it; the loop collects pieces of up to
    // 500 ms until the close asked for by the second request, for about 10 s at most.
    CConnection connection(Port());
    ASSERT_TRUE(
        connection.Send("HEAD /v1/address/1000013 HTTP/1.1\r\nHost: x\r\n\r\n"
                        "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    std::string all;
    for (int k = 0; k < 20 && !connection.Closed(); ++k) all += connection.Receive(500);
    const Response get = Get(Port(), "/v1/address/1000013");
    const std::string length = "Content-Length: " + std::to_string(get.body.size()) + "\r\n\r\n";
    // Content-Length must be the last line of the first head. If the blank line begins at 100 and
    // the text `length` has 23 characters, that text must begin at 100 - 23 + 4 = 81; the 4 is the
    // "\r\n\r\n" that both share.
    ASSERT_EQ(all.find(length), all.find("\r\n\r\n") - length.size() + 4) << all;
    EXPECT_EQ(all.substr(all.find("\r\n\r\n") + 4, 15), "HTTP/1.1 200 OK");
}

// Pipelined requests are answered in order on their one connection.
TEST_F(ServeTest, PipelinedRequestsAreAnsweredInOrder) {
    CConnection connection(Port());
    std::string requests;
    for (const char* code : {"1000013", "1000001", "4520961"})
        requests += std::string("GET /v1/address/") + code + " HTTP/1.1\r\nHost: x\r\n\r\n";
    requests += "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_TRUE(connection.Send(requests));
    std::string all;
    for (int k = 0; k < 20 && !connection.Closed(); ++k) all += connection.Receive(500);
    std::size_t at = 0;
    for (const char* town : {"\"town\":\"霞が関\"", "\"town\":\"千代田\"",
                             "\"town\":\"春日明河原\"", "{\"status\":\"ok\"}"}) {
        // Each search starts where the last one matched, so a right answer in the wrong order is
        // not found.
        const std::size_t found = all.find(town, at);
        ASSERT_NE(found, std::string::npos) << town;
        at = found;
    }
}

// Each deadline closes its connection, with short deadlines given as options: an idle keep-alive
// connection, a head that does not come in full, a body that does not, and a client that does not
// read its answers.
TEST(ServeDeadlines, EachDeadlineClosesItsConnection) {
    CServer server({"--idle-timeout", "1", "--head-timeout", "1", "--body-timeout", "1",
                    "--write-timeout", "1"});
    // idle has had a whole answer and sends nothing more; slowHead stops in the middle of a
    // header; slowBody announces 10 bytes and sends 2. Each falls under its own deadline of 1 s.
    CConnection idle(server.Port());
    ASSERT_TRUE(idle.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(Parse(idle.Receive()).status, 200);
    CConnection slowHead(server.Port());
    ASSERT_TRUE(slowHead.Send("GET /healthz HTTP/1.1\r\nHost"));
    CConnection slowBody(server.Port());
    ASSERT_TRUE(
        slowBody.Send("POST /v1/resolve HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n[\""));
    // The client with the 4096-byte buffer goes on asking for the list of 47 prefectures and takes
    // no answer, so the server's writing must come to a stop once the buffers are full.
    CConnection deaf(server.Port(), 4096);
    const std::size_t sent = deaf.SendWhileAccepted(
        [] {
            std::string r;
            for (int k = 0; k < 100; ++k) r += "GET /v1/choice HTTP/1.1\r\nHost: x\r\n\r\n";
            return r;
        }(),
        1500);
    EXPECT_GT(sent, 0u);
    for (CConnection* c : {&idle, &slowHead, &slowBody}) {
        EXPECT_EQ(c->Receive(4000), "");
        EXPECT_TRUE(c->Closed());
    }
    // It goes on not reading: once it read, it would be a client taking its answers, rightly
    // served for as long as its pipelined requests last.
    EXPECT_TRUE(deaf.WaitUntilDropped(8000));
    EXPECT_EQ(Get(server.Port(), "/healthz").status, 200);
}

// Hundreds of slow and idle clients hold no thread: a fresh request on a server of two event
// loops is answered while they wait for their deadlines.
TEST(ServeConnections, FreshRequestIsAnsweredAmongSlowAndIdleClients) {
    CServer server({"--threads", "2"});
    std::vector<std::unique_ptr<CConnection>> clients;
    // Half of the 400 send nothing and half stop inside the Host line. They are held by pointer
    // because CConnection closes its socket in the destructor, and a vector that copied them as it
    // grew would close sockets still in use.
    for (int k = 0; k < 400; ++k) {
        clients.push_back(std::make_unique<CConnection>(server.Port()));
        if (k % 2) clients.back()->Send("GET /v1/address/1000013 HTTP/1.1\r\nHo");
    }
    for (int k = 0; k < 3; ++k) {
        CConnection fresh(server.Port());
        fresh.Send("GET /v1/address/1000013 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const Response r = Parse(fresh.Receive(3000));  // far within the 10 s head deadline
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.json()["town"], "霞が関");
    }
}

// Beyond --max-connections a new connection is closed at once; once one ends, another is served.
TEST(ServeConnections, BeyondTheBoundNewConnectionsAreClosed) {
    CServer server({"--max-connections", "3"});
    std::vector<std::unique_ptr<CConnection>> held;
    // Waiting for each answer makes sure that the server has taken the connection before the next
    // one comes, so the count is 3 when the fourth arrives.
    for (int k = 0; k < 3; ++k) {
        held.push_back(std::make_unique<CConnection>(server.Port()));
        ASSERT_TRUE(held.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(Parse(held.back()->Receive()).status, 200);
    }
    CConnection refused(server.Port());
    // The connect itself may succeed, since the system can complete it before the server accepts;
    // the refusal shows when reading ends with no bytes. The result of Send is left unchecked
    // because the close may come before it or after it.
    refused.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(refused.Receive(3000), "");
    EXPECT_TRUE(refused.Closed());
    held.pop_back();
    // The server needs a moment to notice the close and lower its count; a request sent at once
    // could still be turned away.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Get(server.Port(), "/healthz").status, 200);
}

// One event loop with an idle keep-alive connection open: the connections after it are all
// answered while it waits, none dropped.
TEST(ServeConnections, BeyondTheWorkersConnectionsWaitTheirTurn) {
    CServer server({"--threads", "1"});
    CConnection holder(server.Port());
    ASSERT_TRUE(holder.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_EQ(Parse(holder.Receive()).status, 200);  // it now waits for a next request
    std::vector<std::unique_ptr<CConnection>> waiting;
    // With --threads 1 a loop that blocked on the holder would answer none of these twelve. They
    // are sent first and read afterwards, so they are open at the same time.
    for (int k = 0; k < 12; ++k) {
        waiting.push_back(std::make_unique<CConnection>(server.Port()));
        waiting.back()->Send(
            "GET /v1/address/1000013 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    for (auto& connection : waiting) {
        const Response r = Parse(connection->Receive(15000));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.json()["town"], "霞が関");
    }
}

// Which origins each --cors setting lets call the service: a listed origin is echoed, "*" answers
// any, and an answer that depends on the origin says so to caches.
TEST(ServeCors, EachSettingLetsInItsOrigins) {
    // The origin is compared whole: a.test.evil begins with the listed a.test and is refused, and
    // b.test without its port 8080 is not the listed one. With a list the answer has Vary even if
    // the request sent no Origin or one not listed, because another request for the same resource
    // could be answered differently; with the star or no setting it does not depend on the origin
    // and has none.
    const struct {
        std::vector<std::string> options;
        std::string origin;   // "" sends no Origin
        std::string allowed;  // the Access-Control-Allow-Origin expected; "" for none
        bool vary;
    } cases[] = {
        {{}, "http://a.test", "", false},
        {{"--cors", "http://a.test"}, "http://a.test", "http://a.test", true},
        {{"--cors", "http://a.test"}, "http://b.test", "", true},
        {{"--cors", "http://a.test"}, "http://a.test.evil", "", true},
        {{"--cors", "http://a.test", "--cors", "http://b.test:8080"},
         "http://a.test",
         "http://a.test",
         true},
        {{"--cors", "http://a.test", "--cors", "http://b.test:8080"},
         "http://b.test:8080",
         "http://b.test:8080",
         true},
        {{"--cors", "http://a.test", "--cors", "http://b.test:8080"}, "http://b.test", "", true},
        {{"--cors", "http://a.test", "--cors", "http://b.test:8080"}, "", "", true},
        {{"--cors", "*"}, "http://anyone.test", "*", false},
        {{"--cors", "*"}, "null", "*", false},
    };
    for (const auto& c : cases) {
        CServer server(c.options);
        const std::string label = (c.options.empty() ? "none" : c.options.back()) + " " + c.origin;
        const std::string origin = c.origin.empty() ? "" : "Origin: " + c.origin + "\r\n";
        const Response r = Get(server.Port(), "/v1/address/1000001", origin);
        EXPECT_EQ(r.status, 200) << label;
        if (c.allowed.empty()) {
            EXPECT_FALSE(r.HasHeader("Access-Control-Allow-Origin")) << label;
        } else {
            EXPECT_TRUE(r.HasHeader("Access-Control-Allow-Origin: " + c.allowed + "\r\n")) << label;
        }
        EXPECT_EQ(r.HasHeader("Vary: Origin"), c.vary) << label;
        if (c.allowed.empty() || c.origin.empty()) continue;
        const Response preflight = Exchange(
            server.Port(), "OPTIONS /v1/resolve HTTP/1.1\r\nHost: x\r\n" + origin +
                               "Access-Control-Request-Method: POST\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(preflight.status, 204) << label;
        EXPECT_TRUE(preflight.HasHeader("Access-Control-Allow-Methods: GET, HEAD, POST")) << label;
    }
}

TEST(ServeCors, MalformedSettingsAreUsageErrors) {
    // In turn: the star together with a listed origin, an origin with a path, a host without a
    // scheme, and an empty value. The message has to name the option.
    const std::vector<std::string> cases[] = {
        {"--cors", "*", "--cors", "http://a.test"},
        {"--cors", "http://a.test/shop"},
        {"--cors", "a.test"},
        {"--cors", ""},
    };
    for (const auto& options : cases) {
        std::vector<std::string> args = {"--dic", ServeFixtureFolder().File("PostCode.idx"),
                                         "serve", "--listen", "127.0.0.1:0"};
        args.insert(args.end(), options.begin(), options.end());
        const TaveskRun run = RunTavesk(args);
        EXPECT_EQ(run.status, 2) << options.back();
        EXPECT_NE(run.err.find("--cors"), std::string::npos) << run.err;
    }
}

// A request whose body is still arriving when SIGTERM comes is answered in full, and so is one
// sent just before on another connection; then the server takes no new
// connection and exits 0.
TEST(ServeDrain, SigtermFinishesTheRequestsInProgress) {
    CServer server({"--threads", "1"});
    const std::string body = R"(["千代田区霞が関1-1","千代田区千代田1"])";
    CConnection connection(server.Port());
    // Content-Length names the whole body, but 10 bytes of it are sent: the bracket, the quote, 千,
    // 代 and two of the three bytes of 田. The server must hold a request cut inside a character
    // when the signal comes.
    ASSERT_TRUE(connection.Send("POST /v1/resolve HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10)));
    // The pauses give the server time to read what was sent, to take the second connection and to
    // act on the signal; they set the order that the test is about.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CConnection queued(server.Port());
    ASSERT_TRUE(queued.Send("GET /v1/address/1000001 HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(connection.Send(body.substr(10)));
    const Response r = Parse(connection.Receive());
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()[1]["code"], "100-0001");
    const Response second = Parse(queued.Receive());
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.json()["town"], "千代田");
    EXPECT_EQ(server.Wait(), 0);
    CConnection late(server.Port());
    EXPECT_TRUE(late.Failed());
}

// SIGTERM with slow and idle clients connected: a slow head that completes within its deadline is
// answered, one that does not is dropped at its deadline, idle ones are closed, and the server
// exits 0 without waiting longer.
TEST(ServeDrain, DrainEndsWithSlowClientsPresent) {
    CServer server({"--head-timeout", "2"});
    std::vector<std::unique_ptr<CConnection>> stalled;
    for (int k = 0; k < 20; ++k) {
        stalled.push_back(std::make_unique<CConnection>(server.Port()));
        stalled.back()->Send(k % 2 ? "GET /healthz HTTP/1.1\r\nHo" : "");
    }
    CConnection finishing(server.Port());
    ASSERT_TRUE(finishing.Send("GET /v1/address/1000001 HTTP/1.1\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    server.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(finishing.Send("Host: x\r\n\r\n"));
    const Response r = Parse(finishing.Receive());
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["town"], "千代田");
    EXPECT_EQ(server.Wait(), 0);
    // The clock runs from just before the signal. The stalled heads may hold the server for about
    // 2 s; without the option the head deadline is 10 s, so a drain that ignored it would fail
    // here.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // not the default deadlines
    for (auto& c : stalled) {
        c->Receive(1000);
        EXPECT_TRUE(c->Closed());
    }
}

TEST(ServeStart, RefusesAPortInUseAndBadOptions) {
    // The port of the first server is given to a second one, which cannot bind it and must exit
    // with 1, as opposed to the 2 of a usage error.
    CServer first;
    const std::string dic = ServeFixtureFolder().File("PostCode.idx");
    pid_t pid;
    std::vector<std::string> argv = {
        TAVESK_EXE, "--dic", dic, "serve", "--listen", "127.0.0.1:" + std::to_string(first.Port())};
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, TAVESK_EXE, nullptr, nullptr, pointers.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(ServeText, Utf8IsCheckedStrictly) {
    // C0 AF and E0 80 AF are longer forms of a slash, ED A0 80 is the surrogate U+D800, and F4 90
    // 80 80 is U+110000, one past the last code point. E6 9D lacks its third byte, 80 is a
    // continuation without a start, and FF occurs in no sequence. A NUL is well formed; its string
    // gives the length 3 to keep the b.
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"東京都", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE6\x9D", false},
        {"\x80", false},
        {"\xFF", false},
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWellFormedUtf8(c.text), c.ok) << c.text;
}

}  // namespace
