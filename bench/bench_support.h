// What the benchmarks share: a clock, medians, the answer to "Out of Paper",
// clearing the scans folder and binding the driver.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/scan_driver.h"
#include "support/messages.h"
#include "support/module_instance.h"

inline double Now() {
    static double unit = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * unit;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ends the run at the empty feeder: "Out of Paper" is answered Cancel.
inline LRESULT CALLBACK AnswerOutOfPaper(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) PostMessageA(reinterpret_cast<HWND>(wp), WM_COMMAND, IDCANCEL, 0);
    return CallNextHookEx(nullptr, code, wp, lp);
}

// The files of the folder that match pattern (not its subfolders).
inline void RemoveFiles(const std::string& dir, const char* pattern = "*.*") {
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + f.cFileName).c_str());
    } while (FindNextFileA(h, &f));
    FindClose(h);
}

// The module's state in this process, and the driver bound as the module
// binds it; false (said on stderr) when it cannot be.
inline bool BindDriver(const char* dll) {
    SetModuleInstance(GetModuleHandleA(nullptr));
    SetMessageContext(GetModuleHandleA(nullptr), nullptr, nullptr);
    HMODULE driver = LoadLibraryA(dll);
    if (driver && BindScanDriver(driver, DriverTable())) return true;
    fprintf(stderr, "%s not bound\n", dll);
    return false;
}

// An emptied folder of that name under the temporary directory.
inline std::string BenchFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    RemoveFiles(dir);
    return dir;
}
