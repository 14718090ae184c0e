// Writes A4 pages through SaveRasterPage and, in the same run, the same bytes
// raw, in the writer's 16384-byte pieces and in one write; prints the ratios.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "imgserv/format_list.h"
#include "raster/raster_save.h"
#include "raster/raster_writer.h"
#include "settings/settings.h"
#include "support/messages.h"
#include "support/module_instance.h"

namespace {
double RawWrite(const std::string& path, const std::vector<unsigned char>& data, DWORD piece) {
    DeleteFileA(path.c_str());  // a new file, like the module's
    double start = Now();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    for (size_t done = 0; done < data.size();) {
        DWORD n = static_cast<DWORD>(data.size() - done < piece ? data.size() - done : piece), w = 0;
        WriteFile(h, data.data() + done, n, &w, nullptr);
        done += n;
    }
    CloseHandle(h);
    return Now() - start;
}

double ModuleWrite(const std::string& name, std::vector<unsigned char>& data, uint32_t w, uint32_t h,
                   int32_t layout, int32_t format) {
    RasterPage page{};
    page.Data = data.data();
    page.DataSize = static_cast<uint32_t>(data.size());
    page.Width = w;
    page.Height = h;
    page.Resolution = 300;
    page.BitLayout = layout;
    page.Kind = kPageInMemory;
    char buffer[129];
    snprintf(buffer, sizeof buffer, "%s", name.c_str());
    // Each page is a new document, as under automatic naming.
    std::string full = std::string(Settings().SavePath) + name + "." + Settings().CurrentSaveExt;
    DeleteFileA(full.c_str());
    double start = Now();
    if (!SaveRasterPage(&page, buffer, 0, format)) fprintf(stderr, "save failed\n");
    return Now() - start;
}
}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 20;
    SetModuleInstance(GetModuleHandleA(nullptr));
    SetMessageContext(GetModuleHandleA(nullptr), nullptr, nullptr);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    ScanSettings& s = Settings();
    s.ImageIgnore = 1;
    s.CurrentRasterType = 1;
    snprintf(s.SavePath, sizeof s.SavePath, "%s", temp);
    snprintf(s.CurrentSaveExt, sizeof s.CurrentSaveExt, "TIF");

    struct Case { const char* label; uint32_t w, h; size_t bytes; int32_t layout, format; } cases[] = {
        {"gray A4 TIFF (BitLayout 2)", 2480, 3508, 2480u * 3508u, 2, kFormatTiffGray},
        // A G4 page of text is far smaller than its pixels; the same size as the gray page
        // keeps the writer's share visible.
        {"G4 A4 TIFF (BitLayout 0)", 2480, 3508, 2480u * 3508u, 0, kFormatTiffG4},
        {"G4 A4 TIFF (BitLayout 1)", 2480, 3508, 2480u * 3508u, 1, kFormatTiffG4},
        {"G4 A4 CALS (BitLayout 0)", 2480, 3508, 2480u * 3508u, 0, kFormatCals},
    };
    std::string raw = std::string(temp) + "bench_raw.dat";
    for (const Case& c : cases) {
        std::vector<unsigned char> data(c.bytes);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131);
        double module = 0, pieces = 0, single = 0;
        for (int r = 0; r < rounds; ++r) {
            pieces += RawWrite(raw, data, 16384);
            module += ModuleWrite("bench_page", data, c.w, c.h, c.layout, c.format);
            single += RawWrite(raw, data, static_cast<DWORD>(data.size()));
        }
        printf("%-28s %6.2f MB x %d: module %.1f ms, raw pieces %.1f ms, raw single %.1f ms per page; "
               "module/pieces %.2f, module/single %.2f\n",
               c.label, c.bytes / 1e6, rounds, 1000 * module / rounds, 1000 * pieces / rounds,
               1000 * single / rounds, module / pieces, module / single);
    }
    // Where a page's time goes: open (name, create, header), data, close.
    std::vector<unsigned char> data(2480u * 3508u, 0x5A);
    double open = 0, write = 0, close = 0;
    for (int r = 0; r < rounds; ++r) {
        RasterPage page{};
        page.Data = data.data();
        page.DataSize = static_cast<uint32_t>(data.size());
        page.Width = 2480;
        page.Height = 3508;
        page.Resolution = 300;
        page.BitLayout = 1;
        page.Kind = kPageInMemory;
        char name[129] = "bench_phase";
        std::string full = std::string(s.SavePath) + "bench_phase.TIF";
        DeleteFileA(full.c_str());
        double a = Now();
        OpenRasterFile(&page, name, 0, kFormatTiffG4);
        double b = Now();
        WriteRasterData(nullptr);
        double c = Now();
        CloseRasterFile(nullptr, 0);
        double d = Now();
        open += b - a;
        write += c - b;
        close += d - c;
        DeleteFileA(full.c_str());
    }
    printf("phases per page: open %.2f ms, data %.2f ms, close %.2f ms\n", 1000 * open / rounds,
           1000 * write / rounds, 1000 * close / rounds);
    DeleteFileA(raw.c_str());
    snprintf(temp + strlen(temp), MAX_PATH - strlen(temp), "bench_page.TIF");
    DeleteFileA(temp);
    return 0;
}
