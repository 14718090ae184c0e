/*
 * Words what a run tells the operator in the scan dialog's caption and in the log. A RunReport
 * spans one run: its constructor notes the driver's blank-sheet count and lets captions wait,
 * PageStarting and DocumentSaved feed it, and its destructor writes the summary. g_captionChanged
 * outlives the object, so that RestoreScanCaption can put the scanner's name back later.
 */
#include "run_report.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "abi/scan_parameter_ids.h"
#include "dialogs/message_boxes.h"
#include "driver/scan_driver.h"
#include "iscan/run_display.h"
#include "naming/path_completion.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
bool g_captionChanged;

// The blank sheets the driver has passed over since it was loaded; -1 when it does not say.
int32_t BlankSheetsSkipped() {
    auto get = DriverTable().GetParameter;
    char text[1024] = "";  // far beyond the number a driver answers
    // The terminator is looked for first, because strtol would read past a buffer the driver had
    // filled to the end.
    if (!get || get(kParamBlankSheetsSkipped, text) != kParamHandled || !memchr(text, '\0', sizeof text)) return -1;
    char* end = nullptr;
    long n = strtol(text, &end, 10);
    // The whole text must be a number: "12" gives 12, while "12 x", "-3" and an empty answer give
    // -1.
    return end != text && *end == '\0' && n >= 0 && n <= INT32_MAX ? static_cast<int32_t>(n) : -1;
}

void SetCaption(const char* text) {
    HWND dialog = ScanDialogWindow();
    if (!dialog) return;
    SetWindowTextA(dialog, text);
    g_captionChanged = true;
}
}  // namespace

RunReport::RunReport() : skippedBefore_(BlankSheetsSkipped()) { BeginRunDisplay(); }

RunReport::~RunReport() {
    // Comes first: it shows a waiting page caption and stops its timer, which could otherwise
    // write over the summary.
    EndRunDisplay();
    const ScanSettings& s = Settings();
    int32_t after = skippedBefore_ < 0 ? -1 : BlankSheetsSkipped();
    // With 12 before and 15 after, 3 sheets were skipped. An unknown count, or one that has
    // fallen, gives 0.
    int32_t skipped = after > skippedBefore_ ? after - skippedBefore_ : 0;
    char text[kMessageBytes];
    if (pages_ > 0 && skipped) {
        FormatText(text, StringId(IDS_RUN_SUMMARY_SKIPPED), s.ScannerType, pages_, documents_, s.SavePath, skipped);
    } else if (pages_ > 0) {
        FormatText(text, StringId(IDS_RUN_SUMMARY), s.ScannerType, pages_, documents_, s.SavePath);
    } else if (skipped) {
        FormatText(text, StringId(IDS_RUN_SUMMARY_NOTHING_SKIPPED), s.ScannerType, skipped);
    } else {
        FormatText(text, StringId(IDS_RUN_SUMMARY_NOTHING), s.ScannerType);
    }
    SetCaption(text);
    WriteLogLine(kLogInfo, "%s", text);
}

void RunReport::PageStarting(int32_t page, const char* document) {
    char text[kMessageBytes];
    const ScanSettings& s = Settings();
    if (document && document[0]) {
        FormatText(text, StringId(IDS_RUN_PAGE_OF), s.ScannerType, page, FilePartOf(document));
    } else {
        FormatText(text, StringId(IDS_RUN_PAGE), s.ScannerType, page);
    }
    HWND dialog = ScanDialogWindow();
    if (!dialog) return;
    ShowRunCaption(dialog, text);
    g_captionChanged = true;
}

// The totals grow only here, so the summary leaves out pages whose document was not reported
// saved.
void RunReport::DocumentSaved(int32_t pages) {
    ++documents_;
    pages_ += pages;
}

void RestoreScanCaption() {
    if (!g_captionChanged) return;
    g_captionChanged = false;
    if (HWND dialog = ScanDialogWindow()) SetWindowTextA(dialog, Settings().ScannerType);
}

bool AskContinueScanning(bool noPage) {
    ShowWaitingNow();
    // The question and its buttons stay; the caption says what happened.
    return MessageBoxA(nullptr, LoadMessageString(IDS_CONTINUE_SCANNING),
                       LoadMessageString(noPage ? IDS_OUT_OF_PAPER : IDS_SCANNER_FAILURE),
                       MB_RETRYCANCEL | MB_ICONQUESTION) == IDRETRY;
}

void TellNoPage() {
    ShowWaitingNow();
    ShowWarning(StringId(IDS_NO_SCAN_RETURNED));
}
