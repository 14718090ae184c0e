#include "escl_session.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "abi/driver_status.h"
#include "driver_box.h"
#include "escl_settings.h"
#include "g4_encode.h"
#include "http_client.h"
#include "page_decode.h"
#include "scan_dialog_hook.h"
#include "scoped_flag.h"
#include "support/copy_text.h"

namespace {

constexpr size_t kMaxXmlBytes = 1024 * 1024;
// As much as a 32-bit process can be sure to hold beside its other memory:
// the coded page, and its pixels once decoded.
constexpr size_t kMaxPageBodyBytes = 128u * 1024 * 1024;
constexpr size_t kMaxPixelBytes = 256u * 1024 * 1024;
constexpr DWORD kBusyPauseMs = 1000, kBusyPauseMaxMs = 10000;
const char kCaption[] = "eSCL Scanner";

struct Session {
    escl::HttpClient http;
    std::string openedFor;  // the URL and options the client was opened with
    bool haveCaps = false;
    escl::Capabilities caps;
    HWND owner = nullptr;

    std::string job;        // the open job's path, "" when none
    bool jobEnded = false;  // the device said the job has no more pages
    int jobPages = 0;
    int32_t jobSource = 0;
    int32_t jobResolution = 0;
    bool jobBilevelFromGray = false;
    int32_t lastStatus = kStatusPage;

    bool stop = false;
    bool inRequest = false;
    bool inPage = false;  // a page request under way, its pauses included

    PageBuffer data;  // the page delivered, kept until released
    std::unique_ptr<escl::PageDecoder> decoder;  // from the first page to the scanner's close
};

// Touched only on the host's user-interface thread, so no lock.
Session g;

bool Stopped() { return g.stop; }
bool NeverStopped() { return false; }

void Box(const std::string& text) { ShowDriverBox(g.owner, kCaption, text.c_str()); }

std::string Device() {
    return g.caps.makeAndModel.empty() ? std::string("at ") + EsclConfig().Url
                                       : g.caps.makeAndModel + " at " + EsclConfig().Url;
}

bool EnsureClient(std::string* why) {
    const EsclSettings& s = EsclConfig();
    std::string key = std::string(s.Url) + "|" + std::to_string(s.ConnectTimeoutMs) + "|" +
                      std::to_string(s.ReadTimeoutMs) + "|" + (s.AcceptUntrustedCertificate ? "1" : "0");
    if (g.http.IsOpen() && key == g.openedFor) return true;
    g.openedFor.clear();
    if (!g.http.Open(s.Url, static_cast<DWORD>(s.ConnectTimeoutMs), static_cast<DWORD>(s.ReadTimeoutMs),
                     s.AcceptUntrustedCertificate, why))
        return false;
    g.openedFor = key;
    return true;
}

// One request, with the re-entry guard: a dialog pumped meanwhile cannot start another.
escl::Outcome Send(const wchar_t* verb, const std::string& path, const std::string& body, const escl::Limits& limits,
                   escl::StopCheck stop, escl::HttpReply* reply, std::string* why) {
    if (g.inRequest) {
        *why = "another request to the scanner is under way";
        return escl::Outcome::Failed;
    }
    ScopedFlag inRequest(g.inRequest);
    return g.http.Request(verb, path, body, limits, stop, reply, why);
}

escl::Limits XmlLimits() { return {static_cast<DWORD>(EsclConfig().ReadTimeoutMs), kMaxXmlBytes}; }

// GET of an XML document into `root`; false with why.
bool GetXml(const char* name, escl::XmlElement* root, escl::StopCheck stop, std::string* why) {
    escl::HttpReply reply;
    std::string path = g.http.RootPath() + "/" + name;
    escl::Outcome o = Send(L"GET", path, "", XmlLimits(), stop, &reply, why);
    if (o != escl::Outcome::Done) {
        if (o != escl::Outcome::Stopped) *why = "asking for " + std::string(name) + ": " + *why;
        return false;
    }
    if (reply.status != 200) {
        *why = std::string(name) + " was answered with HTTP " + std::to_string(reply.status);
        return false;
    }
    if (!escl::ParseXml(reply.body.data(), reply.body.size(), root, why)) {
        *why = std::string(name) + ": " + *why;
        return false;
    }
    return true;
}

bool ReadCapabilities(escl::StopCheck stop, std::string* why) {
    if (!EnsureClient(why)) return false;
    escl::XmlElement root;
    if (!GetXml("ScannerCapabilities", &root, stop, why)) return false;
    escl::Capabilities caps;
    if (!escl::ParseCapabilities(root, &caps, why)) return false;
    g.caps = caps;
    g.haveCaps = true;
    return true;
}

// DELETE of the open job; the device may have ended it already, so the answer does not matter.
void DeleteJob() {
    if (g.job.empty()) return;
    std::string path = g.job;
    g.job.clear();
    g.jobEnded = false;
    g.jobPages = 0;
    escl::HttpReply reply;
    std::string why;
    Send(L"DELETE", path, "", {static_cast<DWORD>(EsclConfig().ConnectTimeoutMs), kMaxXmlBytes}, NeverStopped,
         &reply, &why);
}

// The pause a 503 asks for: Retry-After seconds when given, within bounds.
DWORD BusyPause(const escl::HttpReply& reply) {
    long seconds = atol(reply.retryAfter.c_str());
    DWORD ms = seconds > 0 ? static_cast<DWORD>(seconds) * 1000 : kBusyPauseMs;
    return ms > kBusyPauseMaxMs ? kBusyPauseMaxMs : ms;
}

enum class Sent { Answered, Stopped, Failed };

// A request retried after a pause while the device answers 503 (busy).
// Stop waits for the answer of a request that is not `stoppable` (one that
// makes a job: given up half way, it could leave a job nobody deletes).
Sent SendRetryingBusy(const wchar_t* verb, const std::string& path, const std::string& body,
                      const escl::Limits& limits, bool stoppable, escl::HttpReply* reply, std::string* why) {
    for (int attempt = 0;; ++attempt) {
        escl::Outcome o = Send(verb, path, body, limits, stoppable ? Stopped : NeverStopped, reply, why);
        if (o == escl::Outcome::Stopped) return Sent::Stopped;
        if (o != escl::Outcome::Done) return Sent::Failed;
        // An answer that came as Stop was pressed still counts: it may have made a job to delete.
        if (reply->status != 503) return Sent::Answered;
        if (g.stop) return Sent::Stopped;
        if (attempt >= EsclConfig().BusyRetries) {
            *why = "the device stayed busy (HTTP 503) through " + std::to_string(attempt + 1) + " tries";
            return Sent::Failed;
        }
        if (!escl::PausePumping(BusyPause(*reply), Stopped)) return Sent::Stopped;
    }
}

// A job the device ended or refused: the feeder's state says whether it is
// out of paper (no page) or faulty (a box naming the fault).
int32_t EndOfJob(DWORD httpStatus) {
    bool feeder = g.jobSource != kSourcePlaten;
    int pages = g.jobPages;
    g.jobEnded = true;
    escl::XmlElement root;
    escl::ScannerState state;
    std::string why;
    if (!GetXml("ScannerStatus", &root, Stopped, &why) || !escl::ParseStatus(root, &state)) {
        if (g.stop) return kStatusStopped;
        Box("The scanner " + Device() + " ended the scan (HTTP " + std::to_string(httpStatus) +
            ") and its status could not be read: " + why + ".");
        return kStatusFailed;
    }
    const std::string& adf = state.adfState;
    if (feeder && adf == "ScannerAdfEmpty") return kStatusNoPage;
    struct Fault {
        const char* state;
        const char* text;
    } const faults[] = {{"ScannerAdfJam", "reports a paper jam in its feeder"},
                        {"ScannerAdfHatchOpen", "reports that its feeder's cover is open"},
                        {"ScannerAdfMispick", "could not pick a sheet from its feeder"},
                        {"ScannerAdfMultipickDetected", "picked several sheets at once"},
                        {"ScannerAdfInputTrayFailed", "reports a fault of its feeder's tray"},
                        {"ScannerAdfInputTrayOverloaded", "has too many sheets in its feeder"},
                        {"ScannerAdfDuplexPageTooShort", "found a sheet too short to scan on both sides"},
                        {"ScannerAdfDuplexPageTooLong", "found a sheet too long to scan on both sides"}};
    for (const Fault& f : faults)
        if (adf == f.state) {
            Box("The scanner " + Device() + " " + f.text + " (" + adf + ").");
            return kStatusFailed;
        }
    // The job ran out of pages with the feeder in no state of trouble: the batch is done.
    if (feeder && pages > 0) return kStatusNoPage;
    Box("The scanner " + Device() + " ended the scan without a page (HTTP " + std::to_string(httpStatus) +
        (adf.empty() ? std::string() : ", feeder " + adf) + (state.state.empty() ? "" : ", state " + state.state) +
        ").");
    return kStatusFailed;
}

// A new job for the configured source; kStatusPage when it was created.
int32_t StartJob() {
    const EsclSettings& s = EsclConfig();
    const escl::InputCaps* in = escl::InputFor(g.caps, s.Source);
    if (!in) {
        const char* lacks = s.Source == kSourcePlaten ? "has no flatbed"
                            : s.Source == kSourceFeeder ? "has no document feeder"
                                                        : "cannot scan both sides from its feeder";
        Box("The scanner " + Device() + " " + lacks + ": choose another paper source.");
        return kStatusFailed;
    }
    escl::JobRequest job;
    job.feeder = s.Source != kSourcePlaten;
    job.duplex = s.Source == kSourceDuplex;
    job.format = escl::PickFormat(*in);
    if (job.format.empty()) {
        Box("The scanner " + Device() + " offers its pages only as " + escl::FormatList(*in) +
            ", and the driver reads PNG, JPEG or TIFF pages only.");
        return kStatusFailed;
    }
    bool bilevel = s.Mode == kModeBilevel;
    // Black and white straight from the device only as PNG: other formats code it lossily or not at all.
    if (bilevel && job.format == "image/png" && g.caps.HasMode(*in, "BlackAndWhite1")) {
        job.colorMode = "BlackAndWhite1";
    } else if (g.caps.HasMode(*in, "Grayscale8") || !g.caps.HasMode(*in, "RGB24")) {
        job.colorMode = "Grayscale8";
    } else {
        job.colorMode = "RGB24";
    }
    g.jobBilevelFromGray = bilevel && job.colorMode != "BlackAndWhite1";
    job.resolution = escl::PickResolution(*in, s.Resolution);
    double mmW = 0, mmH = 0;
    if (AreaMillimetres(s.Area, &mmW, &mmH)) {
        job.width = static_cast<int32_t>(mmW * 300.0 / 25.4 + 0.5);
        job.height = static_cast<int32_t>(mmH * 300.0 / 25.4 + 0.5);
    } else {
        job.width = in->maxWidth;
        job.height = in->maxHeight;
    }
    if (in->maxWidth > 0 && job.width > in->maxWidth) job.width = in->maxWidth;
    if (in->maxHeight > 0 && job.height > in->maxHeight) job.height = in->maxHeight;
    if (job.width <= 0 || job.height <= 0) {
        Box("The scanner " + Device() + " names no scan area.");
        return kStatusFailed;
    }
    std::string path = g.http.RootPath() + "/ScanJobs", why;
    escl::HttpReply reply;
    Sent sent = SendRetryingBusy(L"POST", path, escl::ScanSettingsXml(job), XmlLimits(), false, &reply, &why);
    if (sent == Sent::Stopped) return kStatusStopped;
    if (sent == Sent::Failed) {
        Box("The scanner " + Device() + " did not take the scan job: " + why + ".");
        return kStatusFailed;
    }
    g.jobSource = s.Source;
    g.jobPages = 0;
    g.jobResolution = job.resolution;
    if (reply.status == 404 || reply.status == 409) return EndOfJob(reply.status);
    if (reply.status != 201 && reply.status != 200) {
        Box("The scanner " + Device() + " refused the scan job (HTTP " + std::to_string(reply.status) + ").");
        return kStatusFailed;
    }
    std::string location = escl::ResolveLocation(reply.location, path);
    if (location.empty()) {
        Box("The scanner " + Device() + " created a scan job but named no usable place for it (Location \"" +
            reply.location.substr(0, 200) + "\").");
        return kStatusFailed;
    }
    g.job = location;
    g.jobEnded = false;
    return g.stop ? kStatusStopped : kStatusPage;
}

// The decoded page as the module takes it: Group 4 for bilevel, a byte a pixel for gray.
bool BuildPage(escl::DecodedPage* page, PageBuffer* out, int32_t* layout, std::string* why) {
    if (EsclConfig().Mode == kModeBilevel) {
        escl::ThresholdPage(page, EsclConfig().Threshold);
        std::vector<uint8_t> coded;
        if (!EncodeG4(page->rows.data(), page->width, page->height, page->stride, &coded)) {
            *why = "it could not be coded as Group 4";
            return false;
        }
        out->assign(coded.begin(), coded.end());
        *layout = kLayoutBilevel;
        return true;
    }
    escl::ExpandPage(page);
    out->swap(page->rows);
    *layout = kLayoutGray;
    return true;
}

}  // namespace

bool OpenScanner(HWND owner) {
    g.owner = owner;
    if (g.haveCaps && g.http.IsOpen()) return true;
    std::string why;
    if (!ReadCapabilities(Stopped, &why)) {
        Box("The scanner at " + std::string(EsclConfig().Url) + " cannot be reached: " + why + ".");
        return false;
    }
    // The scan dialog's lists now show what the device offers.
    RefreshScanDialog();
    return true;
}

void CloseScanner() {
    PageBuffer().swap(g.data);
    DeleteJob();
    g.decoder.reset();
}

int32_t ScanPage(RasterPage* page) {
    if (!page) return kStatusFailed;
    // Dialogs pumped meanwhile must not drop the device under the page.
    ScopedFlag inPage(g.inPage);
    memset(page, 0, sizeof *page);
    g.data.clear();
    g.stop = false;
    g.lastStatus = kStatusFailed;
    std::string why;
    if (!g.haveCaps && !ReadCapabilities(Stopped, &why)) {
        if (g.stop) return g.lastStatus = kStatusStopped;
        Box("The scanner at " + std::string(EsclConfig().Url) + " cannot be reached: " + why + ".");
        return kStatusFailed;
    }
    // A platen job gives one page; a feeder job gives pages until the device ends it.
    if (!g.job.empty() && (g.jobEnded || g.jobSource == kSourcePlaten || g.jobSource != EsclConfig().Source))
        DeleteJob();
    if (g.job.empty()) {
        int32_t started = StartJob();
        if (started != kStatusPage) {
            if (started == kStatusStopped) DeleteJob();
            return g.lastStatus = started;
        }
    }
    escl::HttpReply reply;
    escl::Limits limits{static_cast<DWORD>(EsclConfig().PageTimeoutMs), kMaxPageBodyBytes};
    Sent sent = SendRetryingBusy(L"GET", g.job + "/NextDocument", "", limits, true, &reply, &why);
    if (sent == Sent::Stopped || g.stop) {
        DeleteJob();
        return g.lastStatus = kStatusStopped;
    }
    if (sent == Sent::Failed) {
        Box("The page from the scanner " + Device() + " was not completed: " + why + ".");
        DeleteJob();
        // The connection may be gone with the device; the next request starts afresh.
        g.haveCaps = false;
        return kStatusFailed;
    }
    if (reply.status == 404 || reply.status == 409 || reply.status == 410) return g.lastStatus = EndOfJob(reply.status);
    if (reply.status != 200) {
        Box("The scanner " + Device() + " answered the page request with HTTP " + std::to_string(reply.status) + ".");
        DeleteJob();
        return kStatusFailed;
    }
    ++g.jobPages;
    escl::DecodedPage decoded;
    decoded.rows.swap(g.data);  // the memory of the run's last page, reused
    if (!g.decoder) g.decoder.reset(new escl::PageDecoder);
    if (!g.decoder->Decode(reply.body.data(), reply.body.size(), kMaxPixelBytes, &decoded, &why)) {
        Box("The page from the scanner " + Device() + " cannot be read: " + why + ".");
        DeleteJob();
        return kStatusFailed;
    }
    std::vector<uint8_t>().swap(reply.body);
    int32_t layout = kLayoutGray;
    PageBuffer out;
    if (!BuildPage(&decoded, &out, &layout, &why)) {
        Box("The page from the scanner " + Device() + " was given up: " + why + ".");
        DeleteJob();
        return kStatusFailed;
    }
    g.data.swap(out);
    page->Width = decoded.width;
    page->Height = decoded.height;
    page->Resolution = static_cast<uint32_t>(g.jobResolution);
    page->BitLayout = layout;
    page->Kind = kPageInMemory;
    CopyTextN(reinterpret_cast<char*>(page->DriverOwned), sizeof page->DriverOwned, g.caps.makeAndModel.c_str());
    page->Data = g.data.data();
    page->DataSize = static_cast<uint32_t>(g.data.size());
    return g.lastStatus = kStatusPage;
}

void AbortPage(const char* why) {
    PageBuffer().swap(g.data);
    g.lastStatus = kStatusFailed;
    DeleteJob();
    Box(std::string("The page from the scanner ") + Device() + " was given up: " + why + ".");
}

void EndPage(const RunKind& run) {
    // Emptied but kept for the next page of the run.
    g.data.clear();
    // One job a feeder run: deleting it between the pages of a batch would stop the feeder.
    if (run.batch && g.jobSource != kSourcePlaten && g.lastStatus == kStatusPage && !g.jobEnded) return;
    DeleteJob();
    // The run is over: its memory and the imaging component go until the next.
    PageBuffer().swap(g.data);
    g.decoder.reset();
}

void StopScan() {
    g.stop = true;
    // A request under way gives up at its next look and deletes the job itself.
    if (!g.inRequest) DeleteJob();
}

bool RefreshCapabilities(std::string* why) {
    if (g.inRequest || g.inPage) {
        *why = "a scan is under way";
        return false;
    }
    DeleteJob();
    g.haveCaps = false;
    g.caps = escl::Capabilities{};
    return ReadCapabilities(NeverStopped, why);
}

const escl::Capabilities* KnownCapabilities() { return g.haveCaps ? &g.caps : nullptr; }

std::string DeviceName() { return g.caps.makeAndModel; }

void ForgetDevice() {
    if (g.inRequest || g.inPage) return;
    DeleteJob();
    g.haveCaps = false;
    g.caps = escl::Capabilities{};
    g.http.Close();
    g.openedFor.clear();
}
