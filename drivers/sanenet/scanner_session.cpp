#include "scanner_session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "blank_page.h"
#include "driver_box.h"
#include "despeckle.h"
#include "g4_encode.h"
#include "message_pump.h"
#include "page_blocks.h"
#include "sanenet_settings.h"
#include "support/copy_text.h"

namespace {

constexpr size_t kReadBytes = 1024 * 1024;  // one recv; small reads cost dearly under Wine
constexpr size_t kBlockBytes = 64 * 1024;   // blocks of a page of unknown length
constexpr DWORD kPumpEveryMs = 50;
// As much as a 32-bit process can be sure to hold with its other memory: a larger
// page (A4 at 1200 dpi in gray is about 140 MB) is refused, not half read.
constexpr size_t kMaxPageBytes = 256u * 1024 * 1024;
// Far wider than any scanner's line (17 inches at 9600 dpi are 163,200 pixels).
constexpr int32_t kMaxPixelsPerLine = 1 << 20;
const char kCaption[] = "SANE Network Scanner";

struct Session {
    sane::Client client;
    std::vector<sane::Device> devices;
    bool devicesFetched = false;
    int32_t handle = 0;
    bool deviceOpen = false;
    sane::Device device;
    std::vector<sane::OptionDescriptor> options;
    bool optionsSet = false;
    bool cancelDue = false;     // a START since the last CANCEL
    int32_t lastStart = sane::kGood;
    bool stop = false;
    bool accessDenied = false;  // the last OPEN was refused for the account
    std::string toldTooLarge;   // the refusal of a too large reply last told
    bool stoppable = false;  // a page request is under way: Stop ends its waits
    int busy = 0;            // exchanges under way: messages pumped meanwhile must not start others
    HWND owner = nullptr;
    std::string readBack;

    // The page delivered, kept until released.
    std::vector<uint8_t> data;
    RasterPage record{};
    // With blocksPending, the place in `data` where the next block of a page of unknown length
    // begins.
    size_t offset = 0;
    bool blocksPending = false;
};

// Touched only on the host's user-interface thread, so no lock.
Session g;
int32_t g_blankSkipped;  // since the driver was loaded

// An exchange with the server is under way; what the pumped messages ask for meanwhile waits.
class Busy {
public:
    Busy() { ++g.busy; }
    ~Busy() { --g.busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Every wait on the server keeps the host's window live; Stop ends the waits of a page request.
bool PumpUntilStopped(void*) {
    PumpPendingMessages();
    return !(g.stop && g.stoppable);
}

void Box(const std::string& text) { ShowDriverBox(g.owner, kCaption, text.c_str()); }

std::string Server() {
    const NetSettings& s = NetConfig();
    return std::string(s.Host) + ":" + std::to_string(s.Port);
}

const char* StatusText(int32_t status) {
    switch (status) {
        case sane::kUnsupported: return "does not support the operation (UNSUPPORTED)";
        case sane::kCancelled: return "cancelled the scan (CANCELLED)";
        case sane::kDeviceBusy: return "is busy (DEVICE_BUSY)";
        case sane::kInval: return "refused a setting (INVAL)";
        case sane::kJammed: return "reports a paper jam (JAMMED)";
        case sane::kNoDocs: return "has no paper in the feeder (NO_DOCS)";
        case sane::kCoverOpen: return "reports that its cover is open (COVER_OPEN)";
        case sane::kIoError: return "reports an input/output error (IO_ERROR)";
        case sane::kNoMem: return "ran out of memory (NO_MEM)";
        case sane::kAccessDenied: return "denied access (ACCESS_DENIED)";
        default: return "reports an error";
    }
}

void DeviceFailed(int32_t status) {
    Box("The scanner " + (g.device.model.empty() ? std::string() : g.device.vendor + " " + g.device.model + " ") +
        StatusText(status) + ".");
}

// The server is gone or answered nonsense: everything is dropped, the next request reconnects.
void DropConnection() {
    // Sends neither CANCEL nor a close for the device, since no server is expected to answer;
    // clearing cancelDue keeps a later Cancel quiet too.
    g.client.Connection().Close();
    g.deviceOpen = false;
    g.optionsSet = false;
    g.cancelDue = false;
}

// A refused reply that no other message reports (the dialogs' lists) gets its
// own box, once: filling a dialog asks again, and the same refusal is not told
// twice before the server has answered in full.
void TellIfTooLarge(const std::string& why) {
    if (!g.client.Connection().ReplyTooLarge() || why == g.toldTooLarge) return;
    g.toldTooLarge = why;
    Box(why);
}

void ConnectionFailed(const char* when) {
    // The reason is fetched before the drop. The box comes last because it runs a message loop,
    // and calls arriving through it should find the state already reset.
    std::string why = g.client.Connection().Error();
    DropConnection();
    Box(std::string("The connection to the SANE server at ") + Server() + " failed " + when + ": " + why + ".");
}

bool Connect(std::string* why) {
    if (g.client.Connected()) return true;
    g.deviceOpen = false;
    const NetSettings& s = NetConfig();
    sane::Credentials who{s.UserName, Password};
    g.client.Connection().SetWaitPolicy({PumpUntilStopped, nullptr});
    int32_t status = g.client.Connect(s.Host, static_cast<uint16_t>(s.Port), static_cast<DWORD>(s.ConnectTimeoutMs),
                                      static_cast<DWORD>(s.ReadTimeoutMs), who);
    if (status == sane::kConnectionLost) {
        *why = "The SANE server at " + Server() + " cannot be reached: " + g.client.Connection().Error() + ".";
        return false;
    }
    if (status != sane::kGood) {
        *why = "The SANE server at " + Server() + " refused the connection (status " + std::to_string(status) + ").";
        return false;
    }
    status = g.client.GetDevices(&g.devices);
    g.devicesFetched = true;
    if (status == sane::kGood) g.toldTooLarge.clear();
    if (status != sane::kGood) {
        *why = "The SANE server at " + Server() + " did not list its devices" +
               (status == sane::kConnectionLost ? ": " + g.client.Connection().Error() + "." : ".");
        DropConnection();
        return false;
    }
    return true;
}

int FindDevice(const char* name) {
    for (size_t i = 0; i < g.devices.size(); ++i)
        if (g.devices[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index is also the option number sent with Control, so g.options must stay in the device's
// order, with no entry left out.
int OptionIndex(const char* name) {
    for (size_t i = 0; i < g.options.size(); ++i)
        if (g.options[i].name == name) return static_cast<int>(i);
    return -1;
}

bool HasChoice(const sane::OptionDescriptor& o, const char* text) {
    for (const std::string& s : o.strings)
        if (lstrcmpiA(s.c_str(), text) == 0) return true;
    return false;
}

// Several words are joined by commas. Fixed values are 16.16 numbers: the word 19660800 divided by
// 65536 gives "300".
std::string ValueText(const sane::OptionDescriptor& o, const sane::OptionValue& v) {
    if (o.type == sane::kString) return v.text;
    std::string out;
    for (size_t i = 0; i < v.words.size(); ++i) {
        char one[32];
        if (o.type == sane::kBool)
            CopyText(one, v.words[i] ? "yes" : "no");
        else if (o.type == sane::kFixed)
            snprintf(one, sizeof one, "%g", v.words[i] / static_cast<double>(sane::kFixedOne));
        else
            snprintf(one, sizeof one, "%ld", static_cast<long>(v.words[i]));
        out += (i ? "," : "") + std::string(one);
    }
    return out;
}

bool ParseValue(const sane::OptionDescriptor& o, const char* text, sane::OptionValue* v) {
    if (o.type == sane::kString) {
        v->text = text;
        return true;
    }
    // A button carries no value, so any text will do.
    if (o.type == sane::kButton) return true;
    int32_t word = 0;
    if (o.type == sane::kBool) {
        if (!lstrcmpiA(text, "yes") || !lstrcmpiA(text, "on") || !lstrcmpiA(text, "true") || !strcmp(text, "1"))
            word = 1;
        else if (!lstrcmpiA(text, "no") || !lstrcmpiA(text, "off") || !lstrcmpiA(text, "false") || !strcmp(text, "0"))
            word = 0;
        else
            return false;
    } else {
        char* end = nullptr;
        double d = strtod(text, &end);
        // The whole text must be a number: "300dpi" and empty text are refused.
        if (end == text || *end != '\0') return false;
        // For a fixed option 8.5 becomes 8.5 * 65536 = 557056; for an integer option the number is
        // rounded.
        word = o.type == sane::kFixed ? static_cast<int32_t>(std::lround(d * sane::kFixedOne))
                                      : static_cast<int32_t>(std::lround(d));
    }
    // The size is in bytes and a word takes four, so an option of size 12 gets the same word three
    // times.
    size_t count = o.size > 0 ? static_cast<size_t>(o.size) / 4 : 1;
    v->words.assign(count, word);
    return true;
}

int32_t SetByIndex(int index, const char* text, std::string* taken) {
    // A reference into g.options: it must not be used after the swap below, which replaces the
    // list.
    const sane::OptionDescriptor& o = g.options[static_cast<size_t>(index)];
    sane::OptionValue v;
    if (!ParseValue(o, text, &v)) return sane::kInval;
    int32_t info = 0;
    int32_t status = g.client.Control(g.handle, index, sane::kSetValue, o, &v, &info);
    if (status != sane::kGood) return status;
    // The reply carries the value the device took.
    std::string now = ValueText(o, v);
    // Asking for 310 where the device settles on 300 leaves "resolution: 310 -> 300" for
    // LastReadBack.
    if (info & sane::kInfoInexact) g.readBack = o.name + ": " + text + " -> " + now;
    if (taken) *taken = now;
    if (info & 2) {  // the device's other options changed
        std::vector<sane::OptionDescriptor> fresh;
        // Later SetIfThere calls look at the new list, so an option that became active through
        // this one is set as well. If the reload fails, the former list stays.
        if (g.client.GetOptions(g.handle, &fresh) == sane::kGood) g.options.swap(fresh);
    }
    return status;
}

// Sets one option if the device has it and it is active; a lost connection ends the walk.
bool SetIfThere(const char* name, const char* text, std::string* taken = nullptr) {
    // A missing or inactive option counts as success, and so does a value the device refuses. In
    // these cases `taken` is not written.
    int index = OptionIndex(name);
    if (index < 0 || !g.options[static_cast<size_t>(index)].Active()) return true;
    return SetByIndex(index, text, taken) != sane::kConnectionLost;
}

std::string Number(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

bool ApplyOptions() {
    NetSettings s = NetConfig();
    const sane::OptionDescriptor* mode = FindOption("mode");
    // Black and white prefers the device's own Lineart mode, which needs no depth. Without it,
    // Gray is set at depth 1. Mode goes first because it can change which other options are
    // active.
    bool lineart = mode && s.Mode == kModeBilevel && HasChoice(*mode, "Lineart");
    if (!SetIfThere("mode", lineart ? "Lineart" : "Gray")) return false;
    if (!lineart && !SetIfThere("depth", s.Mode == kModeBilevel ? "1" : "8")) return false;
    if (s.Source[0] && !SetIfThere("source", s.Source)) return false;
    std::string taken;
    if (!SetIfThere("resolution", std::to_string(s.Resolution).c_str(), &taken)) return false;
    // Stays empty when the resolution was not set. With 310 asked and "300" taken, the settings
    // change to 300, and ScanPage writes that into the page record.
    if (!taken.empty()) {
        // Shown as the device took it.
        s.Resolution = static_cast<int32_t>(std::lround(strtod(taken.c_str(), nullptr)));
        ApplyNetSettings(s);
    }
    double w = 0, h = 0;
    bool sized = AreaMillimetres(s.Area, &w, &h);
    // With the top left corner at 0, the bottom right corner equals the width and height of the
    // area.
    for (const char* corner : {"tl-x", "tl-y"})
        if (!SetIfThere(corner, "0")) return false;
    const sane::OptionDescriptor* brx = FindOption("br-x");
    const sane::OptionDescriptor* bry = FindOption("br-y");
    // The upper end of the option's range, unscaled when fixed: 14155776 / 65536 = 216. Without a
    // range it gives 0.
    auto largest = [](const sane::OptionDescriptor* o) {
        return o && o->constraint == sane::kRange
                   ? (o->type == sane::kFixed ? o->max / static_cast<double>(sane::kFixedOne) : o->max)
                   : 0.0;
    };
    // Both texts are made before either corner is set, because setting br-x can replace g.options
    // and with it the descriptors that brx and bry point to.
    std::string x = sized ? Number(w) : Number(largest(brx)), y = sized ? Number(h) : Number(largest(bry));
    if (brx && !SetIfThere("br-x", x.c_str())) return false;
    if (bry && !SetIfThere("br-y", y.c_str())) return false;
    // Further options, in order: "name=value;name=value".
    std::string extra = s.Options;
    size_t at = 0;
    while (at < extra.size()) {
        size_t end = extra.find(';', at);
        if (end == std::string::npos) end = extra.size();
        std::string pair = extra.substr(at, end - at);
        size_t eq = pair.find('=');
        // Pieces without "=" or without a name are skipped, so "a=1;;b=2" sets just a and b.
        if (eq != std::string::npos && eq > 0 &&
            !SetIfThere(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str()))
            return false;
        at = end + 1;
    }
    // Reached when the walk ended without losing the connection. Refused values do not hold it
    // back, so they are not tried again for each page.
    g.optionsSet = true;
    return true;
}

bool OpenDevice(std::string* why) {
    g.accessDenied = false;
    if (!Connect(why)) return false;
    if (g.deviceOpen) return true;
    const NetSettings& s = NetConfig();
    if (g.devices.empty() && !s.Device[0]) {
        *why = "The SANE server at " + Server() + " lists no devices.";
        return false;
    }
    std::string name = s.Device[0] ? s.Device : g.devices[0].name;
    int status = g.client.Open(name.c_str(), &g.handle);
    if (status == sane::kConnectionLost) {
        *why = "The connection to the SANE server at " + Server() + " failed when the device " + name +
               " was opened: " + g.client.Connection().Error() + ".";
        DropConnection();
        return false;
    }
    g.accessDenied = status == sane::kAccessDenied;
    if (status == sane::kAccessDenied) {
        *why = "The SANE server at " + Server() + " denied access to the device " + name + " (ACCESS_DENIED): " +
               AccountAdvice() + " in Setup Options (the scan dialog's Setup...).";
        return false;
    }
    if (status != sane::kGood) {
        *why = "The SANE server at " + Server() + " could not open the device " + name + ": it " + StatusText(status) +
               ".";
        return false;
    }
    int index = FindDevice(name.c_str());
    g.device = index >= 0 ? g.devices[static_cast<size_t>(index)] : sane::Device{name, "", "", ""};
    g.deviceOpen = true;
    g.optionsSet = false;
    if (g.client.GetOptions(g.handle, &g.options) != sane::kGood) {
        *why = "The SANE server at " + Server() + " did not describe the options of " + name + ": " +
               g.client.Connection().Error() + ".";
        DropConnection();
        return false;
    }
    return true;
}

void Cancel() {
    if (!g.cancelDue) return;
    g.cancelDue = false;
    // CANCEL is what a stop sends: its own reply is waited for whatever was pressed.
    bool stoppable = g.stoppable;
    g.stoppable = false;
    Busy busy;
    if (g.deviceOpen && g.client.Cancel(g.handle) == sane::kConnectionLost) DropConnection();
    g.stoppable = stoppable;
}

enum class Read { Done, Stopped, Lost };

// The data connection, closed on every return.
class SocketGuard {
public:
    explicit SocketGuard(SOCKET socket) : s(socket) {}
    ~SocketGuard() { Close(); }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;
    void Close() { sane::CloseSocket(&s); }

    SOCKET s;
};

std::string Seconds(DWORD ms) {
    char text[32];
    snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

// The record stream of one page into `image`, at most `keep` bytes of it (0:
// all); `status` is the device's end status.
Read ReadStream(SOCKET data, size_t keep, std::vector<uint8_t>* image, int32_t* status, std::string* why) {
    std::vector<uint8_t> buffer(kReadBytes);
    uint8_t lengthBytes[4];
    size_t lengthHave = 0;
    uint32_t left = 0;  // bytes of the current record still to come
    bool wantStatus = false;
    DWORD timeout = static_cast<DWORD>(NetConfig().ReadTimeoutMs);
    // A server that keeps a page open with a byte now and then ends here.
    DWORD pageMs = static_cast<DWORD>(NetConfig().PageTimeoutMs);
    DWORD started = GetTickCount();
    DWORD lastPump = started;
    for (;;) {
        DWORD spent = GetTickCount() - started;
        if (spent >= pageMs) {
            *why = "the page did not end within " + Seconds(pageMs) + ", the longest a page may take";
            return Read::Lost;
        }
        // Read first and wait only when nothing is there: under Wine every wait
        // and every look at the message queue is a trip to the server.
        int got = recv(data, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            DWORD wait = pageMs - spent < timeout ? pageMs - spent : timeout;
            sane::Wait w = sane::WaitSocket(data, false, wait, PumpUntilStopped, nullptr);
            if (w == sane::Wait::TimedOut && wait < timeout) continue;  // the page's own limit, said above
            if (w == sane::Wait::Stopped) return Read::Stopped;
            if (w != sane::Wait::Ready) {
                *why = w == sane::Wait::TimedOut ? "no data came in time" : "the data connection broke";
                return Read::Lost;
            }
            continue;
        }
        if (got <= 0) {
            *why = "the server closed the data connection before the end of the page";
            return Read::Lost;
        }
        // A stream that never waits still lets the dialog's Stop through.
        DWORD now = GetTickCount();
        if (now - lastPump >= kPumpEveryMs) {
            lastPump = now;
            if (!PumpUntilStopped(nullptr)) return Read::Stopped;
        }
        const uint8_t* p = buffer.data();
        size_t n = static_cast<size_t>(got);
        while (n > 0) {
            if (wantStatus) {
                *status = *p;
                return Read::Done;
            }
            if (left > 0) {
                size_t take = n < left ? n : left;
                // Lines beyond the count the page declared are not its own.
                size_t stored = keep && image->size() + take > keep ? keep - image->size() : take;
                if (image->size() + stored > kMaxPageBytes) {
                    *why = "the server sent more data than a page can hold";
                    return Read::Lost;
                }
                image->insert(image->end(), p, p + stored);
                p += take;
                n -= take;
                left -= static_cast<uint32_t>(take);
                continue;
            }
            lengthBytes[lengthHave++] = *p++;
            --n;
            if (lengthHave < 4) continue;
            lengthHave = 0;
            uint32_t length = static_cast<uint32_t>(lengthBytes[0]) << 24 | static_cast<uint32_t>(lengthBytes[1]) << 16 |
                              static_cast<uint32_t>(lengthBytes[2]) << 8 | lengthBytes[3];
            if (length == sane::kEndOfData)
                wantStatus = true;
            else
                left = length;
        }
    }
}

int32_t NextBlock(RasterPage* page) {
    // False means there is no further block: the page is reported complete, and the next ScanPage
    // starts a new one.
    if (NextPageBlock(g.data, &g.offset, kBlockBytes, g.record, page)) return kStatusBlock;
    g.blocksPending = false;
    return kStatusPage;
}

// The raster as the module takes it: Group 4 for bilevel, rows of whole bytes for gray.
bool BuildPage(const sane::Parameters& p, std::vector<uint8_t>* image, uint32_t* height) {
    // Checked first, as the line size divides below. The height comes from the bytes received, not
    // from the announced lines: 1000 bytes at 300 a line give 3 lines, and the remainder is
    // dropped.
    if (!sane::ParametersConsistent(p)) return false;
    size_t bpl = static_cast<size_t>(p.bytesPerLine);
    *height = static_cast<uint32_t>(image->size() / bpl);
    if (*height == 0) return false;
    uint32_t width = static_cast<uint32_t>(p.pixelsPerLine);
    if (p.depth == 1) {
        // SANE lineart: the first pixel in the high bit, 1 black, as the coder takes it.
        std::vector<uint8_t> g4;
        if (!EncodeG4(image->data(), width, *height, static_cast<uint32_t>(bpl), &g4)) return false;
        image->swap(g4);
        return true;
    }
    // Rows are closed up in place to remove padding. With 10 pixels in 12 bytes, row 1 moves from
    // offset 12 to 10. Going upwards, each target lies before its source, so no unread row is
    // overwritten; memmove is needed because the two can overlap.
    if (bpl != width) {
        for (uint32_t y = 0; y < *height; ++y) memmove(image->data() + y * width, image->data() + y * bpl, width);
    }
    image->resize(static_cast<size_t>(width) * *height);
    return true;
}

// A page request's exchange failed because Stop was pressed: the reply under
// way is given up with its connection (the server cancels a device whose
// client went), and the request answers kStatusStopped without a word.
bool StoppedUnderWay() {
    if (!g.stop) return false;
    DropConnection();
    return true;
}

// The page read, checked against what GET_PARAMETERS declared; kStatusPage
// or a failure the driver has told.
int32_t TakePage(const sane::Parameters& params, std::vector<uint8_t>* image, RasterPage* page, const RunKind& run,
                 bool* blank) {
    if (params.lines > 0) {
        size_t declared = static_cast<size_t>(params.lines) * static_cast<size_t>(params.bytesPerLine);
        if (image->size() < declared) {
            g.lastStart = sane::kIoError;
            Box("The page from the SANE server at " + Server() + " was cut short: it ended after " +
                std::to_string(image->size() / static_cast<size_t>(params.bytesPerLine)) + " whole lines of the " +
                std::to_string(params.lines) + " it declared.");
            Cancel();
            return kStatusFailed;
        }
    }
    const uint32_t width = static_cast<uint32_t>(params.pixelsPerLine);
    const uint32_t bpl = static_cast<uint32_t>(params.bytesPerLine);
    const uint32_t lines = static_cast<uint32_t>(image->size() / bpl);
    // Despeckled first: a sheet of dust alone is blank.
    if (params.depth == 1 && run.despeckle) Despeckle(image->data(), width, lines, bpl);
    if (NetConfig().SkipBlank && lines > 0 &&
        (params.depth == 1 ? IsBlankBilevel(image->data(), width, lines, bpl)
                           : IsBlankGray(image->data(), width, lines, bpl))) {
        *blank = true;
        return kStatusNoPage;
    }
    uint32_t height = 0;
    bool unknownLength = params.lines < 0;
    if (!BuildPage(params, image, &height)) {
        g.lastStart = sane::kIoError;
        Box("The page from the SANE server at " + Server() + " holds no complete line.");
        Cancel();
        return kStatusFailed;
    }
    RasterPage& rec = g.record;
    rec = RasterPage{};
    rec.Width = static_cast<uint32_t>(params.pixelsPerLine);
    rec.Height = height;
    rec.Resolution = static_cast<uint32_t>(NetConfig().Resolution);
    rec.BitLayout = params.depth == 1 ? kLayoutBilevel : kLayoutGray;
    rec.Kind = kPageInMemory;
    CopyTextN(reinterpret_cast<char*>(rec.DriverOwned), sizeof rec.DriverOwned, g.device.name.c_str());
    g.data.swap(*image);
    if (unknownLength) {
        g.offset = 0;
        g.blocksPending = true;
        return NextBlock(page);
    }
    *page = rec;
    page->Data = g.data.data();
    page->DataSize = static_cast<uint32_t>(g.data.size());
    return kStatusPage;
}

// START to the page's last byte; the guards of ScanPage are in place.
int32_t RequestPage(RasterPage* page, const RunKind& run, bool* blank) {
    std::string why;
    if (!OpenDevice(&why)) {
        if (StoppedUnderWay()) return kStatusStopped;
        Box(why);
        return kStatusFailed;
    }
    if (!g.optionsSet && !ApplyOptions()) {
        if (StoppedUnderWay()) return kStatusStopped;
        ConnectionFailed("while setting the device's options");
        return kStatusFailed;
    }
    uint16_t port = 0;
    int32_t status = g.client.Start(g.handle, &port);
    g.lastStart = status;
    if (status == sane::kConnectionLost) {
        if (StoppedUnderWay()) return kStatusStopped;
        ConnectionFailed("when the page was started");
        return kStatusFailed;
    }
    g.cancelDue = true;
    if (status == sane::kNoDocs) return kStatusNoPage;
    if (status == sane::kCancelled) return kStatusStopped;
    if (status != sane::kGood) {
        DeviceFailed(status);
        return kStatusFailed;
    }
    // The server waits for the data connection only briefly.
    SocketGuard data(sane::ConnectTo(g.client.Connection().Host().c_str(), port,
                                     static_cast<DWORD>(NetConfig().ConnectTimeoutMs), &why,
                                     {PumpUntilStopped, nullptr}));
    if (data.s == INVALID_SOCKET) {
        g.lastStart = sane::kIoError;
        if (g.stop) {
            Cancel();
            return kStatusStopped;
        }
        Box("The data connection to the SANE server at " + Server() + " failed: " + why + ".");
        Cancel();
        return kStatusFailed;
    }
    sane::Parameters params;
    status = g.client.GetParameters(g.handle, &params);
    if (status != sane::kGood) {
        if (status == sane::kConnectionLost) {
            if (StoppedUnderWay()) return kStatusStopped;
            ConnectionFailed("when the page was described");
        } else {
            DeviceFailed(status);
            Cancel();
        }
        return kStatusFailed;
    }
    if (params.format != sane::kFrameGray || (params.depth != 1 && params.depth != 8)) {
        Cancel();
        Box("The scanner sends pages the driver cannot take (frame " + std::to_string(params.format) + ", depth " +
            std::to_string(params.depth) + "): choose black and white or grayscale.");
        return kStatusFailed;
    }
    if (!sane::ParametersConsistent(params)) {
        g.lastStart = sane::kIoError;
        Cancel();
        Box("The SANE server at " + Server() + " sent a malformed description of the page (" +
            std::to_string(params.pixelsPerLine) + " pixels in " + std::to_string(params.bytesPerLine) +
            " bytes a line, " + std::to_string(params.lines) + " lines).");
        return kStatusFailed;
    }
    uint64_t bpl = static_cast<uint64_t>(params.bytesPerLine);
    uint64_t expected = params.lines > 0 ? static_cast<uint64_t>(params.lines) * bpl : 0;
    // Too large by its lines or by its width alone (a page of unknown length
    // could not hold one line): refused before any data is read.
    if (expected > kMaxPageBytes || bpl > kMaxPageBytes || params.pixelsPerLine > kMaxPixelsPerLine) {
        g.lastStart = sane::kNoMem;
        Cancel();
        std::string size =
            params.lines > 0 ? std::to_string(expected) + " bytes" : std::to_string(bpl) + " bytes a line";
        Box("The page the SANE server at " + Server() + " describes (" + std::to_string(params.pixelsPerLine) +
            " pixels wide, " + size + ") is larger than the driver can hold: choose a lower resolution or a smaller "
            "area.");
        return kStatusFailed;
    }
    std::vector<uint8_t> image;
    image.reserve(static_cast<size_t>(expected));
    int32_t endStatus = sane::kEof;
    Read r = ReadStream(data.s, static_cast<size_t>(expected), &image, &endStatus, &why);
    data.Close();
    if (r == Read::Stopped || (g.stop && r != Read::Done)) {
        Cancel();
        return kStatusStopped;
    }
    if (r == Read::Lost) {
        g.lastStart = sane::kIoError;
        Box("The page from the SANE server at " + Server() + " was not completed: " + why + ".");
        // The control connection may be gone with the server; the next page reconnects.
        Cancel();
        DropConnection();
        return kStatusFailed;
    }
    if (endStatus == sane::kCancelled) {
        // Stopped at the device as at START: no page, and nothing to tell.
        Cancel();
        return kStatusStopped;
    }
    if (endStatus != sane::kEof && endStatus != sane::kGood) {
        g.lastStart = endStatus;
        DeviceFailed(endStatus);
        Cancel();
        return kStatusFailed;
    }
    return TakePage(params, &image, page, run, blank);
}

}  // namespace

std::string AccountAdvice() {
    const char* user = NetConfig().UserName;
    return user[0] ? std::string("it refused the account ") + user + ". Check the user name and password"
                   : std::string("it asks for an account, and none is set. Type the user name and password");
}

bool AccessWasDenied() { return g.accessDenied; }

bool OpenScanner(HWND owner) {
    g.owner = owner;
    if (g.busy) return false;
    Busy busy;
    std::string why;
    if (!OpenDevice(&why)) {
        Box(why);
        return false;
    }
    return true;
}

void CloseScanner() {
    // Asked for from a message pumped under an exchange: that exchange ends first.
    if (g.busy) return;
    g.data.clear();
    g.blocksPending = false;
    Busy busy;
    Cancel();
    if (g.deviceOpen) g.client.Close(g.handle);
    g.deviceOpen = false;
    g.optionsSet = false;
    g.client.Disconnect();
}

int32_t ScanPage(RasterPage* page, const RunKind& run) {
    if (!page) return kStatusFailed;
    if (g.blocksPending) return NextBlock(page);
    memset(page, 0, sizeof *page);
    if (g.busy) {
        // Pressed while the server still answers another request (the dialog's lists).
        Box("The SANE server at " + Server() + " is still answering an earlier request: scan again once it has.");
        return kStatusFailed;
    }
    std::vector<uint8_t>().swap(g.data);
    g.stop = false;
    // Stop ends every wait of the request; dialogs pumped meanwhile must not
    // reopen the device under it.
    struct Request {
        Request() { g.stoppable = true; }
        ~Request() { g.stoppable = false; }
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;
    } request;
    Busy busy;
    for (;;) {
        bool blank = false;
        int32_t status = RequestPage(page, run, &blank);
        if (!blank) return status;
        ++g_blankSkipped;
        // A blank sheet on the glass is no page; in a feeder run the next sheet follows.
        if (!run.batch) return kStatusNoPage;
    }
}

int32_t BlankSheetsSkipped() { return g_blankSkipped; }

void AbortPage(const char* why) {
    std::vector<uint8_t>().swap(g.data);
    g.blocksPending = false;
    // Marks the run as failed, so an EndPage afterwards does not take the batch for one that goes
    // on.
    g.lastStart = sane::kIoError;
    Cancel();
    Box(std::string("The page from the SANE server at ") + Server() + " was given up: " + why + ".");
}

void EndPage(const RunKind& run) {
    // Within a batch, a page that started well ends without CANCEL. Once a START has answered
    // NO_DOCS, lastStart is no longer good and EndPage sends it.
    std::vector<uint8_t>().swap(g.data);
    g.blocksPending = false;
    // One CANCEL a run: cancelling between the pages of a batch would stop a feeder.
    if (!run.batch || g.lastStart != sane::kGood) Cancel();
}

void StopScan() {
    g.stop = true;
    g.blocksPending = false;
    // Under an exchange the stop ends its waits and the request cancels.
    if (!g.busy) Cancel();
}

const std::vector<sane::Device>& KnownDevices() {
    if (!g.devicesFetched && !g.busy) {
        Busy busy;
        std::string why;
        if (!Connect(&why)) TellIfTooLarge(why);
        g.devicesFetched = true;
    }
    return g.devices;
}

bool RefreshDevices(std::string* why) {
    if (g.busy) return false;
    CloseScanner();
    Busy busy;
    g.devices.clear();
    g.devicesFetched = true;
    if (Connect(why)) return true;
    TellIfTooLarge(*why);
    return false;
}

// Gives 0 for an unset or unknown device and also when the list is empty, so a caller must check
// the bound.
int CurrentDeviceIndex() {
    const NetSettings& s = NetConfig();
    int index = s.Device[0] ? FindDevice(s.Device) : 0;
    return index < 0 ? 0 : index;
}

std::string DeviceText(const sane::Device& d) {
    std::string text = d.vendor;
    if (!d.model.empty()) text += (text.empty() ? "" : " ") + d.model;
    return text.empty() ? d.name : text + " (" + d.name + ")";
}

// The pointer holds only until g.options is replaced, which opening a device or setting an option
// can do.
const sane::OptionDescriptor* FindOption(const char* name) {
    int index = OptionIndex(name);
    return index < 0 ? nullptr : &g.options[static_cast<size_t>(index)];
}

bool EnsureDevice(std::string* why) {
    if (g.busy) return g.deviceOpen;
    Busy busy;
    if (OpenDevice(why)) return true;
    TellIfTooLarge(*why);
    return false;
}

std::vector<std::string> OptionChoices(const char* name) {
    const sane::OptionDescriptor* o = FindOption(name);
    std::vector<std::string> out;
    if (!o) return out;
    if (o->constraint == sane::kStringList) return o->strings;
    // Fixed values are divided back, so the word 19660800 is offered as "300". A range from 100 to
    // 600 gives 100, 150, 200, 300, 400 and 600.
    double scale = o->type == sane::kFixed ? sane::kFixedOne : 1.0;
    if (o->constraint == sane::kWordList) {
        for (int32_t w : o->words) out.push_back(Number(w / scale));
    } else if (o->constraint == sane::kRange) {
        // A range names no steps: the usual resolutions within it.
        double lo = o->min / scale, hi = o->max / scale;
        for (double v : {50.0, 75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0, 2400.0})
            if (v >= lo && v <= hi) out.push_back(Number(v));
    }
    return out;
}

int32_t SetOptionText(const char* name, const char* text, std::string* taken) {
    if (g.busy) return sane::kDeviceBusy;
    std::string why;
    if (!EnsureDevice(&why)) return sane::kConnectionLost;
    Busy busy;
    int index = OptionIndex(name);
    if (index < 0) return sane::kInval;
    int32_t status = SetByIndex(index, text, taken);
    if (status == sane::kConnectionLost) DropConnection();
    return status;
}

int32_t GetOptionText(const char* name, std::string* text) {
    if (g.busy) return sane::kDeviceBusy;
    std::string why;
    if (!EnsureDevice(&why)) return sane::kConnectionLost;
    Busy busy;
    int index = OptionIndex(name);
    if (index < 0) return sane::kInval;
    const sane::OptionDescriptor& o = g.options[static_cast<size_t>(index)];
    sane::OptionValue v;
    if (o.type == sane::kString) v.text.assign(static_cast<size_t>(o.size > 0 ? o.size : 1), '\0');
    int32_t status = g.client.Control(g.handle, index, sane::kGetValue, o, &v, nullptr);
    if (status == sane::kConnectionLost) DropConnection();
    if (status == sane::kGood) *text = ValueText(o, v);
    return status;
}

// Sends nothing by itself: the next ScanPage finds the flag down and runs ApplyOptions.
void InvalidateOptions() { g.optionsSet = false; }

// The device stays recorded after it is closed, so the description remains available between
// scans.
std::string DeviceDescription() { return g.device.name.empty() ? std::string() : DeviceText(g.device); }

const std::string& LastReadBack() { return g.readBack; }
