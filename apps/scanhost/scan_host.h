// The host program's frame window and the scan it runs through the module: the
// opening SCN_OnScan call from the menu, the closing one when the scan dialog
// posts command 1030, and the multipage file name of message 2224.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "abi/host_messages.h"
#include "abi/scan_result.h"
#include "module_binding.h"

class ScanHost {
public:
    ScanHost(const ScanServices& services, HMODULE driver) : scn_(services), driver_(driver) {}
    ~ScanHost();
    ScanHost(const ScanHost&) = delete;
    ScanHost& operator=(const ScanHost&) = delete;

    bool CreateFrame(HINSTANCE instance, int show);
    void DestroyFrame();
    HWND Frame() const { return frame_; }
    const ScanServices& Services() const { return scn_; }

    int32_t OpenServices(const char* iniFile, const char* caption);
    int32_t CloseServices();

    // The opening call; true when the module reports the dialog open.
    bool OpenScan();
    // The closing call, then the ScanResult printed; false when no scan was open.
    bool CloseScan();
    bool ScanOpen() const { return scanOpen_; }
    int ScansClosed() const { return scansClosed_; }
    // The dialog of the scan in progress, null when none is.
    HWND ScanDialog();
    // For the message loop: true when the scan dialog took the message.
    bool TakeDialogMessage(MSG* msg);
    // The frame got WM_CLOSE (menu, close box, or the module's post at the closing call).
    bool CloseRequested() const { return closeRequested_; }

    // Dispatches until WM_QUIT (its code returned; -1 when GetMessage failed) or, with
    // `stop`, until *stop turns false (0 returned; a WM_QUIT met on the way is posted again).
    // The scan dialog gets its keyboard handling first.
    int RunMessageLoop(const bool* stop = nullptr);
    // A hold: the frame gets kHoldMessage, and whatever dispatched it (a scan run's
    // message pump) waits while the frame runs a message loop of its own, until Release.
    void PostHold();
    bool Holding() const { return holding_; }
    void Release() { holding_ = false; }

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnMultipageName(WPARAM code, LPARAM block);
    void Hold();
    void Paint(HWND window);
    void SetStatus(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));

    ScanServices scn_;
    HMODULE driver_;
    HWND frame_ = nullptr;
    HWND dialog_ = nullptr;
    bool scanOpen_ = false;
    bool closeRequested_ = false;
    int scansClosed_ = 0;
    bool holding_ = false;
    // The host owns the record; the closing call fills it.
    ScanResult result_{};
    char status_[1024] = "";
};

// Prints the fields of a ScanResult, one a line.
void PrintScanResult(const ScanResult& result);
