// A host for the real mivora20.dll: its frame window, the stand-in host suite
// set up as a host program would, and the module's exports by decorated name.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/scan_result.h"
#include "contract_numbers.h"
#include "temp_files.h"

namespace testsupport {

// The host owns the record; the module fills it at the closing call.
typedef ScanResult ScanResultRecord;

struct FrameMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The host's frame window: records what is posted or sent to it.
class HostFrame {
public:
    HostFrame();
    ~HostFrame();
    HostFrame(const HostFrame&) = delete;
    HostFrame& operator=(const HostFrame&) = delete;
    HWND Handle() const { return window_; }
    // Dispatches what is queued, then the messages seen so far of that kind.
    std::vector<FrameMessage> Seen(UINT message);
    void Clear();

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND window_;
};

// The module loaded fresh (its state starts anew) with typed exports.
class Module {
public:
    Module();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    bool Ok() const { return ok_; }
    HMODULE Handle() const { return module_; }
    FARPROC Export(const char* name) const;

    int32_t(WINAPI* OpenScanServices)(HWND, const char*, const char*) = nullptr;
    int32_t(WINAPI* CloseScanServices)() = nullptr;
    int32_t(WINAPI* OnScan)(void*, HMODULE, HWND) = nullptr;
    int32_t(WINAPI* GetCurrentScanVersion)(char*) = nullptr;
    int32_t(WINAPI* SetInitialParamaters)(uint32_t*) = nullptr;
    uint32_t*(WINAPI* GetInitialParamaters)() = nullptr;
    int32_t(WINAPI* YieldMessages)(HWND) = nullptr;
    int32_t(WINAPI* SetScanParameter)(int32_t, const char*) = nullptr;
    int32_t(WINAPI* GetScanParameter)(int32_t, char*) = nullptr;

private:
    HMODULE module_ = nullptr;
    bool ok_ = false;
};

// The scan dialog the module created: the one top-level window of this
// thread, other than the frame, owned by the frame.
HWND FindScanDialog(HWND frame);

}  // namespace testsupport
