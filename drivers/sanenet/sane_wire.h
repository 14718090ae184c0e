// TCP to a SANE server through Winsock: connecting and waiting with time-outs
// (nothing here blocks without a bound), and the word and string encoding of
// the control connection.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sane {

// Called between waits of at most a tenth of a second; false ends the wait
// (a stop was asked for).
using WaitHook = bool (*)(void* context);

enum class Wait { Ready, TimedOut, Failed, Stopped };

// What runs between the slices of a wait, and its context.
struct WaitPolicy {
    WaitHook hook = nullptr;
    void* context = nullptr;
};

// Far beyond what any device describes (a scanner's options and lists are tens
// of kilobytes): a reply that would hold more is refused, not stored.
constexpr size_t kMaxReplyBytes = 16u * 1024 * 1024;

// A connected stream socket or INVALID_SOCKET with `why` filled.
SOCKET ConnectTo(const char* host, uint16_t port, DWORD timeoutMs, std::string* why, WaitPolicy policy = {});
// Readable (or writable) within timeoutMs; the hook runs after every slice that passed empty.
Wait WaitSocket(SOCKET s, bool write, DWORD timeoutMs, WaitHook hook = nullptr, void* context = nullptr);
// Sends everything or fails within the time-out.
bool SendAll(SOCKET s, const uint8_t* data, size_t n, DWORD timeoutMs, WaitPolicy policy = {});
void CloseSocket(SOCKET* s);

// The control connection: requests are built word by word and sent at once;
// replies are read through a buffer. The whole reply to a request is due within
// the read time-out and may hold at most kMaxReplyBytes (what the client keeps
// of it is charged through Spend too). Any failure closes the connection and
// every later call fails until Connect succeeds again.
class Wire {
public:
    Wire() = default;
    ~Wire() { Close(); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // Every wait of the connection runs `policy`'s hook; a stop it asks for fails the exchange.
    void SetWaitPolicy(WaitPolicy policy) { policy_ = policy; }
    bool Connect(const char* host, uint16_t port, DWORD connectMs, DWORD readMs);
    void Close();
    bool Connected() const { return socket_ != INVALID_SOCKET; }
    // Why the last connect or exchange failed.
    const std::string& Error() const { return error_; }
    const std::string& Host() const { return host_; }

    void PutWord(int32_t value);
    void PutString(const char* text);  // null travels as the null string
    void PutBytes(const void* data, size_t n);
    bool Send();

    bool Word(int32_t* value);
    bool String(std::string* text);  // the null string reads as empty
    bool Bytes(uint8_t* out, size_t n);
    // Counts `n` bytes the client keeps of the reply against its bound; false
    // (the connection closed) when the reply grows beyond it.
    bool Spend(size_t n);
    // Closes the connection with why it failed; false.
    bool Fail(const std::string& why);
    // The last exchange failed because the server's reply was too large or a stop was asked for.
    bool ReplyTooLarge() const { return tooLarge_; }
    bool Stopped() const { return stopped_; }

private:
    bool Fill();

    SOCKET socket_ = INVALID_SOCKET;
    DWORD readMs_ = 0;
    WaitPolicy policy_;
    DWORD sentAt_ = 0;        // when the request of the reply under way went out
    size_t replyBytes_ = 0;   // what the reply under way holds so far
    bool tooLarge_ = false, stopped_ = false;
    std::string host_;
    std::string error_;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> in_;
    size_t inAt_ = 0;
};

}  // namespace sane
