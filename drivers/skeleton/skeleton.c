/* The smallest scan driver of mivora20, in C: a start for driver writers.
   It exports the 18 entry points (ordinals 9 to 26, skeleton.def), carries a
   scan dialog template (skeleton.rc) and delivers gray checkerboard pages,
   whole and in memory, from a feeder of [Skeleton] Sheets= pages (2) that
   every scan run fills again. docs/driver-guide.md explains each entry;
   drivers/vscan shows pages in blocks, page files, options and parameters.
   It needs only the public header:
     i686-w64-mingw32-windres -Iinclude skeleton.rc -o skeleton_rc.o
     i686-w64-mingw32-gcc -std=c11 -shared -Iinclude skeleton.c skeleton.def skeleton_rc.o
       -o skeleton.dll -Wl,--enable-stdcall-fixup */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "mivora20_driver.h"

enum { kWidth = 850, kHeight = 1100, kResolution = 100, kSquare = 50, kVersionBytes = 1024 };

static HINSTANCE g_instance;
/* The module reads the list through DriverInfo: it must outlive every call. */
static char g_scannerList[1][kScannerEntryBytes];
/* A page's memory stays valid until EndPage (18), CloseScanner (12) or the next page. */
static uint8_t g_page[kHeight][kWidth];
static int g_sheets = 2;
static int g_left;
static int g_stopped;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

/* 9: the record the module reads its scanner list and template module from. */
int32_t WINAPI SK_GetInfo(DriverInfo* info) {
    if (!info) return 0;
    memset(info, 0, sizeof *info);
    snprintf((char*)info->DriverOwned, sizeof info->DriverOwned, "Skeleton");
    snprintf(g_scannerList[0] + kScannerEntryText, kScannerEntryBytes - kScannerEntryText, "Checkerboard feeder");
    info->ScannerList = g_scannerList;
    info->CurrentScanner = 0;
    info->ResourceModule = g_instance;
    return 1;
}

/* 10: non-zero when the scanner is ready. */
int32_t WINAPI SK_OpenScanner(HINSTANCE module, HWND scanDialog, const char* systemDir) {
    (void)module, (void)scanDialog, (void)systemDir;
    g_left = g_sheets;
    g_stopped = 0;
    return 1;
}

/* 11: one page. first is 1 for the first page of a scan run. */
int32_t WINAPI SK_ScanPage(void* record, DriverParameter* params, int32_t first) {
    (void)params;
    RasterPage* page = (RasterPage*)record;
    if (!page) return kStatusFailed;
    if (g_stopped) {
        g_stopped = 0;
        return kStatusStopped;
    }
    if (first) g_left = g_sheets;
    if (g_left <= 0) return kStatusNoPage;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) g_page[y][x] = ((x / kSquare + y / kSquare) % 2) ? 255 : 0;
    memset(page, 0, sizeof *page);
    page->Data = g_page;
    page->DataSize = sizeof g_page;
    page->Width = kWidth;
    page->Height = kHeight;
    page->Resolution = kResolution;
    page->BitLayout = kLayoutGray;
    page->Kind = kPageInMemory;
    snprintf((char*)page->DriverOwned, sizeof page->DriverOwned, "Sheet %d", g_sheets - g_left + 1);
    --g_left;
    return kStatusPage;
}

/* 12: the scanner is closed; nothing to release here. */
int32_t WINAPI SK_CloseScanner(void) { return 1; }

/* 13: the module's settings record; a driver keeps its own keys in the same INI file. */
int32_t WINAPI SK_LoadSettings(void* settings, const char* scannerType) {
    (void)scannerType;
    const ScanSettings* s = (const ScanSettings*)settings;
    if (!s) return 0;
    char ini[sizeof s->IniFileName + 1];
    memcpy(ini, s->IniFileName, sizeof s->IniFileName);
    ini[sizeof s->IniFileName] = '\0';
    UINT sheets = GetPrivateProfileIntA("Skeleton", "Sheets", 2, ini);
    g_sheets = sheets > 9999 ? 9999 : (int)sheets;
    return 1;
}

/* 14: the module saved its settings; the driver would save its own. */
int32_t WINAPI SK_SaveSettings(void* settings, const char* scannerType) {
    (void)settings, (void)scannerType;
    return 1;
}

/* 15, 16: bound, never called, but they must exist. */
int32_t WINAPI SK_Reserved15(void) { return 0; }
int32_t WINAPI SK_Reserved16(void) { return 0; }

/* 17: every message of the scan dialog first; FALSE leaves it to the module. */
LRESULT WINAPI SK_ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)dialog, (void)message, (void)wParam, (void)lParam;
    return FALSE;
}

/* 18: the module is done with the page. */
int32_t WINAPI SK_EndPage(void) { return 1; }

/* 19: Stop: the next request answers kStatusStopped. */
int32_t WINAPI SK_AbortScan(void) {
    g_stopped = 1;
    return 1;
}

/* 20: before each page; kStatusPage goes on to ordinal 11, any other value is the page's status. */
int32_t WINAPI SK_PreparePage(DriverParameter* params, int32_t count) {
    (void)params, (void)count;
    return kStatusPage;
}

/* 21, 23: the Scan Options and Setup Options dialogs' messages. */
LRESULT WINAPI SK_ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)dialog, (void)message, (void)wParam, (void)lParam;
    return FALSE;
}

LRESULT WINAPI SK_SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)dialog, (void)message, (void)wParam, (void)lParam;
    return FALSE;
}

/* 22: the raster type of the coming pages. */
int32_t WINAPI SK_GetRasterType(int32_t* rasterType) {
    if (!rasterType) return 0;
    *rasterType = kRasterGrayscale;
    return 1;
}

/* 24: two texts of up to 1024 bytes each. */
int32_t WINAPI SK_GetVersion(char* driver, char* scanner) {
    if (driver) snprintf(driver, kVersionBytes, "Skeleton driver 1.0");
    if (scanner) snprintf(scanner, kVersionBytes, "Checkerboard feeder, %d sheets", g_sheets);
    return 1;
}

/* 25, 26: scan parameters by number; kParamNotHandled leaves them to the module. */
int32_t WINAPI SK_GetParameter(int32_t id, char* out) {
    (void)id, (void)out;
    return kParamNotHandled;
}

int32_t WINAPI SK_SetParameter(int32_t id, const char* value) {
    (void)id, (void)value;
    return kParamNotHandled;
}

/* Every entry keeps the type the module calls it through. */
#define SKELETON_ENTRY_TYPE(ordinal, name, ...) \
    _Static_assert(_Generic(&SK_##name, Drv##name: 1, default: 0), "type of ordinal " #ordinal);
SCAN_DRIVER_ENTRIES(SKELETON_ENTRY_TYPE)
#undef SKELETON_ENTRY_TYPE
