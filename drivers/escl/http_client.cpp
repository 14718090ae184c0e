#include "http_client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace escl {
namespace {

constexpr DWORD kReadPiece = 256 * 1024;
// After a request is closed WinHTTP still tells of the handle's end; the
// transfer's record must live until then.
constexpr DWORD kClosingWaitMs = 5000;

std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string Narrow(const wchar_t* text, size_t n) {
    if (n == 0) return std::string();
    int k = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(k > 0 ? k : 0), '\0');
    if (k > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), &out[0], k, nullptr, nullptr);
    return out;
}

std::string ErrorText(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT: return "no answer came in time";
        case ERROR_WINHTTP_CANNOT_CONNECT: return "the connection was refused or could not be made";
        case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection broke";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the host name is not known";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the answer was not HTTP";
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            return "the secure connection failed: the device's certificate is not trusted (a device's own "
                   "certificate is accepted only when the setting AcceptUntrustedCertificate is on)";
        default: return "WinHTTP error " + std::to_string(code);
    }
}

// One request, shared with WinHTTP's threads: they write it until `done` is
// set and it is freed only after the handle's closing has been told.
struct Transfer {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile LONG finished = 0;
    Outcome outcome = Outcome::Failed;
    DWORD error = 0;
    size_t maxBody = 0;
    long long expected = -1;  // Content-Length, when given
    HttpReply* reply = nullptr;
    std::vector<uint8_t> piece;

    ~Transfer() {
        if (done) CloseHandle(done);
        if (closed) CloseHandle(closed);
    }
    void Finish(Outcome o, DWORD code = 0) {
        if (InterlockedExchange(&finished, 1)) return;
        outcome = o;
        error = code;
        SetEvent(done);
    }
};

std::string Header(HINTERNET request, DWORD which) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0 || bytes > 64 * 1024) return "";
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, &text[0], &bytes, WINHTTP_NO_HEADER_INDEX))
        return "";
    return Narrow(text.c_str(), bytes / sizeof(wchar_t));
}

void OnHeaders(HINTERNET request, Transfer* t) {
    if (t->finished) return;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        t->Finish(Outcome::Failed, GetLastError());
        return;
    }
    t->reply->status = status;
    t->reply->location = Header(request, WINHTTP_QUERY_LOCATION);
    t->reply->contentType = Header(request, WINHTTP_QUERY_CONTENT_TYPE);
    t->reply->retryAfter = Header(request, WINHTTP_QUERY_RETRY_AFTER);
    std::string length = Header(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!length.empty()) {
        unsigned long long n = strtoull(length.c_str(), nullptr, 10);
        if (n > t->maxBody) {
            t->Finish(Outcome::TooLarge);
            return;
        }
        t->expected = static_cast<long long>(n);
    }
    if (!WinHttpQueryDataAvailable(request, nullptr)) t->Finish(Outcome::Failed, GetLastError());
}

void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    Transfer* t = reinterpret_cast<Transfer*>(context);
    if (!t) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            if (!WinHttpReceiveResponse(handle, nullptr)) t->Finish(Outcome::Failed, GetLastError());
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: OnHeaders(handle, t); break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
            DWORD n = info ? *static_cast<DWORD*>(info) : 0;
            if (t->finished) break;
            if (n == 0) {
                t->Finish(Outcome::Done);
                break;
            }
            if (t->reply->body.size() + n > t->maxBody) {
                t->Finish(Outcome::TooLarge);
                break;
            }
            DWORD want = n < kReadPiece ? n : kReadPiece;
            t->piece.resize(want);
            if (!WinHttpReadData(handle, t->piece.data(), want, nullptr)) t->Finish(Outcome::Failed, GetLastError());
            break;
        }
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            if (t->finished) break;
            if (length == 0) {
                t->Finish(Outcome::Done);
                break;
            }
            if (t->reply->body.size() + length > t->maxBody) {
                t->Finish(Outcome::TooLarge);
                break;
            }
            t->reply->body.insert(t->reply->body.end(), t->piece.data(), t->piece.data() + length);
            if (!WinHttpQueryDataAvailable(handle, nullptr)) t->Finish(Outcome::Failed, GetLastError());
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            const WINHTTP_ASYNC_RESULT* r = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
            t->Finish(Outcome::Failed, r ? r->dwError : 0);
            break;
        }
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: SetEvent(t->closed); break;
    }
}

// Every message waiting, dispatched; false when the thread is asked to quit.
bool PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

// Waits for `event` (none: just the time) until `ms` have passed, pumping messages.
enum class Waited { Signalled, TimedOut, Stopped };
Waited WaitPumping(HANDLE event, DWORD ms, StopCheck stop) {
    DWORD start = GetTickCount();
    for (;;) {
        if (stop && stop()) return Waited::Stopped;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return Waited::TimedOut;
        DWORD left = ms - elapsed;
        DWORD r = MsgWaitForMultipleObjects(event ? 1 : 0, event ? &event : nullptr, FALSE, left < 100 ? left : 100,
                                            QS_ALLINPUT);
        if (event && r == WAIT_OBJECT_0) return Waited::Signalled;
        if (!PumpMessages()) return Waited::Stopped;
    }
}

}  // namespace

bool PausePumping(DWORD ms, StopCheck stop) { return WaitPumping(nullptr, ms, stop) != Waited::Stopped; }

bool HttpClient::Open(const char* url, DWORD connectMs, DWORD readMs, bool acceptUntrusted, std::string* why) {
    Close();
    std::wstring wide = Wide(url ? url : "");
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = L"", path[2048] = L"";
    parts.lpszHostName = host;
    parts.dwHostNameLength = ARRAYSIZE(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = ARRAYSIZE(path);
    if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || !host[0]) {
        *why = std::string("\"") + (url ? url : "") +
               "\" is not a scanner's address: it must read like http://host:port/eSCL or https://host/eSCL";
        return false;
    }
    secure_ = parts.nScheme == INTERNET_SCHEME_HTTPS;
    acceptUntrusted_ = acceptUntrusted;
    root_ = Narrow(path, wcslen(path));
    while (!root_.empty() && root_.back() == '/') root_.pop_back();
    url_ = url;
    session_ = WinHttpOpen(L"mivora eSCL scan driver/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (!session_) {
        *why = "WinHTTP could not be started (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    WinHttpSetTimeouts(session_, static_cast<int>(connectMs), static_cast<int>(connectMs), static_cast<int>(readMs),
                       static_cast<int>(readMs));
    WinHttpSetStatusCallback(session_, OnStatus,
                             WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0);
    connect_ = WinHttpConnect(session_, host, parts.nPort, 0);
    if (!connect_) {
        *why = "WinHTTP could not address " + url_ + " (error " + std::to_string(GetLastError()) + ")";
        Close();
        return false;
    }
    return true;
}

void HttpClient::Close() {
    // No call into this DLL after the handles go: it may be unloaded next.
    for (HINTERNET h : {connect_, session_})
        if (h) WinHttpSetStatusCallback(h, nullptr, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    if (connect_) WinHttpCloseHandle(connect_);
    if (session_) WinHttpCloseHandle(session_);
    connect_ = session_ = nullptr;
}

Outcome HttpClient::Request(const wchar_t* verb, const std::string& path, const std::string& body,
                            const Limits& limits, StopCheck stop, HttpReply* reply, std::string* why) {
    *reply = HttpReply{};
    if (!connect_) {
        *why = "the scanner's address is not set";
        return Outcome::Failed;
    }
    Transfer* t = new Transfer;
    t->reply = reply;
    t->maxBody = limits.maxBody;
    std::wstring wpath = Wide(path);
    HINTERNET request = WinHttpOpenRequest(connect_, verb, wpath.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, secure_ ? WINHTTP_FLAG_SECURE : 0);
    if (!request || !t->done || !t->closed) {
        *why = "WinHTTP could not make the request (error " + std::to_string(GetLastError()) + ")";
        if (request) {
            WinHttpCloseHandle(request);  // no context yet: nothing will be told
        }
        delete t;
        return Outcome::Failed;
    }
    if (secure_ && acceptUntrusted_) {
        // The administrator chose to accept a device's own certificate.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                      SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
        WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(t);
    WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    const wchar_t* headers = body.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : L"Content-Type: text/xml\r\n";
    BOOL sent = WinHttpSendRequest(request, headers, body.empty() ? 0 : static_cast<DWORD>(-1L),
                                   body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
                                   static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), context);
    if (!sent) t->Finish(Outcome::Failed, GetLastError());
    Waited w = WaitPumping(t->done, limits.deadlineMs, stop);
    // Nothing more is taken once the caller has given up.
    t->Finish(w == Waited::Stopped ? Outcome::Stopped : Outcome::TimedOut);
    WinHttpCloseHandle(request);
    Outcome outcome = t->outcome;
    DWORD error = t->error;
    bool cut = outcome == Outcome::Done && t->expected >= 0 &&
               static_cast<unsigned long long>(t->expected) != reply->body.size();
    if (WaitPumping(t->closed, kClosingWaitMs, nullptr) == Waited::Signalled) {
        delete t;
    }
    // Else WinHTTP may still write into it: it is left, not freed under a live callback.
    if (cut) {
        outcome = Outcome::Failed;
        error = ERROR_WINHTTP_CONNECTION_ERROR;
    }
    switch (outcome) {
        case Outcome::Done: break;
        case Outcome::Stopped: *why = "stopped"; break;
        case Outcome::TimedOut: {
            char seconds[32];
            snprintf(seconds, sizeof seconds, "%g", limits.deadlineMs / 1000.0);
            *why = std::string("the answer did not come whole within ") + seconds + " s";
            reply->body.clear();
            break;
        }
        case Outcome::TooLarge:
            *why = "the answer is larger than the " + std::to_string(limits.maxBody / 1024) + " KB the driver takes";
            reply->body.clear();
            break;
        case Outcome::Failed:
            *why = ErrorText(error);
            reply->body.clear();
            break;
    }
    return outcome;
}

std::string ResolveLocation(const std::string& location, const std::string& requestPath) {
    std::string loc = location;
    while (!loc.empty() && (loc.back() == ' ' || loc.back() == '\r' || loc.back() == '\n')) loc.pop_back();
    if (loc.empty()) return "";
    std::string path;
    size_t scheme = loc.find("://");
    if (scheme != std::string::npos && loc.find('/') > scheme) {
        size_t slash = loc.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : loc.substr(slash);
    } else if (loc[0] == '/') {
        path = loc;
    } else {
        path = requestPath.substr(0, requestPath.find_last_of('/') + 1) + loc;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.find("..") != std::string::npos || path.find_first_of(" \t\r\n?#") != std::string::npos) return "";
    return path;
}

}  // namespace escl
