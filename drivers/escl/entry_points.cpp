// The eSCL driver's entry points, ordinals 9 to 26 of escl.def. Each one is
// a thin door into the files that own the work; no exception leaves here.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "abi/driver_status.h"
#include "abi/raster_types.h"
#include "abi/scan_parameter_ids.h"
#include "abi/driver_records.h"
#include "driver_info.h"
#include "entry_guard.h"
#include "escl_dialogs.h"
#include "escl_session.h"
#include "escl_settings.h"
#include "module_ini.h"
#include "abi/raster_page.h"
#include "abi/scan_settings.h"
#include "support/copy_text.h"

namespace {
HINSTANCE g_instance;
// The list the module reads through DriverInfo; it must outlive every call.
std::vector<uint8_t> g_scannerList;
// The module's own record, handed over at loading: whether a run is a batch.
const ScanSettings* g_moduleSettings;

constexpr size_t kVersionBytes = 1024;
const char kDriverVersion[] = "eSCL scan driver 1.0 (HTTP through WinHTTP, XML through XmlLite, pages through WIC)";

void FillScannerList() {
    const EsclSettings& s = EsclConfig();
    std::string name = DeviceName();
    std::string text = name.empty() ? std::string("eSCL scanner at ") + s.Url : name;
    g_scannerList.assign(kScannerEntryBytes, 0);
    CopyTextN(reinterpret_cast<char*>(g_scannerList.data()), kScannerEntryText, s.Url);
    CopyTextN(reinterpret_cast<char*>(g_scannerList.data() + kScannerEntryText), kScannerEntryBytes - kScannerEntryText,
              text.c_str());
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

int32_t WINAPI ES_GetInfo(DriverInfo* info) {
    return AnswerDriverInfo(info, [](DriverInfo* record) {
        FillScannerList();
        FillDriverInfo(record, "eSCL Scanner", g_scannerList.data(), 1, 0, g_instance);
    });
}

int32_t WINAPI ES_OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir) {
    (void)instance;
    (void)systemDir;
    return Guarded(0, [&] { return OpenScanner(dialog) ? 1 : 0; });
}

int32_t WINAPI ES_ScanPage(void* page, DriverParameter* params, int32_t first) {
    (void)params;
    (void)first;
    return GuardedPage([&] { return ScanPage(static_cast<RasterPage*>(page)); },
                       [](const char* why) { AbortPage(why); });
}

int32_t WINAPI ES_CloseScanner(void) {
    GuardedCall(CloseScanner);
    return 1;
}

int32_t WINAPI ES_LoadSettings(void* settings, const char* scannerType) {
    (void)scannerType;
    if (!settings) return 0;
    return Guarded(0, [&] {
        g_moduleSettings = static_cast<const ScanSettings*>(settings);
        std::string before = EsclConfig().Url;
        bool loaded = LoadEsclSettings(ModuleIniFile(*g_moduleSettings).c_str());
        if (before != EsclConfig().Url) ForgetDevice();
        return loaded ? 1 : 0;
    });
}

int32_t WINAPI ES_SaveSettings(void* settings, const char* scannerType) {
    (void)scannerType;
    if (!settings) return 0;
    return Guarded(0, [&] { return SaveEsclSettings(ModuleIniFile(*static_cast<const ScanSettings*>(settings)).c_str()) ? 1 : 0; });
}

// Bound by the module, never called.
int32_t WINAPI ES_Reserved15(void) { return 0; }
int32_t WINAPI ES_Reserved16(void) { return 0; }

LRESULT WINAPI ES_ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(FALSE, [&] { return ScanDialogHook(dialog, message, wParam, lParam); });
}

int32_t WINAPI ES_EndPage(void) {
    GuardedCall([] {
        RunKind run;
        run.batch = g_moduleSettings && (g_moduleSettings->BatchScan || g_moduleSettings->Multipage);
        EndPage(run);
    });
    return 1;
}

int32_t WINAPI ES_AbortScan(void) {
    GuardedCall(StopScan);
    return 1;
}

int32_t WINAPI ES_PreparePage(DriverParameter* params, int32_t count) {
    (void)params;
    (void)count;
    return 0;
}

LRESULT WINAPI ES_ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(FALSE, [&] { return ScanOptionsHook(dialog, message, wParam, lParam); });
}

int32_t WINAPI ES_GetRasterType(int32_t* rasterType) {
    if (!rasterType) return 0;
    *rasterType = EsclConfig().Mode == kModeBilevel ? kRasterBilevel : kRasterGrayscale;
    return 1;
}

LRESULT WINAPI ES_SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(FALSE, [&] { return SetupOptionsHook(dialog, message, wParam, lParam); });
}

int32_t WINAPI ES_GetVersion(char* first, char* second) {
    GuardedCall([&] {
        if (first) CopyTextN(first, kVersionBytes, kDriverVersion);
        if (second) {
            std::string name = DeviceName();
            std::string text = (name.empty() ? std::string("eSCL scanner") : name) + " at " + EsclConfig().Url;
            CopyTextN(second, kVersionBytes, text.c_str());
        }
    });
    return 1;
}

// The module's parameters are the module's: the driver adds none of its own.
int32_t WINAPI ES_GetParameter(int32_t id, char* out) {
    (void)id;
    (void)out;
    return kParamNotHandled;
}

int32_t WINAPI ES_SetParameter(int32_t id, const char* value) {
    (void)id;
    (void)value;
    return kParamNotHandled;
}

}  // extern "C"

// The entry points must keep the types the module calls them through.
#define ES_ENTRY_TYPE(ordinal, name, ...) \
    static_assert(std::is_same_v<decltype(&ES_##name), Drv##name>, "ordinal " #ordinal);
SCAN_DRIVER_ENTRIES(ES_ENTRY_TYPE)
#undef ES_ENTRY_TYPE
