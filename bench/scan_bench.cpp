// A batch of pages from the virtual scanner through the scan sequence, in
// process: the module's own time per page (the run less the driver's time for
// the same pages) next to writing the same files directly.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "driver/scan_driver.h"
#include "iscan/scan_sequence.h"
#include "iscan/scan_state.h"
#include "raster/raster_page.h"
#include "settings/settings.h"
#include "support/messages.h"
#include "support/module_instance.h"


int main(int argc, char** argv) {
    int pages = argc > 1 ? atoi(argv[1]) : 500;
    if (!BindDriver("vscan.dll")) return 1;
    std::string dir = BenchFolder("scan_bench");
    std::string ini = dir + "\\bench.ini";
    WritePrivateProfileStringA("VirtualScanner", "Source", "TestPage", ini.c_str());
    WritePrivateProfileStringA("VirtualScanner", "TestPages", std::to_string(pages).c_str(), ini.c_str());
    WritePrivateProfileStringA("VirtualScanner", "PageSize", "A4", ini.c_str());
    WritePrivateProfileStringA("VirtualScanner", "Resolution", "300", ini.c_str());
    WritePrivateProfileStringA("VirtualScanner", "Color", "Bilevel", ini.c_str());
    WritePrivateProfileStringA("Scan", "SavePath", dir.c_str(), ini.c_str());
    WritePrivateProfileStringA("Scan", "ImageIgnore", "ON", ini.c_str());
    WritePrivateProfileStringA("Scan", "BilevelFormat", "1001", ini.c_str());
    WritePrivateProfileStringA("Scan", "BilevelSaveExt", "TIF", ini.c_str());
    WritePrivateProfileStringA("Scan", "BatchScan", "ON", ini.c_str());
    WritePrivateProfileStringA("Scan", "Review", "OFF", ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    ScanSettings& s = Settings();
    LoadScanSettings(&s, ini.c_str());
    DriverEntry<DrvSettings>(13)(&s, s.ScannerType);
    s.CurrentRasterType = 1;
    s.CurrentRasterFormat = s.BilevelFormat;
    snprintf(s.CurrentSaveExt, sizeof s.CurrentSaveExt, "%s", s.BilevelSaveExt);

    // The driver alone: the same pages requested and released.
    std::vector<uint32_t> sizes;
    DriverEntry<DrvOpenScanner>(10)(GetModuleHandleA(nullptr), nullptr, s.SystemDir);
    DriverParameter params[kDriverParameterCount] = {};
    double d0 = Now();
    for (;;) {
        RasterPage page{};
        if (DriverEntry<DrvPreparePage>(20)(params, kDriverParameterCount) != 0) break;
        if (DriverEntry<DrvScanPage>(11)(&page, params, 0) != 0) break;
        sizes.push_back(page.DataSize);
        DriverEntry<DrvNoArgs>(18)();
    }
    double driverTime = Now() - d0;
    DriverEntry<DrvNoArgs>(12)();

    // The same pages through the whole sequence; the scanner opens (and refills) again.
    ResetScanState();
    HHOOK hook = SetWindowsHookExA(WH_CBT, AnswerOutOfPaper, nullptr, GetCurrentThreadId());
    double r0 = Now();
    StartScanRun();
    double runTime = Now() - r0;
    UnhookWindowsHookEx(hook);
    CloseScanner();

    // Writing files of the same sizes directly.
    std::vector<char> data(sizes.empty() ? 1 : *std::max_element(sizes.begin(), sizes.end()), 'g');
    double w0 = Now();
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::string name = dir + "\\raw" + std::to_string(i) + ".TIF";
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(h, data.data(), sizes[i], &written, nullptr);
        CloseHandle(h);
    }
    double rawTime = Now() - w0;
    size_t n = sizes.size() ? sizes.size() : 1;
    printf("batch of %zu A4 300-dpi G4 pages (%.1f KB each): run %.1f ms/page, driver %.1f ms/page, "
           "module %.2f ms/page; writing the same files directly %.2f ms/page\n",
           sizes.size(), sizes.empty() ? 0.0 : sizes[0] / 1024.0, 1000 * runTime / n, 1000 * driverTime / n,
           1000 * (runTime - driverTime) / n, 1000 * rawTime / n);
    RemoveScans(dir);
    return 0;
}
