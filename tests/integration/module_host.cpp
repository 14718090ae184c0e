#include "module_host.h"

#include <gtest/gtest.h>

#include "dialog_answerer.h"

namespace testsupport {
namespace {
// Null until the first HostFrame; then it points at a static, so it outlives the frames.
std::vector<FrameMessage>* g_frameLog;

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    if (!*out) ADD_FAILURE() << "mivora20.dll lacks " << name;
    return *out != nullptr;
}

struct FindData {
    HWND frame;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match; without one, found stays null.
BOOL CALLBACK FindOwned(HWND window, LPARAM lp) {
    auto* data = reinterpret_cast<FindData*>(lp);
    if (window != data->frame && GetWindow(window, GW_OWNER) == data->frame) {
        data->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HostFrame::HostFrame() {
    static std::vector<FrameMessage> log;
    g_frameLog = &log;
    log.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestHostFrame";
    // For a second frame this fails because the class exists, and the earlier registration serves.
    RegisterClassA(&wc);
    window_ = CreateWindowA("TestHostFrame", "Host frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HostFrame::~HostFrame() {
    if (window_) DestroyWindow(window_);
    PumpMessages();
}

LRESULT CALLBACK HostFrame::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_frameLog && (message == WM_COMMAND || message == WM_CLOSE || message == kReviewMessage))
        g_frameLog->push_back({message, wParam, lParam});
    // The frame stays: a test decides when it goes.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<FrameMessage> HostFrame::Seen(UINT message) {
    PumpMessages();
    std::vector<FrameMessage> out;
    for (const FrameMessage& m : *g_frameLog)
        if (m.message == message) out.push_back(m);
    return out;
}

void HostFrame::Clear() {
    PumpMessages();
    g_frameLog->clear();
}

Module::Module() {
    module_ = LoadLibraryA("mivora20.dll");
    if (!module_) {
        ADD_FAILURE() << "mivora20.dll not loaded, error " << GetLastError();
        return;
    }
    bool ok = true;
    // The &= does not short-circuit, so one run reports each missing export.
    ok &= Bind(module_, "_SCN_OpenScanServices@12", &OpenScanServices);
    ok &= Bind(module_, "_SCN_CloseScanServices@0", &CloseScanServices);
    ok &= Bind(module_, "_SCN_OnScan@12", &OnScan);
    ok &= Bind(module_, "_SCN_GetCurrentScanVersion@4", &GetCurrentScanVersion);
    ok &= Bind(module_, "_SCN_SetInitialParamaters@4", &SetInitialParamaters);
    ok &= Bind(module_, "_SCN_GetInitialParamaters@0", &GetInitialParamaters);
    ok &= Bind(module_, "_SCN_Yield@4", &YieldMessages);
    ok &= Bind(module_, "_SCN_SetScanParameter@8", &SetScanParameter);
    ok &= Bind(module_, "_SCN_GetScanParameter@8", &GetScanParameter);
    ok_ = ok;
}

Module::~Module() {
    if (module_) FreeLibrary(module_);
}

// Unlike Bind, a missing name gives null without failing the test.
FARPROC Module::Export(const char* name) const { return module_ ? GetProcAddress(module_, name) : nullptr; }

HWND FindScanDialog(HWND frame) {
    FindData data{frame, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

}  // namespace testsupport
