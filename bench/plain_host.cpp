// The plain program the module is measured against: it makes the driver calls
// the module makes for a batch (settings, open, then a request, a scan and a
// release a page until the feeder is empty, close) through timedscan.dll, and
// writes each page with one CreateFile and one WriteFile: the page's data behind
// a header of HEADER bytes, so the file has the size of the module's.
//   plain_host INI FOLDER HEADER   files PLN00001.TIF ... in FOLDER
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "abi/raster_page.h"
#include "abi/scan_settings.h"

namespace {
bool Bind(HMODULE driver, ScanDriverTable* table) {
    void** slot = reinterpret_cast<void**>(table) + 1;
    for (int k = 0; k < kDriverSlots; ++k) {
        slot[k] = reinterpret_cast<void*>(GetProcAddress(driver, MAKEINTRESOURCEA(kFirstDriverOrdinal + k)));
        if (!slot[k]) return false;
    }
    return true;
}

bool WritePage(const std::string& name, std::vector<char>& file, size_t header, const RasterPage& page) {
    file.resize(header + page.DataSize);
    memcpy(file.data() + header, page.Data, page.DataSize);
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == file.size();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fputs("usage: plain_host INI FOLDER HEADER\n", stderr);
        return 2;
    }
    HMODULE driver = LoadLibraryA("timedscan.dll");
    ScanDriverTable d{};
    if (!driver || !Bind(driver, &d)) {
        fputs("plain_host: timedscan.dll not bound\n", stderr);
        return 2;
    }
    char systemDir[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, systemDir, sizeof systemDir);
    while (n > 0 && systemDir[n - 1] != '\\') --n;
    systemDir[n] = '\0';
    static ScanSettings s{};
    snprintf(s.IniFileName, sizeof s.IniFileName, "%s", argv[1]);
    snprintf(s.SystemDir, sizeof s.SystemDir, "%s", systemDir);
    snprintf(s.ScannerType, sizeof s.ScannerType, "VSCAN");
    DriverInfo info{};
    d.GetInfo(&info);
    if (!d.LoadSettings(&s, s.ScannerType) || !d.OpenScanner(GetModuleHandleA(nullptr), nullptr, systemDir)) {
        fputs("plain_host: the driver did not open\n", stderr);
        return 1;
    }
    d.SaveSettings(&s, s.ScannerType);
    std::vector<DriverParameter> params(kDriverParameterCount);
    std::vector<char> file;
    size_t header = strtoul(argv[3], nullptr, 10);
    int pages = 0, status = kStatusPage;
    while ((status = d.PreparePage(params.data(), kDriverParameterCount)) == kStatusPage) {
        RasterPage page{};
        status = d.ScanPage(&page, params.data(), pages == 0);
        if (status != kStatusPage || page.Kind != kPageInMemory) break;
        char name[32];
        // Names of the module's shape (8.3, as SCAN0001.TIF): under Wine the create of
        // such a name also compares the short name of every file in the folder.
        snprintf(name, sizeof name, "\\PLN%05d.TIF", pages + 1);
        if (!WritePage(argv[2] + std::string(name), file, header, page)) {
            fprintf(stderr, "plain_host: cannot write %s%s\n", argv[2], name);
            return 1;
        }
        d.EndPage();
        ++pages;
    }
    d.CloseScanner();
    printf("plain_host: %d pages, status %d at the end\n", pages, status);
    return status == kStatusNoPage ? 0 : 1;
}
