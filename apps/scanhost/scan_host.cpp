/*
 * Runs a scan through two SCN_OnScan calls that take the same arguments; scanOpen_ records which
 * of the two is due, and OpenScan and CloseScan both test it first. FrameProc finds the ScanHost
 * in the window's user data and passes messages to OnMessage, which turns menu commands, command
 * 1030 and message 2224 into calls of the other methods. RunMessageLoop serves both as the
 * program's outer loop and, nested inside a message handler, as the wait of a hold. CreateFrame
 * has to succeed before services or a scan are opened, because those calls pass frame_ to the
 * module.
 */
#include "scan_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "abi/host_memory.h"
#include "dialog_windows.h"
#include "report.h"
#include "scanhost_ids.h"

namespace {
const char kFrameClass[] = "ScanHostFrame";
// Far above the module's messages to the frame (1030, 2224).
constexpr UINT kHoldMessage = WM_APP + 20;
const char kIdleStatus[] = "Scan > Scan... opens the scan dialog. What the module reports goes to standard output.";

void PrintField(const char* name, const char* text, size_t bytes) {
    Print("  %-14s \"%.*s\"", name, FieldLength(text, bytes), text);
}
}  // namespace

void PrintScanResult(const ScanResult& r) {
    Print("ScanResult:");
    PrintField("TempFileName", r.TempFileName, sizeof r.TempFileName);
    PrintField("TargetFileName", r.TargetFileName, sizeof r.TargetFileName);
    Print("  %-14s %ld", "RasterFormat", static_cast<long>(r.RasterFormat));
    Print("  %-14s %lu", "Invert", static_cast<unsigned long>(r.Invert));
    Print("  %-14s %lu", "Mirror", static_cast<unsigned long>(r.Mirror));
    Print("  %-14s %ld", "Rotation", static_cast<long>(r.Rotation));
}

// Harmless after an explicit DestroyFrame, which leaves frame_ null.
ScanHost::~ScanHost() { DestroyFrame(); }

bool ScanHost::CreateFrame(HINSTANCE instance, int show) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    // A system colour given in place of a brush is its index plus one, so that index 0 is not
    // taken for "no brush".
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_FRAME_MENU);
    wc.lpszClassName = kFrameClass;
    // The class outlives a frame window, so a second CreateFrame in the same process finds it
    // registered and goes on.
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    // Set before the window exists, so that the first WM_PAINT already has text to draw.
    SetStatus("%s", kIdleStatus);
    // `this` reaches FrameProc as lpCreateParams. Messages arrive before this call returns, while
    // frame_ is still null, so handlers use the window they are given.
    frame_ = CreateWindowExA(0, kFrameClass, "Scan Host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                             400, nullptr, nullptr, instance, this);
    if (!frame_) return false;
    ShowWindow(frame_, show);
    UpdateWindow(frame_);
    return true;
}

void ScanHost::DestroyFrame() {
    if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
    frame_ = nullptr;
}

int32_t ScanHost::OpenServices(const char* iniFile, const char* caption) {
    int32_t r = scn_.OpenScanServices(frame_, iniFile, caption);
    Print("SCN_OpenScanServices(frame, \"%s\", \"%s\") = %ld", iniFile, caption, static_cast<long>(r));
    return r;
}

int32_t ScanHost::CloseServices() {
    int32_t r = scn_.CloseScanServices();
    Print("SCN_CloseScanServices() = %ld", static_cast<long>(r));
    return r;
}

bool ScanHost::OpenScan() {
    if (scanOpen_) {
        // A second opening call would be the closing one: bring the dialog forward instead.
        Print("host: the scan dialog is already open");
        if (HWND dialog = ScanDialog()) SetForegroundWindow(dialog);
        return true;
    }
    // Clears what an earlier scan left. The record is a member because the closing call gets the
    // same address long after this method has returned.
    memset(&result_, 0, sizeof result_);
    int32_t r = scn_.OnScan(&result_, driver_, frame_);
    Print("SCN_OnScan(result, driver, frame) = %ld (opening call)", static_cast<long>(r));
    // Exactly 1 means open. After any other value scanOpen_ stays false, so a later command 1030
    // makes no closing call.
    if (r != 1) {
        SetStatus("The scan dialog did not open: SCN_OnScan returned %ld.", static_cast<long>(r));
        return false;
    }
    // From here on a closing call is owed, even if no dialog is found below.
    scanOpen_ = true;
    dialog_ = FindOwnedDialog(frame_);
    // The module offers review only once it knows the dialog is in sight.
    int32_t shown = scn_.SetScanParameter(300, "VISIBLE");
    Print("SCN_SetScanParameter(300, \"VISIBLE\") = %ld", static_cast<long>(shown));
    char caption[256];
    WindowCaption(dialog_, caption, sizeof caption);
    if (dialog_) Print("host: scan dialog \"%s\"", caption);
    else Print("host: the module reports the scan dialog open, but no dialog owned by the frame exists");
    SetStatus("Scan dialog \"%s\" open.", caption);
    return true;
}

bool ScanHost::CloseScan() {
    if (!scanOpen_) {
        Print("host: command 1030 with no scan open; no call made");
        return false;
    }
    // Cleared first: what the closing call shows or posts must not start another one.
    scanOpen_ = false;
    dialog_ = nullptr;
    int32_t r = scn_.OnScan(&result_, driver_, frame_);
    Print("SCN_OnScan(result, driver, frame) = %ld (closing call)", static_cast<long>(r));
    PrintScanResult(result_);
    ++scansClosed_;
    SetStatus("Scan closed, SCN_OnScan returned %ld.\nTarget file: %.*s\nRaster format %ld, invert %lu, mirror %lu, "
              "rotation %ld.",
              static_cast<long>(r), FieldLength(result_.TargetFileName, sizeof result_.TargetFileName),
              result_.TargetFileName, static_cast<long>(result_.RasterFormat),
              static_cast<unsigned long>(result_.Invert), static_cast<unsigned long>(result_.Mirror),
              static_cast<long>(result_.Rotation));
    return true;
}

// Can be null during an open scan too, when the frame owns no dialog at that moment; callers have
// to test it.
HWND ScanHost::ScanDialog() {
    if (!scanOpen_) return nullptr;
    // Found again if the module made a new one (another template chosen in Scan Options).
    if (!dialog_ || !IsWindow(dialog_)) dialog_ = FindOwnedDialog(frame_);
    return dialog_;
}

bool ScanHost::TakeDialogMessage(MSG* msg) {
    HWND dialog = ScanDialog();
    return dialog && IsDialogMessageA(dialog, msg);
}

// The loop runs while *stop is true. The flag is read only between messages: cleared by a handler
// dispatched here, it ends the loop at once; cleared elsewhere, it takes effect after the next
// message.
int ScanHost::RunMessageLoop(const bool* stop) {
    MSG msg;
    while (!stop || *stop) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // BOOL has three outcomes here; -1 counts as true, so without this test a failure would
        // dispatch an unfilled msg.
        if (got == -1) {
            PrintError("scanhost: GetMessage failed, error %lu", GetLastError());
            return -1;
        }
        if (got == 0) {
            // A loop below the outer one hands the quit on.
            if (stop) PostQuitMessage(static_cast<int>(msg.wParam));
            // Example: WM_CLOSE during a hold posts quit code 0; the inner loop takes it, posts 0
            // again and returns, and the next loop to fetch it ends too.
            return static_cast<int>(msg.wParam);
        }
        // IsDialogMessageA has already translated and dispatched a message it accepts; doing so
        // again would handle it twice.
        if (TakeDialogMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// Posted rather than sent, so the caller returns at once and the hold begins in whichever loop
// fetches the message.
void ScanHost::PostHold() { PostMessageA(frame_, kHoldMessage, 0, 0); }

void ScanHost::Hold() {
    // The loop below can itself dispatch another hold message; it is dropped instead of nesting a
    // second wait.
    if (holding_) return;
    holding_ = true;
    Print("host: held; whatever handed the frame this message waits until the script releases it");
    RunMessageLoop(&holding_);
    // Still true when WM_QUIT or an error ended the loop; left so, it would make every later hold
    // return at the check above.
    holding_ = false;
    Print("host: released");
}

void ScanHost::OnMultipageName(WPARAM code, LPARAM lParam) {
    // With any other code lParam is not known to be a block, so it is neither read nor freed.
    if (code != kHostReviewFileName) {
        Print("host: message 2224 with code %lu; not a file name, left alone", static_cast<unsigned long>(code));
        return;
    }
    auto* block = reinterpret_cast<char*>(lParam);
    if (!block) {
        Print("host: message 2224 (110) without a block");
        return;
    }
    Print("host: message 2224 (110): multipage file \"%s\"", block);
    // The block is the host's now.
    int freed = RMM_Free(block);
    Print("RMM_Free(block) = %d", freed);
}

LRESULT CALLBACK ScanHost::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<ScanHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Some messages come before WM_NCCREATE has stored the pointer, and WM_NCDESTROY clears it
    // again.
    if (!host) return DefWindowProcA(window, message, wParam, lParam);
    // No exception leaves a window procedure.
    try {
        return host->OnMessage(window, message, wParam, lParam);
    } catch (...) {
        PrintError("scanhost: unexpected failure handling message %u", message);
        return 0;
    }
}

LRESULT ScanHost::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Compares the whole wParam, so the high word must be zero as well; the menu commands
            // below look at the low word only. A zero lParam rules out notifications from
            // controls.
            if (wParam == kHostCloseCommand && lParam == 0) {
                Print("host: command 1030 from the scan dialog");
                CloseScan();
                return 0;
            }
            if (LOWORD(wParam) == IDM_SCAN && lParam == 0) {
                OpenScan();
                return 0;
            }
            if (LOWORD(wParam) == IDM_EXIT && lParam == 0) {
                PostMessageA(window, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case kHostReviewMessage:
            OnMultipageName(wParam, lParam);
            return 0;
        case kHoldMessage:
            Hold();
            return 0;
        case WM_CLOSE:
            // The frame stays until the program has made its closing calls.
            Print("host: the frame window was asked to close (%lu, %ld)", static_cast<unsigned long>(wParam),
                  static_cast<long>(lParam));
            closeRequested_ = true;
            PostQuitMessage(0);
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_SIZE:
            // The text wraps to the window's width, so a new size moves lines everywhere, not just
            // in the uncovered strip.
            InvalidateRect(window, nullptr, TRUE);
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            // DestroyWindow in DestroyFrame also passes through here, as does a destruction begun
            // elsewhere, so frame_ never keeps this dead handle.
            if (window == frame_) frame_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void ScanHost::Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT area;
    GetClientRect(window, &area);
    // A 600 by 340 client area leaves 568 by 308 for the text.
    InflateRect(&area, -16, -16);
    HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in a file name from turning into an underline.
    DrawTextA(dc, status_, -1, &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, font);
    EndPaint(window, &ps);
}

void ScanHost::SetStatus(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(status_, sizeof status_, format, args);
    va_end(args);
    // A cut status is still worth showing; vsnprintf terminated it.
    if (n < 0) status_[0] = '\0';
    // Without the test, a call before the frame exists would pass a null window, which makes
    // InvalidateRect redraw all windows on the desktop.
    if (frame_) InvalidateRect(frame_, nullptr, TRUE);
}
