/*
 * Plays a script of replies to a client over a loopback socket from a background thread, logs what
 * the client sends, and builds the bytes such scripts are made of. The constructor is already
 * listening when it starts the thread, so a client can connect as soon as the object exists. The
 * thread serves one connection, then perhaps a second. The log has no lock: Received joins the
 * thread before reading it.
 */
#include "scripted_server.h"

#include <utility>

namespace sanetest {

ScriptedServer::ScriptedServer(std::vector<Reply> replies, bool speaksFirst, std::vector<Reply> reconnect)
    : replies_(std::move(replies)), reconnect_(std::move(reconnect)), speaksFirst_(speaksFirst) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listen_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    // The zeroed address asks for port 0, so the system picks a free one; getsockname reads it
    // back.
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, 1);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
    // A test that ended early leaves no thread trickling into a closed socket.
    stop_ = true;
    SOCKET s = client_;
    // Wakes a recv or send the thread is blocked in, so the join can finish; ServeOne still closes
    // the socket.
    if (s != INVALID_SOCKET) shutdown(s, SD_BOTH);
    closesocket(listen_);
    if (thread_.joinable()) thread_.join();
    WSACleanup();
}

std::string ScriptedServer::Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
}

void ScriptedServer::Serve() {
    // A first script that broke off early still allows the second connection; a client that never
    // came, or a stop, does not.
    if (ServeOne(replies_, speaksFirst_) && !reconnect_.empty()) ServeOne(reconnect_, false);
}

bool ScriptedServer::SendReply(SOCKET s, const Reply& reply) {
    if (reply.byteEveryMs) {
        for (char c : reply.bytes) {
            if (stop_ || send(s, &c, 1, 0) != 1) return false;
            Sleep(reply.byteEveryMs);
        }
    } else if (send(s, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0) !=
               static_cast<int>(reply.bytes.size())) {
        return false;
    }
    // A huge count ends once the client closes, because send then fails.
    for (size_t i = 0; i < reply.times; ++i)
        if (stop_ || send(s, reply.repeat.data(), static_cast<int>(reply.repeat.size()), 0) !=
                         static_cast<int>(reply.repeat.size()))
            return false;
    return true;
}

bool ScriptedServer::ServeOne(const std::vector<Reply>& replies, bool speaksFirst) {
    // A client that fails the test by never coming or never closing does not hang it.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listen_, &ready);
    timeval wait{10, 0};
    if (select(0, &ready, nullptr, nullptr, &wait) != 1) return false;
    SOCKET s = accept(listen_, nullptr, nullptr);
    if (s == INVALID_SOCKET) return false;
    ++connections_;
    client_ = s;
    DWORD recvMs = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&recvMs), sizeof recvMs);
    char buffer[4096];
    int got = 0;
    for (size_t i = 0; i < replies.size() && !stop_; ++i) {
        // Each receive counts as one request, whatever its length; only a first reply that speaks
        // first skips the wait.
        bool asked = i > 0 || !speaksFirst;
        if (asked && (got = recv(s, buffer, sizeof buffer, 0)) <= 0) break;
        if (asked) received_.append(buffer, static_cast<size_t>(got));
        if (!SendReply(s, replies[i])) break;
    }
    while (!stop_ && (got = recv(s, buffer, sizeof buffer, 0)) > 0) received_.append(buffer, static_cast<size_t>(got));
    client_ = INVALID_SOCKET;
    closesocket(s);
    return !stop_;
}

std::string W(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                       static_cast<char>(u)};
    return std::string(b, 4);
}

// The length counts the closing NUL: "scan" becomes 00 00 00 05, four letters and 00, and an empty
// text has length 1.
std::string S(const std::string& text) { return W(static_cast<int32_t>(text.size() + 1)) + text + '\0'; }

std::vector<Reply> DeviceScript(uint16_t dataPort, Reply parameters, Reply options, std::vector<Reply> controls) {
    const int32_t good = 0, versionCode = (1 << 24) | 3;
    std::vector<Reply> replies = {W(good) + W(versionCode),
                                  // one device, then the null entry
                                  W(good) + W(2) + W(0) + S("test:0") + S("Noname") + S("scripted") +
                                      S("virtual device") + W(1),
                                  W(good) + W(0) + W(0),  // OPEN: handle 0, no resource
                                  std::move(options)};
    // Inserted after the first four replies, so the kReply indexes hold for any number of
    // controls; START sits at 4 plus that number.
    for (Reply& r : controls) replies.push_back(std::move(r));
    replies.push_back(W(good) + W(dataPort) + W(0x1234) + W(0));  // START
    replies.push_back(std::move(parameters));
    replies.push_back(W(0));  // CANCEL
    replies.push_back(W(0));  // CLOSE
    return replies;
}

std::string ParametersReply(int32_t bytesPerLine, int32_t pixelsPerLine, int32_t lines, int32_t depth) {
    // status, format (gray), last frame, bytes a line, pixels a line, lines, depth
    return W(0) + W(0) + W(1) + W(bytesPerLine) + W(pixelsPerLine) + W(lines) + W(depth);
}

// Empty input gives no record at all, just the end mark and status; "ab" gives 00 00 00 02 61 62
// FF FF FF FF 00.
std::string PageStream(const std::string& bytes, uint8_t status) {
    return (bytes.empty() ? std::string() : W(static_cast<int32_t>(bytes.size())) + bytes) + W(-1) +
           static_cast<char>(status);
}

}  // namespace sanetest
