// The SANE network driver's entry points, ordinals 9 to 26 of sanenet.def.
// Each one is a thin door into the files that own the work; no exception
// leaves here.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/raster_types.h"
#include "abi/scan_settings.h"
#include "driver_info.h"
#include "entry_guard.h"
#include "module_ini.h"
#include "sane_protocol.h"
#include "sanenet_dialogs.h"
#include "sanenet_parameters.h"
#include "sanenet_settings.h"
#include "scanner_session.h"
#include "support/copy_text.h"

namespace {
HINSTANCE g_instance;
// The list the module reads through DriverInfo; it must outlive every call.
std::vector<uint8_t> g_scannerList;
// The module's own record, handed over at loading: whether a run is a batch.
const ScanSettings* g_moduleSettings;

// The bound given to CopyTextN for each of SN_GetVersion's two buffers, so a caller's buffer is
// taken to be this large.
constexpr size_t kVersionBytes = 1024;

// Read afresh from the module's record at each use, so a change the module makes there counts from
// the next call. Before any settings are loaded, the defaults of RunKind stand.
RunKind CurrentRun() {
    RunKind run;
    if (const ScanSettings* s = g_moduleSettings) {
        run.batch = s->BatchScan || s->Multipage;
        run.despeckle = s->AutoDespeckle != 0;
    }
    return run;
}

const char kDriverVersion[] = "SANE network scan driver 1.0 (network protocol 3)";

// Each entry has a fixed size: the device's name in the first kScannerEntryText bytes, its
// description in the rest. With no known devices, one entry is made up from the configured device,
// host and port, so the list is never empty. Its name part stays blank, and the check on `devices`
// there also prevents indexing an empty vector.
void FillScannerList() {
    const std::vector<sane::Device>& devices = KnownDevices();
    std::vector<std::string> texts;
    for (const sane::Device& d : devices) texts.push_back(DeviceText(d));
    if (texts.empty()) {
        const NetSettings& s = NetConfig();
        texts.push_back(std::string(s.Device[0] ? s.Device : "SANE device") + " at " + s.Host + ":" +
                        std::to_string(s.Port));
    }
    // This clears the entries and may move the storage, so an address taken from the list earlier
    // cannot be relied on afterwards.
    g_scannerList.assign(texts.size() * kScannerEntryBytes, 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        uint8_t* entry = g_scannerList.data() + i * kScannerEntryBytes;
        CopyTextN(reinterpret_cast<char*>(entry), kScannerEntryText, devices.empty() ? "" : devices[i].name.c_str());
        CopyTextN(reinterpret_cast<char*>(entry + kScannerEntryText), kScannerEntryBytes - kScannerEntryText,
                  texts[i].c_str());
    }
}

}  // namespace

extern "C" {

// Only the handle is stored: this runs under the loader lock, where loading libraries or waiting
// for other threads can deadlock.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

int32_t WINAPI SN_GetInfo(DriverInfo* info) {
    return AnswerDriverInfo(info, [](DriverInfo* record) {
        // The list must be rebuilt before its address and count are taken below.
        FillScannerList();
        uint16_t count = static_cast<uint16_t>(g_scannerList.size() / kScannerEntryBytes);
        // An index at or past the count becomes 0: with a single made-up entry, a current index of
        // 3 selects entry 0.
        int current = CurrentDeviceIndex();
        FillDriverInfo(record, "SANE Network Scanner", g_scannerList.data(), count,
                       static_cast<uint16_t>(current < count ? current : 0), g_instance);
    });
}

int32_t WINAPI SN_OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir) {
    (void)instance;
    (void)systemDir;
    return Guarded(0, [&] { return OpenScanner(dialog) ? 1 : 0; });
}

// `page` must point to a RasterPage. The kind of run is worked out again for every page, and a
// failure's reason text goes to AbortPage.
int32_t WINAPI SN_ScanPage(void* page, DriverParameter* params, int32_t first) {
    (void)params;
    (void)first;
    return GuardedPage([&] { return ScanPage(static_cast<RasterPage*>(page), CurrentRun()); },
                       [](const char* why) { AbortPage(why); });
}

int32_t WINAPI SN_CloseScanner(void) {
    GuardedCall(CloseScanner);
    return 1;
}

// The record is kept by address, not copied, so it must stay alive for the later calls that read
// it through CurrentRun. A null pointer changes nothing and leaves the earlier record in use.
int32_t WINAPI SN_LoadSettings(void* settings, const char* scannerType) {
    (void)scannerType;
    if (!settings) return 0;
    return Guarded(0, [&] {
        g_moduleSettings = static_cast<const ScanSettings*>(settings);
        bool loaded = LoadNetSettings(ModuleIniFile(*g_moduleSettings).c_str());
        // Done whether or not the load succeeded, so options held from before are not carried over
        // to the new settings.
        InvalidateOptions();
        return loaded ? 1 : 0;
    });
}

// The record passed in only serves to find the ini file; the one remembered by SN_LoadSettings is
// not replaced.
int32_t WINAPI SN_SaveSettings(void* settings, const char* scannerType) {
    (void)scannerType;
    if (!settings) return 0;
    return Guarded(0, [&] { return SaveNetSettings(ModuleIniFile(*static_cast<const ScanSettings*>(settings)).c_str()) ? 1 : 0; });
}

// Bound by the module, never called.
int32_t WINAPI SN_Reserved15(void) { return 0; }
int32_t WINAPI SN_Reserved16(void) { return 0; }

// The result type is spelled out because FALSE is an int, while the hook answers with an LRESULT.
LRESULT WINAPI SN_ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(FALSE, [&] { return ScanDialogHook(dialog, message, wParam, lParam); });
}

// Answers 1 whatever EndPage does, as SN_CloseScanner and SN_AbortScan do for their own calls.
int32_t WINAPI SN_EndPage(void) {
    GuardedCall([] { EndPage(CurrentRun()); });
    return 1;
}

int32_t WINAPI SN_AbortScan(void) {
    GuardedCall(StopScan);
    return 1;
}

int32_t WINAPI SN_PreparePage(DriverParameter* params, int32_t count) {
    (void)params;
    (void)count;
    return 0;
}

LRESULT WINAPI SN_ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(FALSE, [&] { return ScanOptionsHook(dialog, message, wParam, lParam); });
}

// Every mode other than kModeBilevel is reported as grayscale. With a null pointer nothing is
// written and the answer is 0.
int32_t WINAPI SN_GetRasterType(int32_t* rasterType) {
    if (!rasterType) return 0;
    *rasterType = NetConfig().Mode == kModeBilevel ? kRasterBilevel : kRasterGrayscale;
    return 1;
}

LRESULT WINAPI SN_SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(FALSE, [&] { return SetupOptionsHook(dialog, message, wParam, lParam); });
}

// Either pointer may be null, and the other text is still written. The second describes the
// configured connection, with "no device" standing in when there is no description.
int32_t WINAPI SN_GetVersion(char* first, char* second) {
    GuardedCall([&] {
        if (first) CopyTextN(first, kVersionBytes, kDriverVersion);
        if (second) {
            const NetSettings& s = NetConfig();
            std::string device = DeviceDescription();
            std::string text = (device.empty() ? std::string("no device") : device) + " at " + s.Host + ":" +
                               std::to_string(s.Port);
            CopyTextN(second, kVersionBytes, text.c_str());
        }
    });
    return 1;
}

// Here and in SN_SetParameter the value handed to Guarded is 1, where the entries that open the
// scanner or load and save settings hand it 0.
int32_t WINAPI SN_GetParameter(int32_t id, char* out) {
    return Guarded(1, [&] { return GetDriverParameter(id, out); });
}

int32_t WINAPI SN_SetParameter(int32_t id, const char* value) {
    return Guarded(1, [&] { return SetDriverParameter(id, value); });
}

}  // extern "C"

// The entry points must keep the types the module calls them through.
#define SN_ENTRY_TYPE(ordinal, name, ...) \
    static_assert(std::is_same_v<decltype(&SN_##name), Drv##name>, "ordinal " #ordinal);
// Compares each function's type with the pointer type declared for it, so a changed parameter or
// return type stops the build. Otherwise the module would call through a mismatched pointer, and
// arguments could be misread at run time.
SCAN_DRIVER_ENTRIES(SN_ENTRY_TYPE)
#undef SN_ENTRY_TYPE
