// A4 300-dpi pages from the eSCL test scanner through the eSCL driver, per
// page: the driver alone (HTTP, decoding, coding) and the whole scan
// sequence of the module. scripts/bench escl starts the server and times
// scanimage through sane-airscan reading the same pages beside it.
//   escl_bench URL MODE PAGES   MODE is Bilevel or Grayscale
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "driver/scan_driver.h"
#include "iscan/page_request.h"
#include "iscan/scan_run.h"
#include "iscan/scan_state.h"
#include "abi/raster_page.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: escl_bench URL Bilevel|Grayscale PAGES\n");
        return 2;
    }
    bool gray = lstrcmpiA(argv[2], "Grayscale") == 0;
    int wanted = atoi(argv[3]);
    if (!BindDriver("escl.dll")) return 1;
    std::string dir = BenchFolder("escl_bench");
    std::string ini = dir + "\\bench.ini";
    const char* const keys[][3] = {{"eSCL", "Url", argv[1]},
                                   {"eSCL", "Source", "Feeder"},
                                   {"eSCL", "Mode", gray ? "Grayscale" : "Bilevel"},
                                   {"eSCL", "Resolution", "300"},
                                   {"eSCL", "Area", "A4"},
                                   {"Scan", "SavePath", dir.c_str()},
                                   {"Scan", "ImageIgnore", "ON"},
                                   {"Scan", "BilevelFormat", "1001"},
                                   {"Scan", "BilevelSaveExt", "TIF"},
                                   {"Scan", "GrayscaleFormat", "1002"},
                                   {"Scan", "GrayscaleSaveExt", "TIF"},
                                   {"Scan", "BatchScan", "ON"},
                                   {"Scan", "Review", "OFF"}};
    for (const auto& k : keys) WritePrivateProfileStringA(k[0], k[1], k[2], ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    ScanSettings& s = Settings();
    FailureList resets;  // the bench's own INI holds no value out of range
    LoadScanSettings(&s, ini.c_str(), resets);
    DriverTable().LoadSettings(&s, s.ScannerType);
    s.CurrentRasterType = gray ? 2 : 1;
    s.CurrentRasterFormat = gray ? s.GrayscaleFormat : s.BilevelFormat;
    snprintf(s.CurrentSaveExt, sizeof s.CurrentSaveExt, "%s", gray ? s.GrayscaleSaveExt : s.BilevelSaveExt);

    // The driver alone: a job's pages requested and released, the job deleted at the end.
    if (!DriverTable().OpenScanner(GetModuleHandleA(nullptr), nullptr, s.SystemDir)) return 1;
    DriverParameter params[kDriverParameterCount] = {};
    // A job's worth of pages first: the server codes each page once.
    for (int i = 0; i < wanted; ++i) {
        RasterPage page{};
        int32_t status = DriverTable().ScanPage(&page, params, i == 0);
        DriverTable().EndPage();
        if (status != 0) return 1;
    }
    DriverTable().CloseScanner();
    int pages = 0;
    uint32_t size = 0, width = 0, height = 0;
    double d0 = Now();
    while (pages < wanted) {
        RasterPage page{};
        int32_t status = DriverTable().ScanPage(&page, params, pages == 0);
        DriverTable().EndPage();
        if (status != 0) break;
        ++pages;
        size = page.DataSize;
        width = page.Width;
        height = page.Height;
    }
    DriverTable().CloseScanner();
    double driverTime = Now() - d0;

    // Pages again through the whole sequence, until the feeder is empty.
    ResetScanRun();
    HHOOK hook = SetWindowsHookExA(WH_CBT, AnswerOutOfPaper, nullptr, GetCurrentThreadId());
    RemoveFiles(dir, "*.TIF");
    double r0 = Now();
    StartScanRun();
    double runTime = Now() - r0;
    UnhookWindowsHookEx(hook);
    CloseScanner();
    int run = 0;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((dir + "\\*.TIF").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
        do ++run;
        while (FindNextFileA(h, &f));
        FindClose(h);
    }
    RemoveFiles(dir);
    int n = pages ? pages : 1;
    printf("escl %s: %d A4 300-dpi pages %ux%u (%.1f KB each to the module): driver %.1f ms/page, "
           "through the module %.1f ms/page (%d pages)\n",
           gray ? "grayscale" : "bilevel", pages, width, height, size / 1024.0, 1000 * driverTime / n,
           1000 * runTime / (run ? run : 1), run);
    return pages == wanted ? 0 : 1;
}
