// HTTP to one device through WinHTTP in its asynchronous mode: the
// transfer runs on WinHTTP's threads while the caller's thread waits for it
// pumping its messages, so that Stop works; every request has a deadline
// and a bound on the size of its reply.
#pragma once
#include <windows.h>
#include <winhttp.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace escl {

struct HttpReply {
    DWORD status = 0;
    std::string location, contentType, retryAfter;
    std::vector<uint8_t> body;
};

enum class Outcome { Done, Stopped, TimedOut, Failed, TooLarge };

// Polled between messages while a request or a pause waits; true stops it.
typedef bool (*StopCheck)();

struct Limits {
    DWORD deadlineMs;  // the whole request, from sending to the last byte
    size_t maxBody;
};

class HttpClient {
public:
    HttpClient() = default;
    ~HttpClient() { Close(); }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The device's root URL (http://host:port/eSCL); false with why when it
    // cannot be used. Nothing goes on the network yet.
    bool Open(const char* url, DWORD connectMs, DWORD readMs, bool acceptUntrusted, std::string* why);
    void Close();
    bool IsOpen() const { return connect_ != nullptr; }
    // "/eSCL" of http://host:port/eSCL.
    const std::string& RootPath() const { return root_; }
    const std::string& Url() const { return url_; }

    // `path` from the server's root ("/eSCL/ScanJobs"); `body` is sent as text/xml when not empty.
    Outcome Request(const wchar_t* verb, const std::string& path, const std::string& body, const Limits& limits,
                    StopCheck stop, HttpReply* reply, std::string* why);

private:
    HINTERNET session_ = nullptr;
    HINTERNET connect_ = nullptr;
    bool secure_ = false;
    bool acceptUntrusted_ = false;
    std::string root_, url_;
};

// Waits `ms`, pumping messages; false when stopped.
bool PausePumping(DWORD ms, StopCheck stop);

// The path on this server that a Location names: an absolute URL's path, an
// absolute path as it is, a relative one against `requestPath`; "" when unusable.
std::string ResolveLocation(const std::string& location, const std::string& requestPath);

}  // namespace escl
