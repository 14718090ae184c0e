// A4 300-dpi pages from the SANE test device through the network driver:
// the driver alone (its transport and coding) and the whole scan sequence
// of the module, per page. scripts/bench sane starts saned and times
// scanimage reading the same pages natively beside it.
//   sane_bench PORT MODE [PICTURE]   MODE is Bilevel or Grayscale; PICTURE a test-picture
//   value ("Solid white" costs the coder nothing)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "abi/raster_page.h"
#include "bench_support.h"
#include "driver/scan_driver.h"
#include "iscan/page_request.h"
#include "iscan/scan_run.h"
#include "iscan/scan_state.h"
#include "settings/settings.h"
#include "support/messages.h"
#include "support/module_instance.h"


int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: sane_bench PORT Bilevel|Grayscale\n");
        return 2;
    }
    bool gray = lstrcmpiA(argv[2], "Grayscale") == 0;
    if (!BindDriver("sanenet.dll")) return 1;
    std::string dir = BenchFolder("sane_bench");
    std::string ini = dir + "\\bench.ini";
    const char* net = "SaneNetwork";
    WritePrivateProfileStringA(net, "Port", argv[1], ini.c_str());
    WritePrivateProfileStringA(net, "Device", "test:0", ini.c_str());
    WritePrivateProfileStringA(net, "Mode", gray ? "Grayscale" : "Bilevel", ini.c_str());
    WritePrivateProfileStringA(net, "Resolution", "300", ini.c_str());
    WritePrivateProfileStringA(net, "Area", "A4", ini.c_str());
    WritePrivateProfileStringA(net, "Source", "Automatic Document Feeder", ini.c_str());
    std::string picture = std::string("test-picture=") + (argc > 3 ? argv[3] : "Color pattern");
    WritePrivateProfileStringA(net, "Options", picture.c_str(), ini.c_str());
    WritePrivateProfileStringA("Scan", "SavePath", dir.c_str(), ini.c_str());
    WritePrivateProfileStringA("Scan", "ImageIgnore", "ON", ini.c_str());
    WritePrivateProfileStringA("Scan", "BilevelFormat", "1001", ini.c_str());
    WritePrivateProfileStringA("Scan", "BilevelSaveExt", "TIF", ini.c_str());
    WritePrivateProfileStringA("Scan", "GrayscaleFormat", "1002", ini.c_str());
    WritePrivateProfileStringA("Scan", "GrayscaleSaveExt", "TIF", ini.c_str());
    WritePrivateProfileStringA("Scan", "BatchScan", "ON", ini.c_str());
    WritePrivateProfileStringA("Scan", "Review", "OFF", ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    ScanSettings& s = Settings();
    FailureList resets;  // the bench's own INI holds no value out of range
    LoadScanSettings(&s, ini.c_str(), resets);
    DriverTable().LoadSettings(&s, s.ScannerType);
    s.CurrentRasterType = gray ? 2 : 1;
    s.CurrentRasterFormat = gray ? s.GrayscaleFormat : s.BilevelFormat;
    snprintf(s.CurrentSaveExt, sizeof s.CurrentSaveExt, "%s", gray ? s.GrayscaleSaveExt : s.BilevelSaveExt);

    // The driver alone: the feeder's pages requested and released.
    if (!DriverTable().OpenScanner(GetModuleHandleA(nullptr), nullptr, s.SystemDir)) return 1;
    DriverParameter params[kDriverParameterCount] = {};
    // One page first: setting the device's options is paid once a batch, not per page.
    RasterPage first{};
    if (DriverTable().ScanPage(&first, params, 1) != 0) return 1;
    DriverTable().EndPage();
    int pages = 0;
    uint32_t size = 0, width = 0, height = 0;
    double d0 = Now();
    for (;;) {
        RasterPage page{};
        int32_t status = DriverTable().ScanPage(&page, params, 0);
        DriverTable().EndPage();
        if (status != 0) break;
        ++pages;
        size = page.DataSize;
        width = page.Width;
        height = page.Height;
    }
    double driverTime = Now() - d0;

    // The feeder's pages again through the whole sequence.
    ResetScanRun();
    HHOOK hook = SetWindowsHookExA(WH_CBT, AnswerOutOfPaper, nullptr, GetCurrentThreadId());
    double r0 = Now();
    StartScanRun();
    double runTime = Now() - r0;
    UnhookWindowsHookEx(hook);
    CloseScanner();
    RemoveFiles(dir);
    int n = pages ? pages : 1;
    printf("sanenet %s, %s: %d A4 300-dpi pages %ux%u (%.1f KB each to the module): driver %.1f ms/page "
           "(options set before), through the module %.1f ms/page\n",
           gray ? "grayscale" : "bilevel", picture.c_str() + 13, pages, width, height, size / 1024.0, 1000 * driverTime / n,
           1000 * runTime / n);
    return pages > 0 ? 0 : 1;
}
