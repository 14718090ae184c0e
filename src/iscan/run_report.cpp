#include "run_report.h"

#include <windows.h>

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

void SetCaption(const char* text) {
    HWND dialog = ScanDialogWindow();
    if (!dialog) return;
    SetWindowTextA(dialog, text);
    g_captionChanged = true;
}
}  // namespace

RunReport::RunReport() = default;

RunReport::~RunReport() {
    const ScanSettings& s = Settings();
    char text[kMessageBytes];
    if (pages_ > 0) {
        FormatText(text, StringId(IDS_RUN_SUMMARY), s.ScannerType, pages_, documents_, s.SavePath);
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
    SetCaption(text);
}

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
    // The question and its buttons stay; the caption says what happened.
    return MessageBoxA(nullptr, LoadMessageString(IDS_CONTINUE_SCANNING),
                       LoadMessageString(noPage ? IDS_OUT_OF_PAPER : IDS_SCANNER_FAILURE),
                       MB_RETRYCANCEL | MB_ICONQUESTION) == IDRETRY;
}

void TellNoPage(bool noPage) {
    if (noPage) ShowWarning(StringId(IDS_NO_SCAN_RETURNED));
}
