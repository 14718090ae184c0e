// timedscan.dll: a scan driver that hands each of its 18 entry points on to
// another driver (vscan.dll beside it, or the DLL named by MIVORA_TIMED_DRIVER)
// and times every call. A host's own time of a page is then the time between
// two page requests less the driver's time between them, measured the same way
// in every program that loads this driver.
//
// With MIVORA_DRIVER_TIMES naming a file, each close of the scanner (and the
// unloading) appends what was seen since the last one:
//   R <wall s> <driver s so far>   at the start of each page request (ordinal 20)
//   B <bytes>                      each page delivered in memory (ordinal 11)
//   E <wall s> <driver s so far>   the end of the stretch
//   N <ordinal> <calls>            calls of each entry point in the stretch
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "abi/raster_page.h"
#include "bench_common.h"

namespace {
HMODULE g_self;
ScanDriverTable g_real;
bool g_bound = false;
double g_driver = 0;  // seconds spent in the real driver
std::string g_log;    // the stretch not yet written
int g_calls[kFirstDriverOrdinal + kDriverSlots];

// The real driver, bound by ordinal as a host binds one; loaded at the first
// call, never from DllMain.
bool Bind() {
    if (g_bound) return true;
    char name[MAX_PATH] = "vscan.dll";
    GetEnvironmentVariableA("MIVORA_TIMED_DRIVER", name, sizeof name);
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(g_self, path, sizeof path);
    while (n > 0 && path[n - 1] != '\\') --n;
    path[n] = '\0';
    std::string full = std::string(path) + name;
    HMODULE real = LoadLibraryA(full.c_str());
    if (!real) return false;
    void** slot = reinterpret_cast<void**>(&g_real) + 1;
    for (int k = 0; k < kDriverSlots; ++k)
        slot[k] = reinterpret_cast<void*>(GetProcAddress(real, MAKEINTRESOURCEA(kFirstDriverOrdinal + k)));
    g_bound = true;
    return true;
}

// Keeping the record is counted as the driver's time, from the next mark on.
void Mark(char kind) {
    double t = Now();
    char line[64];
    snprintf(line, sizeof line, "%c %.9f %.9f\n", kind, t, g_driver);
    g_log += line;
    g_driver += Now() - t;
}

void Flush() {
    char file[MAX_PATH];
    if (!GetEnvironmentVariableA("MIVORA_DRIVER_TIMES", file, sizeof file)) return;
    Mark('E');
    for (int i = kFirstDriverOrdinal; i < kFirstDriverOrdinal + kDriverSlots; ++i) {
        if (!g_calls[i]) continue;
        char line[32];
        snprintf(line, sizeof line, "N %d %d\n", i, g_calls[i]);
        g_log += line;
        g_calls[i] = 0;
    }
    HANDLE h = CreateFileA(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(h, g_log.data(), static_cast<DWORD>(g_log.size()), &written, nullptr);
        CloseHandle(h);
    }
    g_log.clear();
}

// The call on to the real driver, its time counted as the driver's.
template <auto Slot, int Ordinal, typename... A>
auto Call(A... a) {
    ++g_calls[Ordinal];
    double t0 = Now();
    using R = decltype((g_real.*Slot)(a...));
    R r{};
    if (Bind() && g_real.*Slot) r = (g_real.*Slot)(a...);
    g_driver += Now() - t0;
    return r;
}
}  // namespace

extern "C" {
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    if (reason == DLL_PROCESS_DETACH && !g_log.empty()) Flush();
    return TRUE;
}

int32_t WINAPI TD_GetInfo(DriverInfo* info) { return Call<&ScanDriverTable::GetInfo, 9>(info); }
int32_t WINAPI TD_OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir) {
    return Call<&ScanDriverTable::OpenScanner, 10>(instance, dialog, systemDir);
}
int32_t WINAPI TD_ScanPage(void* page, DriverParameter* params, int32_t first) {
    int32_t r = Call<&ScanDriverTable::ScanPage, 11>(page, params, first);
    auto* p = static_cast<RasterPage*>(page);
    if ((r == kStatusPage || r == kStatusSettingsChanged || r == kStatusEndOfDocument) && p->Kind == kPageInMemory)
    {
        double t = Now();
        g_log += "B " + std::to_string(p->DataSize) + "\n";
        g_driver += Now() - t;
    }
    return r;
}
int32_t WINAPI TD_CloseScanner(void) {
    int32_t r = Call<&ScanDriverTable::CloseScanner, 12>();
    // Written in the driver's time: it is no part of the host's.
    double t0 = Now();
    Flush();
    g_driver += Now() - t0;
    return r;
}
int32_t WINAPI TD_LoadSettings(void* settings, const char* type) {
    return Call<&ScanDriverTable::LoadSettings, 13>(settings, type);
}
int32_t WINAPI TD_SaveSettings(void* settings, const char* type) {
    return Call<&ScanDriverTable::SaveSettings, 14>(settings, type);
}
int32_t WINAPI TD_Reserved15(void) { return Call<&ScanDriverTable::Reserved15, 15>(); }
int32_t WINAPI TD_Reserved16(void) { return Call<&ScanDriverTable::Reserved16, 16>(); }
LRESULT WINAPI TD_ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Call<&ScanDriverTable::ScanDialogHook, 17>(dialog, message, wParam, lParam);
}
int32_t WINAPI TD_EndPage(void) { return Call<&ScanDriverTable::EndPage, 18>(); }
int32_t WINAPI TD_AbortScan(void) { return Call<&ScanDriverTable::AbortScan, 19>(); }
int32_t WINAPI TD_PreparePage(DriverParameter* params, int32_t count) {
    Mark('R');
    return Call<&ScanDriverTable::PreparePage, 20>(params, count);
}
LRESULT WINAPI TD_ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Call<&ScanDriverTable::ScanOptionsHook, 21>(dialog, message, wParam, lParam);
}
int32_t WINAPI TD_GetRasterType(int32_t* type) { return Call<&ScanDriverTable::GetRasterType, 22>(type); }
LRESULT WINAPI TD_SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Call<&ScanDriverTable::SetupOptionsHook, 23>(dialog, message, wParam, lParam);
}
int32_t WINAPI TD_GetVersion(char* first, char* second) {
    return Call<&ScanDriverTable::GetVersion, 24>(first, second);
}
int32_t WINAPI TD_GetParameter(int32_t id, char* out) { return Call<&ScanDriverTable::GetParameter, 25>(id, out); }
int32_t WINAPI TD_SetParameter(int32_t id, const char* value) {
    return Call<&ScanDriverTable::SetParameter, 26>(id, value);
}
}
