/*
 * Sockets are non-blocking, and WaitSocket does the waiting in short slices so that a hook can
 * stop it. On top of that, Wire runs one exchange at a time: the Put calls fill an output buffer,
 * Send flushes it and starts the reply's clock and byte count, and Word, String and Bytes draw on
 * an input buffer that Fill refills. Failures pass through Fail, which records the reason and
 * closes the socket, so callers need only hand back false.
 */
#include "sane_wire.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>

namespace sane {
namespace {

// Also the longest a stop request goes unnoticed during a wait.
constexpr DWORD kSliceMs = 100;
constexpr size_t kReadChunk = 64 * 1024;

bool StartWinsock() {
    // Set only on success, so a failed start is tried again on the next connect.
    static bool started = false;
    if (started) return true;
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    return started;
}

std::string SocketError(const char* what, int code) {
    char text[96];
    snprintf(text, sizeof text, "%s (Winsock error %d)", what, code);
    return text;
}

}  // namespace

// The hook is asked before the clock, so a stop wins over a time-out that falls due in the same
// round. A time-out of 0 returns TimedOut without polling the socket.
Wait WaitSocket(SOCKET s, bool write, DWORD timeoutMs, WaitHook hook, void* context) {
    DWORD start = GetTickCount();
    for (bool first = true;; first = false) {
        // The hook runs once a slice has passed empty: a reply already there
        // is read without a look at the message queue.
        if (!first && hook && !hook(context)) return Wait::Stopped;
        // Unsigned subtraction stays right when the tick counter wraps around to zero.
        DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return Wait::TimedOut;
        DWORD slice = timeoutMs - spent < kSliceMs ? timeoutMs - spent : kSliceMs;
        fd_set set, errors;
        FD_ZERO(&set);
        FD_SET(s, &set);
        FD_ZERO(&errors);
        // Winsock reports a failed non-blocking connect in this set, not in the write set; without
        // it a refusal would look like a time-out.
        FD_SET(s, &errors);
        timeval tv{static_cast<long>(slice / 1000), static_cast<long>(slice % 1000) * 1000};
        int n = select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &tv);
        if (n == SOCKET_ERROR) return Wait::Failed;
        // Data or room to write takes precedence over an error flagged at the same time; the send
        // or recv that follows will report it.
        if (n > 0) return FD_ISSET(s, &errors) && !FD_ISSET(s, &set) ? Wait::Failed : Wait::Ready;
    }
}

// The caller owns the returned socket, which stays non-blocking. Only IPv4 is looked up, and the
// first address found is the one used.
SOCKET ConnectTo(const char* host, uint16_t port, DWORD timeoutMs, std::string* why, WaitPolicy policy) {
    if (!StartWinsock()) {
        *why = "Winsock could not be started";
        return INVALID_SOCKET;
    }
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[8];
    snprintf(service, sizeof service, "%u", static_cast<unsigned>(port));
    if (getaddrinfo(host, service, &hints, &found) != 0 || !found) {
        *why = std::string("the host name ") + host + " is not known";
        return INVALID_SOCKET;
    }
    SOCKET s = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (s == INVALID_SOCKET) {
        *why = SocketError("no socket", WSAGetLastError());
        freeaddrinfo(found);
        return INVALID_SOCKET;
    }
    // A large receive buffer: pages stream in with fewer wake-ups.
    int buffer = 4 * 1024 * 1024;
    // Set before connect, because the TCP window scale is agreed during the handshake.
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    // Non-blocking throughout: every wait goes through select with a bound.
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
    int r = connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    if (r == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        *why = SocketError("the connection was refused", WSAGetLastError());
        closesocket(s);
        return INVALID_SOCKET;
    }
    // WSAEWOULDBLOCK means the handshake is under way: writable signals its end, and SO_ERROR
    // tells whether it succeeded.
    if (r == SOCKET_ERROR) {
        Wait w = WaitSocket(s, true, timeoutMs, policy.hook, policy.context);
        int error = 0;
        int len = sizeof error;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
        if (w != Wait::Ready || error != 0) {
            *why = w == Wait::TimedOut ? "the server did not answer in time"
                   : w == Wait::Stopped ? "the connection was stopped"
                                        : SocketError("the connection was refused", error);
            closesocket(s);
            return INVALID_SOCKET;
        }
    }
    // Requests are small and each waits for its reply, so holding back short packets would only
    // add delay.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    return s;
}

bool SendAll(SOCKET s, const uint8_t* data, size_t n, DWORD timeoutMs, WaitPolicy policy) {
    while (n > 0) {
        // send may accept just part of the data; the loop goes on from there, and a full send
        // buffer leads to a wait for room.
        int sent = send(s, reinterpret_cast<const char*>(data), static_cast<int>(n), 0);
        if (sent == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK ||
                WaitSocket(s, true, timeoutMs, policy.hook, policy.context) != Wait::Ready)
                return false;
            continue;
        }
        data += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

void CloseSocket(SOCKET* s) {
    // Resetting the handle makes a second close harmless, which Wire relies on: Fail, Close and
    // the destructor can follow one another.
    if (*s == INVALID_SOCKET) return;
    closesocket(*s);
    *s = INVALID_SOCKET;
}

bool Wire::Connect(const char* host, uint16_t port, DWORD connectMs, DWORD readMs) {
    // Drops the old socket and its unread bytes, which would otherwise be taken for the new
    // server's first reply.
    Close();
    readMs_ = readMs;
    host_ = host;
    tooLarge_ = stopped_ = false;
    socket_ = ConnectTo(host, port, connectMs, &error_, policy_);
    // ConnectTo returns no reason code, so the hook is asked once more whether a stop caused the
    // failure. A hook therefore has to keep returning false once it has asked for a stop.
    stopped_ = socket_ == INVALID_SOCKET && policy_.hook && !policy_.hook(policy_.context);
    return Connected();
}

// Unsent and unread bytes go with the socket, but the error text stays for Error().
void Wire::Close() {
    CloseSocket(&socket_);
    out_.clear();
    in_.clear();
    inAt_ = 0;
}

bool Wire::Fail(const std::string& why) {
    error_ = why;
    Close();
    return false;
}

bool Wire::Spend(size_t n) {
    if (!Connected()) return false;
    // Written as a subtraction because adding a huge `n` could wrap around; replyBytes_ never
    // exceeds the limit, so the difference cannot go negative.
    if (n > kMaxReplyBytes - replyBytes_) {
        tooLarge_ = true;
        return Fail("the server's reply is too large (more than " + std::to_string(kMaxReplyBytes >> 20) + " MB)");
    }
    replyBytes_ += n;
    return true;
}

void Wire::PutWord(int32_t value) {
    // Big-endian order: 6 goes out as 00 00 00 06. The unsigned copy gives negative values a
    // defined bit pattern, so -1 becomes four FF bytes.
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    out_.insert(out_.end(), b, b + 4);
}

void Wire::PutString(const char* text) {
    if (!text) {
        PutWord(0);
        return;
    }
    // "ab" travels as length 3 and three bytes, and an empty string as length 1 and a NUL, which
    // keeps it distinct from null with its length 0.
    size_t n = strlen(text) + 1;  // the terminator travels too
    PutWord(static_cast<int32_t>(n));
    out_.insert(out_.end(), text, text + n);
}

// Writes no length; the caller puts it first with PutWord.
void Wire::PutBytes(const void* data, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), b, b + n);
}

bool Wire::Send() {
    tooLarge_ = stopped_ = false;
    bool ok = Connected() && SendAll(socket_, out_.data(), out_.size(), readMs_, policy_);
    // A request may have carried an authorization: no copy stays behind.
    SecureZeroMemory(out_.data(), out_.size());
    // Emptied after a failure too, or the next request would start with the remains of this one.
    out_.clear();
    // The reply's bounds start with its request.
    sentAt_ = GetTickCount();
    replyBytes_ = 0;
    if (ok) return true;
    if (!Connected()) {
        // An earlier reason is kept, since it tells why the connection ended.
        if (error_.empty()) error_ = "the connection to the server is closed";
        return false;
    }
    stopped_ = policy_.hook && !policy_.hook(policy_.context);
    return Fail(stopped_ ? "the exchange was stopped" : "the connection to the server broke");
}

// True means the connection still stands, not that bytes arrived: a wake-up without data also
// returns true, and Bytes simply calls again until the time-out.
bool Wire::Fill() {
    if (!Connected()) return false;
    if (inAt_ == in_.size()) {
        in_.clear();
        inAt_ = 0;
    }
    // One bound for the whole reply: a server that trickles it byte by byte
    // ends like one that says nothing.
    DWORD spent = GetTickCount() - sentAt_;
    // Testing first keeps the unsigned difference from wrapping into a very long wait.
    Wait w = spent >= readMs_ ? Wait::TimedOut
                              : WaitSocket(socket_, false, readMs_ - spent, policy_.hook, policy_.context);
    if (w == Wait::Stopped) {
        stopped_ = true;
        return Fail("the exchange was stopped");
    }
    if (w != Wait::Ready)
        return Fail(w == Wait::TimedOut ? "the server did not answer in time (" + std::to_string(readMs_) + " ms)"
                                        : std::string("the connection broke"));
    size_t at = in_.size();
    // recv writes straight into the enlarged buffer, which is then cut back to what arrived; a
    // result of 0 is the server's orderly close.
    in_.resize(at + kReadChunk);
    int got = recv(socket_, reinterpret_cast<char*>(in_.data() + at), static_cast<int>(kReadChunk), 0);
    if (got <= 0) {
        in_.resize(at);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return true;
        return Fail("the server closed the connection");
    }
    in_.resize(at + static_cast<size_t>(got));
    return true;
}

bool Wire::Bytes(uint8_t* out, size_t n) {
    // The full amount is charged before the first byte is copied, so an oversized request fails
    // without waiting for data.
    if (!Spend(n)) return false;
    while (n > 0) {
        if (inAt_ == in_.size() && !Fill()) return false;
        size_t have = in_.size() - inAt_;
        size_t take = have < n ? have : n;
        memcpy(out, in_.data() + inAt_, take);
        inAt_ += take;
        out += take;
        n -= take;
    }
    return true;
}

bool Wire::Word(int32_t* value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                                  static_cast<uint32_t>(b[2]) << 8 | b[3]);
    return true;
}

bool Wire::String(std::string* text) {
    int32_t n = 0;
    if (!Word(&n)) return false;
    text->clear();
    // A server that sends nonsense lengths is cut off, not believed.
    if (n < 0 || n > (1 << 20)) return Fail("the server sent a malformed reply");
    // The string object counts as well as its characters; otherwise a long list of empty strings
    // would cost 4 bytes each on the wire and far more in memory.
    if (!Spend(sizeof(std::string))) return false;
    text->resize(static_cast<size_t>(n));
    if (n > 0 && !Bytes(reinterpret_cast<uint8_t*>(&(*text)[0]), static_cast<size_t>(n))) return false;
    // Drops the terminator that travels with the text: "flatbed" arrives as 8 bytes and keeps 7.
    size_t end = text->find('\0');
    if (end != std::string::npos) text->resize(end);
    return true;
}

}  // namespace sane
