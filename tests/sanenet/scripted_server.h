// A SANE network server that misbehaves on purpose: connections on a free
// port of 127.0.0.1, each request answered with the next reply of a script
// (bytes as they travel), whatever it asked, slowly or endlessly if the
// script says so. What came in is kept.
#pragma once
#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace sanetest {

struct Reply {
    Reply(std::string b) : bytes(std::move(b)) {}  // NOLINT: a plain reply reads as its bytes
    Reply(std::string b, DWORD everyMs) : bytes(std::move(b)), byteEveryMs(everyMs) {}
    Reply(std::string b, std::string r, size_t n) : bytes(std::move(b)), repeat(std::move(r)), times(n) {}

    std::string bytes;
    DWORD byteEveryMs = 0;  // sent one byte at a time, this far apart
    std::string repeat;     // then these bytes `times` times, while the client takes them
    size_t times = 0;
};

class ScriptedServer {
public:
    // A server that `speaksFirst` (a data connection) sends the first reply at
    // once. `reconnect`, when given, is the script of a second connection.
    explicit ScriptedServer(std::vector<Reply> replies, bool speaksFirst = false, std::vector<Reply> reconnect = {});
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t Port() const { return port_; }
    // Everything the clients sent; read once they have disconnected.
    std::string Received();
    // Connections accepted so far.
    int Connections() const { return connections_; }

private:
    void Serve();
    bool ServeOne(const std::vector<Reply>& replies, bool speaksFirst);
    bool SendReply(SOCKET s, const Reply& reply);

    std::vector<Reply> replies_, reconnect_;
    bool speaksFirst_ = false;
    std::string received_;
    SOCKET listen_ = INVALID_SOCKET;
    std::atomic<SOCKET> client_{INVALID_SOCKET};
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    uint16_t port_ = 0;
    std::thread thread_;
};

// A word and a string as the protocol encodes them.
std::string W(int32_t v);
std::string S(const std::string& text);

// Replies of a device "test:0" that works, in the order the driver asks:
// INIT, GET_DEVICES, OPEN, GET_OPTION_DESCRIPTORS (`options`), the
// CONTROL_OPTION replies in `controls`, START (its data on `dataPort`),
// GET_PARAMETERS (`parameters`), CANCEL and CLOSE. Each can be swapped for a
// misbehaving one by its index (kReply...).
enum : size_t { kReplyInit, kReplyDevices, kReplyOpen, kReplyOptions };
std::vector<Reply> DeviceScript(uint16_t dataPort, Reply parameters, Reply options = Reply(W(0)),
                                std::vector<Reply> controls = {});
// GET_PARAMETERS: good, a gray last frame of these dimensions.
std::string ParametersReply(int32_t bytesPerLine, int32_t pixelsPerLine, int32_t lines, int32_t depth);
// A data stream of `bytes` in one record, the end mark and `status`.
std::string PageStream(const std::string& bytes, uint8_t status = 0);

}  // namespace sanetest
