// Writes A4 pages through SaveRasterPage and, in the same run and interleaved
// with it, the same bytes raw: in 16384-byte pieces at offset 0 with
// CREATE_ALWAYS (the data alone), in pieces aligned behind the header with
// CREATE_NEW, and in one WriteFile. Prints medians, one figure a line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "raster/bit_reverse.h"
#include "settings/format_list.h"
#include "documents/page_save.h"
#include "documents/document_page.h"
#include "raster/raster_writer.h"
#include "settings/settings.h"
#include "support/messages.h"
#include "support/module_instance.h"

namespace {
constexpr DWORD kPiece = 16384;

bool WriteAll(HANDLE h, const unsigned char* p, DWORD n) {
    DWORD w = 0;
    return WriteFile(h, p, n, &w, nullptr) && w == n;
}

// bytes[0, header) then the rest in pieces; aligned: the first data piece ends on a
// kPiece file offset, as the writer does. piece 0: the rest in one write.
double RawWrite(const std::string& path, DWORD disposition, const std::vector<unsigned char>& bytes, size_t header,
                bool aligned, DWORD piece) {
    DeleteFileA(path.c_str());  // a new file, like the module's
    double start = Now();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    bool ok = h != INVALID_HANDLE_VALUE && (!header || WriteAll(h, bytes.data(), static_cast<DWORD>(header)));
    for (size_t at = header; ok && at < bytes.size();) {
        size_t room = piece ? (aligned ? piece - at % piece : piece) : bytes.size() - at;
        DWORD n = static_cast<DWORD>(std::min(room, bytes.size() - at));
        ok = WriteAll(h, bytes.data() + at, n);
        at += n;
    }
    if (h != INVALID_HANDLE_VALUE) ok = CloseHandle(h) && ok;
    double took = Now() - start;
    if (!ok) fprintf(stderr, "raw write of %s failed\n", path.c_str());
    return took;
}

RasterPage PageOf(std::vector<unsigned char>& data, uint32_t w, uint32_t h, int32_t layout) {
    RasterPage page{};
    page.Data = data.data();
    page.DataSize = static_cast<uint32_t>(data.size());
    page.Width = w;
    page.Height = h;
    page.Resolution = 300;
    page.BitLayout = layout;
    page.Kind = kPageInMemory;
    return page;
}

double ModuleWrite(const std::string& full, std::vector<unsigned char>& data, uint32_t w, uint32_t h, int32_t layout,
                   int32_t format) {
    RasterPage page = PageOf(data, w, h, layout);
    char buffer[129];
    snprintf(buffer, sizeof buffer, "%s", full.c_str());
    // Each page is a new document, as under automatic naming.
    DeleteFileA(full.c_str());
    double start = Now();
    Failure why;
    if (!SaveRasterPage(&page, buffer, 0, format, why)) fprintf(stderr, "save failed\n");
    return Now() - start;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::vector<unsigned char> b;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return b;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    b.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!b.empty() && (!ReadFile(h, b.data(), static_cast<DWORD>(b.size()), &got, nullptr) || got != b.size()))
        b.clear();
    CloseHandle(h);
    return b;
}
}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 30;
    if (rounds < 1) rounds = 1;
    SetModuleInstance(GetModuleHandleA(nullptr));
    SetMessageContext(GetModuleHandleA(nullptr), nullptr, nullptr);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    ScanSettings& s = Settings();
    s.ImageIgnore = 1;
    s.CurrentRasterType = 1;
    snprintf(s.SavePath, sizeof s.SavePath, "%s", temp);
    snprintf(s.CurrentSaveExt, sizeof s.CurrentSaveExt, "TIF");

    struct Case { const char* label; int32_t layout, format; size_t header; } cases[] = {
        // A G4 page of text is far smaller than its pixels; the gray page's size keeps
        // the writer's share visible.
        {"G4 TIFF, BitLayout 0 (reversed)", kLayoutBilevelReversed, kFormatTiffG4, 246},
        {"G4 TIFF, BitLayout 1", kLayoutBilevel, kFormatTiffG4, 246},
        {"gray TIFF, BitLayout 2", kLayoutGray, kFormatTiffGray, 234},
        {"G4 CALS, BitLayout 0 (reversed)", kLayoutBilevelReversed, kFormatCals, 2048},
    };
    const uint32_t w = 2480, h = 3508;
    std::string dir(temp);
    std::string module = dir + "bench_page.TIF", always = dir + "bench_raw_always.dat",
                aligned = dir + "bench_raw_aligned.dat", single = dir + "bench_raw_single.dat";
    printf("raster writer, A4 %u x %u pages of %.2f MB, medians of %d interleaved rounds\n", w, h, w * h / 1e6,
           rounds);
    int status = 0;
    for (const Case& c : cases) {
        std::vector<unsigned char> data(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + i / 4099);
        // What the module writes is what the raw loops write: its header, then the data as the file holds it.
        ModuleWrite(module, data, w, h, c.layout, c.format);
        std::vector<unsigned char> file = ReadAll(module);
        std::vector<unsigned char> expected(file.begin(), file.begin() + std::min(file.size(), c.header));
        for (unsigned char b : data) expected.push_back(c.layout == kLayoutBilevelReversed ? BitReverseTable[b] : b);
        if (file != expected) {
            printf("%s: the module's file is not its header and the page's data\n", c.label);
            status = 1;
            continue;
        }
        std::vector<unsigned char> fileData(file.begin() + c.header, file.end());
        std::vector<double> tModule, tAlways, tAligned, tSingle;
        for (int r = 0; r < rounds; ++r) {
            // Each round starts with another of the four, so no one always follows the same.
            for (int k = 0; k < 4; ++k) {
                switch ((r + k) % 4) {
                    case 0: tModule.push_back(ModuleWrite(module, data, w, h, c.layout, c.format)); break;
                    case 1: tAlways.push_back(RawWrite(always, CREATE_ALWAYS, fileData, 0, false, kPiece)); break;
                    case 2: tAligned.push_back(RawWrite(aligned, CREATE_NEW, file, c.header, true, kPiece)); break;
                    default: tSingle.push_back(RawWrite(single, CREATE_NEW, file, 0, false, 0)); break;
                }
            }
        }
        double m = Median(tModule), a = Median(tAlways), al = Median(tAligned), one = Median(tSingle);
        double best = std::min(a, al);
        printf("%s: module %.2f ms per page\n", c.label, 1000 * m);
        printf("%s: raw 16384-byte pieces of the data at offset 0, CREATE_ALWAYS %.2f ms, module/raw %.2f\n", c.label,
               1000 * a, m / a);
        printf("%s: raw header then aligned pieces (<= 16384), CREATE_NEW %.2f ms, module/raw %.2f\n", c.label,
               1000 * al, m / al);
        printf("%s: raw one WriteFile of the whole file, CREATE_NEW %.2f ms, module/single %.2f\n", c.label, 1000 * one,
               m / one);
        printf("%s: module/best raw loop %.2f (goal <= 1.10)\n", c.label, m / best);
    }
    // Where a page's time goes: open (name, create, header), data, close.
    std::vector<unsigned char> data(static_cast<size_t>(w) * h, 0x5A);
    std::vector<double> open, write, close;
    for (int r = 0; r < rounds; ++r) {
        RasterPage page = PageOf(data, w, h, kLayoutBilevel);
        char name[129];
        snprintf(name, sizeof name, "%s", module.c_str());
        DeleteFileA(module.c_str());
        Failure why;
        double t0 = Now();
        OpenDocumentPage(&page, name, 0, kFormatTiffG4, why);
        double t1 = Now();
        WriteDocumentData(nullptr, why);
        double t2 = Now();
        CloseDocumentPage(nullptr, why);
        double t3 = Now();
        open.push_back(t1 - t0);
        write.push_back(t2 - t1);
        close.push_back(t3 - t2);
    }
    printf("G4 TIFF, BitLayout 1, phases: open %.2f ms\n", 1000 * Median(open));
    printf("G4 TIFF, BitLayout 1, phases: data %.2f ms\n", 1000 * Median(write));
    printf("G4 TIFF, BitLayout 1, phases: close %.2f ms\n", 1000 * Median(close));
    for (const std::string& f : {module, always, aligned, single}) DeleteFileA(f.c_str());
    return status;
}
