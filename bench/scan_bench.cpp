// Batches of pages from the virtual scanner through the scan sequence, in
// process, one document a page. The driver's entry points are wrapped and timed,
// so the module's own time of each page is the page's wall time less the
// driver's time within it. Measured with 0, 500, 2,000 and 5,000 files already
// in the save folder, next to a direct create and write of files of the same
// size in the same folder; then memory, handles and GDI objects.
//   scan_bench [PAGES]            the figures (PAGES a level, at least 101)
//   scan_bench --lookups PAGES    one batch between two marker lookups, for strace
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "abi/raster_page.h"
#include "bench_support.h"
#include "driver/scan_driver.h"
#include "iscan/page_request.h"
#include "iscan/scan_run.h"
#include "iscan/scan_state.h"
#include "settings/settings.h"
#include "support/messages.h"
#include "support/module_instance.h"

namespace {
// The driver's time so far, and for each page request the wall and driver clocks at its start.
double g_driverTime = 0;
std::vector<double> g_pageWall, g_pageDriver;
uint32_t g_pageBytes = 0;
ScanDriverTable g_real;

// A page request starts with the prepare entry.
template <auto Entry, bool StartsPage, typename R, typename... A>
R WINAPI Timed(A... a) {
    double t0 = Now();
    if constexpr (StartsPage) {
        g_pageWall.push_back(t0);
        g_pageDriver.push_back(g_driverTime);
    }
    R r = (g_real.*Entry)(a...);
    g_driverTime += Now() - t0;
    return r;
}

// Also keeps the size of the page delivered.
int32_t WINAPI TimedScanPage(void* page, DriverParameter* params, int32_t first) {
    double t0 = Now();
    int32_t r = g_real.ScanPage(page, params, first);
    if (r == 0) g_pageBytes = static_cast<RasterPage*>(page)->DataSize;
    g_driverTime += Now() - t0;
    return r;
}

template <auto Entry, bool StartsPage, typename R, typename... A>
constexpr auto TimedOf(R(WINAPI* ScanDriverTable::*)(A...)) {
    return &Timed<Entry, StartsPage, R, A...>;
}

template <auto Entry, bool StartsPage = false>
void Wrap() {
    DriverTable().*Entry = TimedOf<Entry, StartsPage>(Entry);
}

void WrapDriver() {
    g_real = DriverTable();
    Wrap<&ScanDriverTable::OpenScanner>();
    Wrap<&ScanDriverTable::CloseScanner>();
    Wrap<&ScanDriverTable::LoadSettings>();
    Wrap<&ScanDriverTable::SaveSettings>();
    Wrap<&ScanDriverTable::EndPage>();
    Wrap<&ScanDriverTable::AbortScan>();
    Wrap<&ScanDriverTable::PreparePage, true>();
    DriverTable().ScanPage = &TimedScanPage;
}

// The folder holds `files` files: earlier pages and stand-ins for older documents.
void FillFolder(const std::string& dir, size_t files) {
    static const std::vector<char> content(4096, 'o');
    for (size_t i = 0, have = CountFiles(dir); have < files; ++i) {
        std::string name = dir + "\\old" + std::to_string(i) + ".TIF";
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD w = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &w, nullptr);
        CloseHandle(h);
        ++have;
    }
}

// The module's time of each page of a run.
std::vector<double> RunBatch() {
    g_pageWall.clear();
    g_pageDriver.clear();
    ResetScanRun();
    HHOOK hook = SetWindowsHookExA(WH_CBT, AnswerOutOfPaper, nullptr, GetCurrentThreadId());
    StartScanRun();
    UnhookWindowsHookEx(hook);
    CloseScanner();
    // Page i lies between the i-th request and the next; the last request found the feeder empty.
    std::vector<double> own;
    for (size_t i = 0; i + 1 < g_pageWall.size(); ++i)
        own.push_back((g_pageWall[i + 1] - g_pageWall[i]) - (g_pageDriver[i + 1] - g_pageDriver[i]));
    return own;
}

// A direct create (CREATE_NEW) and single write of files of the page's size in dir.
std::vector<double> RawPages(const std::string& dir, size_t count, uint32_t bytes) {
    std::vector<char> data(bytes ? bytes : 1, 'g');
    std::vector<double> t;
    for (size_t i = 0; i < count; ++i) {
        std::string name = dir + "\\raw" + std::to_string(i) + ".TIF";
        double t0 = Now();
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(h, data.data(), bytes, &written, nullptr);
        CloseHandle(h);
        t.push_back(Now() - t0);
    }
    RemoveFiles(dir, "raw*.TIF");
    return t;
}

// Every 16th page writes its advanced TemplateValues back to the settings file
// (FileName waits for the run's end), and under Wine each write rewrites the whole
// file: the write timed on a copy of the run's file, with the values a page gives it.
std::vector<double> NamingKeyWrites(const std::string& ini, size_t count) {
    std::string copy = ini.substr(0, ini.size() - 4) + "_keys.ini";
    CopyFileA(ini.c_str(), copy.c_str(), FALSE);
    std::vector<double> t;
    for (size_t i = 0; i < count; ++i) {
        char values[16];
        snprintf(values, sizeof values, "%04u", static_cast<unsigned>(i % 10000));
        double t0 = Now();
        WritePrivateProfileStringA("Scan", "TemplateValues", values, copy.c_str());
        t.push_back(Now() - t0);
    }
    DeleteFileA(copy.c_str());
    return t;
}

std::vector<double> LastOf(const std::vector<double>& v, size_t n) {
    return std::vector<double>(v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end());
}
}  // namespace

int main(int argc, char** argv) {
    bool lookups = argc > 1 && strcmp(argv[1], "--lookups") == 0;
    int pages = argc > 1 + lookups ? atoi(argv[1 + lookups]) : (lookups ? 20 : 150);
    if (!lookups && pages < 101) pages = 101;
    if (pages < 1) pages = 1;
    if (!BindDriver("vscan.dll")) return 1;
    WrapDriver();
    std::string dir = BenchFolder("scan_bench");
    // The INI file lies beside the folder: it is not one of the folder's files.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string ini = std::string(temp) + "scan_bench.ini";
    DeleteFileA(ini.c_str());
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
    WritePrivateProfileStringA("Scan", "Multipage", "OFF", ini.c_str());
    WritePrivateProfileStringA("Scan", "AutoName", "ON", ini.c_str());
    WritePrivateProfileStringA("Scan", "Review", "OFF", ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    ScanSettings& s = Settings();
    FailureList resets;  // the bench's own INI holds no value out of range
    LoadScanSettings(&s, ini.c_str(), resets);
    DriverTable().LoadSettings(&s, s.ScannerType);
    s.CurrentRasterType = 1;
    s.CurrentRasterFormat = s.BilevelFormat;
    snprintf(s.CurrentSaveExt, sizeof s.CurrentSaveExt, "%s", s.BilevelSaveExt);

    if (lookups) {
        // strace sees the two absent names; what lies between them is the batch.
        GetFileAttributesA((std::string(temp) + "lookups-begin.marker").c_str());
        std::vector<double> own = RunBatch();
        GetFileAttributesA((std::string(temp) + "lookups-end.marker").c_str());
        printf("lookups run: %zu pages\n", own.size());
        RemoveFiles(dir, "*.*");
        return own.empty() ? 1 : 0;
    }

    DWORD handles0 = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles0);
    DWORD gdi0 = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const size_t last = 100;
    printf("scan sequence, batches of %d A4 300-dpi G4 pages (one document a page), medians of the last %zu pages\n",
           pages, last);
    double emptyModule = 0;
    for (size_t level : {0u, 500u, 2000u, 5000u}) {
        FillFolder(dir, level);
        size_t before = CountFiles(dir);
        std::vector<double> own = RunBatch();
        if (own.size() < last) {
            printf("%zu files: only %zu pages were scanned\n", before, own.size());
            return 1;
        }
        double module = Median(LastOf(own, last));
        double raw = Median(RawPages(dir, last, g_pageBytes + 246));
        double keys = Median(NamingKeyWrites(ini, last));
        if (level == 0) emptyModule = module;
        printf("%zu files in the folder: module %.2f ms per page (%.1f KB pages)%s\n", before, 1000 * module,
               g_pageBytes / 1024.0, level == 0 ? " (goal <= 2 ms)" : "");
        printf("%zu files in the folder: direct create and write of the same size %.2f ms, module - direct %.2f ms%s\n",
               before, 1000 * raw, 1000 * (module - raw), level == 0 ? "" : " (goal <= 1 ms)");
        // The median page makes no INI write: a sixteenth of one is each page's share.
        printf("%zu files in the folder: of module - direct, the TemplateValues key's INI write (every 16th page) "
               "%.2f ms, a page's share %.2f ms\n",
               before, 1000 * keys, 1000 * keys / 16);
        printf("%zu files in the folder: module / empty folder's %.2f\n", before, module / emptyModule);
    }
    RemoveFiles(dir, "*.*");
    PROCESS_MEMORY_COUNTERS pm{};
    pm.cb = sizeof pm;
    GetProcessMemoryInfo(GetCurrentProcess(), &pm, sizeof pm);
    DWORD handles1 = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles1);
    DWORD gdi1 = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    printf("memory: working set %.1f MB, peak working set %.1f MB\n", pm.WorkingSetSize / 1048576.0,
           pm.PeakWorkingSetSize / 1048576.0);
    // Wine answers 0 to both counts.
    if (handles0 || handles1) printf("handles: %lu before the batches, %lu after\n", handles0, handles1);
    else printf("handles: not counted by this platform\n");
    if (gdi0 || gdi1) printf("GDI objects: %lu before the batches, %lu after\n", gdi0, gdi1);
    else printf("GDI objects: not counted by this platform\n");
    return 0;
}
