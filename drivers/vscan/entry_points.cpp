// The virtual scanner's entry points, ordinals 9 to 26 of vscan.def. Each one
// is a thin door into the files that own the work; no exception leaves here.
#include <windows.h>

#include <cstdio>
#include <type_traits>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/raster_types.h"
#include "abi/scan_settings.h"
#include "driver_dialogs.h"
#include "driver_info.h"
#include "driver_parameters.h"
#include "driver_settings.h"
#include "field_text.h"
#include "page_delivery.h"
#include "support/copy_text.h"

namespace {
// Set once when the library is attached and handed to the module by VS_GetInfo.
HINSTANCE g_instance;
// The list the module reads through DriverInfo; it must outlive every call.
uint8_t g_scannerList[kScannerCount][kScannerEntryBytes];

// The room VS_GetVersion assumes behind each of its two pointers; the caller must supply at least
// this much.
constexpr size_t kVersionBytes = 1024;

// What the module's record says of the pages: it comes at load and before every run.
void TakeModuleRecord(const ScanSettings* record) {
    VirtualSettings s = Settings();
    s.Rotation = record->RasterRotation;
    s.Despeckle = record->AutoDespeckle != 0;
    ApplySettings(s);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

// Fills the list again on each call and passes its address on, which is why the list is static.
// The current scanner fits the 16-bit argument because ApplySettings keeps it at 0 or 1.
int32_t WINAPI VS_GetInfo(DriverInfo* info) {
    if (!info) return 0;
    for (int i = 0; i < kScannerCount; ++i)
        CopyTextN(reinterpret_cast<char*>(g_scannerList[i] + kScannerEntryText), kScannerEntryBytes - kScannerEntryText,
                  ScannerName(i));
    FillDriverInfo(info, "Virtual Scanner", g_scannerList, kScannerCount, static_cast<uint16_t>(Settings().Scanner),
                   g_instance);
    return 1;
}

// An exception is reported like a scanner that did not open, with 0.
int32_t WINAPI VS_OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir) {
    try {
        return OpenScanner(instance, dialog, systemDir) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t WINAPI VS_ScanPage(void* page, DriverParameter* params, int32_t first) {
    try {
        return ScanPage(static_cast<RasterPage*>(page), params, first);
    } catch (...) {
        // The exception may have left a page half built, so it is released here, by the same call
        // that VS_EndPage makes, before the failure is reported.
        ReleasePage();
        return kStatusFailed;  // mostly no memory for a large page
    }
}

int32_t WINAPI VS_CloseScanner(void) {
    CloseScanner();
    return 1;
}

int32_t WINAPI VS_LoadSettings(void* settings, const char* scannerType) {
    (void)scannerType;  // the driver names its scanners itself
    if (!settings) return 0;
    try {
        const ScanSettings* record = static_cast<const ScanSettings*>(settings);
        char ini[sizeof record->IniFileName];
        FieldText(ini, record->IniFileName);
        bool loaded = LoadSettings(ini);
        TakeModuleRecord(record);
        RefreshScanDialog();
        return loaded ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t WINAPI VS_SaveSettings(void* settings, const char* scannerType) {
    (void)scannerType;
    if (!settings) return 0;
    try {
        const ScanSettings* record = static_cast<const ScanSettings*>(settings);
        TakeModuleRecord(record);
        char ini[sizeof record->IniFileName];
        FieldText(ini, record->IniFileName);
        return SaveSettings(ini) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Bound by the module, never called.
int32_t WINAPI VS_Reserved15(void) { return 0; }
int32_t WINAPI VS_Reserved16(void) { return 0; }

// On an exception the hook answers FALSE, the same answer as for a message it does not take. The
// two option hooks below do likewise.
LRESULT WINAPI VS_ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return ScanDialogHook(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

int32_t WINAPI VS_EndPage(void) {
    ReleasePage();
    return 1;
}

int32_t WINAPI VS_AbortScan(void) {
    AbortScan();
    return 1;
}

int32_t WINAPI VS_PreparePage(DriverParameter* params, int32_t count) { return PreparePage(params, count); }

LRESULT WINAPI VS_ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return ScanOptionsHook(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

// Follows the Color setting alone; since ApplySettings allows just two values, anything but
// bilevel is grayscale.
int32_t WINAPI VS_GetRasterType(int32_t* rasterType) {
    if (!rasterType) return 0;
    *rasterType = Settings().Color == kColorBilevel ? kRasterBilevel : kRasterGrayscale;
    return 1;
}

LRESULT WINAPI VS_SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return SetupOptionsHook(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

// Either pointer may be null, and that text is then left out. The second text names the current
// scanner and where its pages come from, so it changes with the settings.
int32_t WINAPI VS_GetVersion(char* first, char* second) {
    const VirtualSettings& s = Settings();
    if (first) CopyTextN(first, kVersionBytes, "Virtual Scanner driver 1.0");
    if (second) {
        int n = s.Source == kSourceTestPage
                    ? snprintf(second, kVersionBytes, "%s, built-in test page", ScannerName(s.Scanner))
                    : snprintf(second, kVersionBytes, "%s, pages from %s", ScannerName(s.Scanner), s.PageFolder);
        // snprintf returns the length the full text would have had, or a negative number on error.
        // In both cases the scanner name alone replaces a cut or failed text.
        if (n < 0 || n >= static_cast<int>(kVersionBytes)) CopyTextN(second, kVersionBytes, ScannerName(s.Scanner));
    }
    return 1;
}

// An exception, for instance from a lack of memory while the item list is joined, becomes the
// return value 1; VS_SetParameter does the same.
int32_t WINAPI VS_GetParameter(int32_t id, char* out) {
    try {
        return GetDriverParameter(id, out);
    } catch (...) {
        return 1;
    }
}

int32_t WINAPI VS_SetParameter(int32_t id, const char* value) {
    try {
        return SetDriverParameter(id, value);
    } catch (...) {
        return 1;
    }
}

}  // extern "C"

// The entry points must keep the types the module calls them through.
#define VS_ENTRY_TYPE(ordinal, name, ...) \
    static_assert(std::is_same_v<decltype(&VS_##name), Drv##name>, "ordinal " #ordinal);
// Expands to one check per listed entry, comparing the type of VS_name with Drvname. Changing a
// signature on one side only stops the build instead of breaking the call at run time.
SCAN_DRIVER_ENTRIES(VS_ENTRY_TYPE)
#undef VS_ENTRY_TYPE
