#include "page_delivery.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "despeckle.h"
#include "driver_box.h"
#include "driver_settings.h"
#include "feeder.h"
#include "g4_encode.h"
#include "page_blocks.h"
#include "page_file.h"
#include "page_render.h"
#include "support/copy_text.h"

namespace {

struct ScannerState {
    bool open = false;
    // As the module handed them at opening; the driver shows no window of its own.
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
    char systemDir[MAX_PATH + 1] = "";
    int32_t requests = 0;  // pages asked for since opening
    int32_t prepares = 0;
    bool stop = false;
    bool endDocument = false;

    // The page being delivered; it lives until it is released.
    std::vector<uint8_t> data;
    RasterPage record{};  // what every block of it carries besides Data and DataSize
    bool blocksPending = false;
    size_t offset = 0;
    int32_t finalStatus = kStatusPage;
    char fileName[MAX_PATH + 1] = "";  // handed over as Data: the module writes the final name here
    char fileWritten[MAX_PATH + 1] = "";
};

// Touched only on the host's user-interface thread, so no lock.
ScannerState g_state;
int32_t g_blankSkipped;  // since the driver was loaded

const char kCaption[] = "Virtual Scanner";

// The scanner's own faults are told here; the module tells nothing more of a failed page.
int32_t Fault(const std::string& text) {
    ShowDriverBox(g_state.dialog, kCaption, text.c_str());
    return kStatusFailed;
}

// The sheet as it leaves the scanner, before black and white.
int32_t ScanSheet(const VirtualSettings& s, const Sheet& sheet, GrayImage* gray) {
    uint32_t width = 0, height = 0;
    bool sized = PageSizePixels(s.PageSize, s.Resolution, &width, &height);
    if (sheet.TestPage) {
        if (!sized) PageSizePixels(kSizeLetter, s.Resolution, &width, &height);
        RenderTestPage(width, height, static_cast<uint32_t>(s.Resolution), sheet.Number, gray);
    } else {
        if (ReadPnmFile(sheet.Path, gray) != PnmResult::Ok)
            return Fault(std::string("The page file ") + sheet.Path + " cannot be read.");
        if (sized) FitToArea(*gray, width, height);
    }
    AdjustLevels(*gray, s.Brightness, s.Contrast, s.Negative);
    return kStatusPage;
}

int32_t NextBlock(RasterPage* page) {
    ScannerState& g = g_state;
    if (NextPageBlock(g.data, &g.offset, static_cast<size_t>(Settings().BlockSize), g.record, page)) return kStatusBlock;
    g.blocksPending = false;
    return g.finalStatus;
}

// Kind 3: the page in a TIFF file of the driver's, named in a buffer the module may rewrite.
int32_t DeliverFile(RasterPage* page) {
    ScannerState& g = g_state;
    const VirtualSettings& s = Settings();
    char folder[MAX_PATH + 1];
    if (s.PageFileFolder[0]) {
        CopyText(folder, s.PageFileFolder);
    } else {
        DWORD n = GetTempPathA(sizeof folder, folder);
        if (n == 0 || n >= sizeof folder) return kStatusFailed;
    }
    if (!GetTempFileNameA(folder, "vsc", 0, g.fileName)) return kStatusFailed;
    CopyText(g.fileWritten, g.fileName);
    PageImage image{g.record.Width,     g.record.Height, g.record.Resolution,
                    g.record.BitLayout, g.data.data(),   g.data.size()};
    if (!WritePageTiff(g.fileName, image, s.Rotation)) {
        DeleteFileA(g.fileWritten);
        g.fileName[0] = g.fileWritten[0] = '\0';
        return kStatusFailed;
    }
    *page = g.record;
    page->Kind = kPageDriverFile;
    page->Data = g.fileName;
    page->DataSize = static_cast<uint32_t>(g.data.size());
    std::vector<uint8_t>().swap(g.data);  // the file holds the page now
    return g.finalStatus;
}

}  // namespace

bool OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir) {
    if (!Settings().Online) {
        ShowDriverBox(dialog, kCaption, "The scanner is offline.\nSwitch it on in Setup Options.");
        return false;
    }
    ReleasePage();
    ScannerState& g = g_state;
    g.open = true;
    g.instance = instance;
    g.dialog = dialog;
    CopyText(g.systemDir, systemDir);
    g.requests = g.prepares = 0;
    g.stop = g.endDocument = false;
    ReloadFeeder();
    return true;
}

void CloseScanner() {
    ReleasePage();
    g_state.open = false;
}

int32_t PreparePage(DriverParameter* params, int32_t count) {
    (void)params;
    (void)count;
    if (!g_state.open) return kStatusFailed;
    int32_t status = 0;
    if (ScriptedStatus(Settings().PrepareStatus, ++g_state.prepares, &status)) return status;
    return kStatusPage;
}

int32_t ScanPage(RasterPage* page, DriverParameter* params, int32_t first) {
    (void)params;
    (void)first;
    ScannerState& g = g_state;
    if (!page || !g.open) return kStatusFailed;
    if (g.blocksPending) return NextBlock(page);

    ReleasePage();  // the module did not release the last one
    memset(page, 0, sizeof *page);
    if (g.stop) {
        g.stop = false;
        return Settings().AbortStatus;
    }
    if (g.endDocument) {
        g.endDocument = false;
        return kStatusEndOfDocument;
    }
    const VirtualSettings& s = Settings();
    int32_t scripted = 0;
    g.finalStatus = kStatusPage;
    // 0 and 4 would only mislead the module; a script names neither.
    if (ScriptedStatus(s.ScanStatus, ++g.requests, &scripted) && scripted != kStatusPage && scripted != kStatusBlock) {
        if (scripted != kStatusSettingsChanged) return scripted;
        g.finalStatus = scripted;
    }

    if (!StackLoaded(s))
        return Fault(s.PageFolder[0] ? std::string("No stack of pages is loaded: the page folder ") + s.PageFolder +
                                           " cannot be read."
                                     : std::string("No stack of pages is loaded: no page folder is set."));
    Sheet sheet;
    GrayImage gray;
    for (;;) {
        if (!TakeSheet(s, &sheet)) return kStatusNoPage;
        int32_t status = ScanSheet(s, sheet, &gray);
        if (status != kStatusPage) return status;
        if (!s.SkipBlank || !IsBlankPage(gray)) break;
        ++g_blankSkipped;
        if (s.Scanner == kFlatbed) return kStatusNoPage;  // a blank sheet on the glass
    }

    RasterPage& r = g.record;
    r = RasterPage{};
    r.Width = gray.Width;
    r.Height = gray.Height;
    r.Resolution = static_cast<uint32_t>(s.Resolution);
    r.Kind = kPageInMemory;
    // The driver's own bytes name the sheet the page came from.
    CopyTextN(reinterpret_cast<char*>(r.DriverOwned), sizeof r.DriverOwned, sheet.Name);
    if (s.Color == kColorGray) {
        r.BitLayout = kLayoutGray;
        g.data.swap(gray.Pixels);
    } else {
        BitImage bits;
        ToBilevel(gray, BilevelOptions{s.Threshold, s.Adaptive, s.AdaptiveArea, s.Halftone}, &bits);
        std::vector<uint8_t>().swap(gray.Pixels);
        if (s.Despeckle) Despeckle(bits.Bits.data(), bits.Width, bits.Height, bits.Stride);
        r.BitLayout = kLayoutBilevel;
        if (!EncodeG4(bits.Bits.data(), bits.Width, bits.Height, bits.Stride, &g.data)) return kStatusFailed;
    }

    switch (s.Delivery) {
        case kDeliverBlocks:
            g.offset = 0;
            g.blocksPending = true;
            return NextBlock(page);
        case kDeliverFile: return DeliverFile(page);
        default:
            *page = r;
            page->Data = g.data.data();
            page->DataSize = static_cast<uint32_t>(g.data.size());
            return g.finalStatus;
    }
}

int32_t BlankSheetsSkipped() { return g_blankSkipped; }

void ReleasePage() {
    ScannerState& g = g_state;
    std::vector<uint8_t>().swap(g.data);
    g.blocksPending = false;
    g.offset = 0;
    // Gone already when the module moved it to its place.
    if (g.fileWritten[0]) DeleteFileA(g.fileWritten);
    g.fileName[0] = g.fileWritten[0] = '\0';
}

void AbortScan() {
    g_state.stop = true;
    // The data stays: the module may still be saving the page it has.
    g_state.blocksPending = false;
}

void RequestEndOfDocument() { g_state.endDocument = true; }
