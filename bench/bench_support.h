// What the benchmarks share: a clock, the answer to "Out of Paper", and
// clearing the scans folder.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

#include "driver/scan_driver.h"
#include "support/messages.h"
#include "support/module_instance.h"

inline double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Ends the run at the empty feeder: "Out of Paper" is answered Cancel.
inline LRESULT CALLBACK AnswerOutOfPaper(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) PostMessageA(reinterpret_cast<HWND>(wp), WM_COMMAND, IDCANCEL, 0);
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Every file of the folder (not its subfolders).
inline void RemoveScans(const std::string& dir) {
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((dir + "\\*.*").c_str(), &f);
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
    RemoveScans(dir);
    return dir;
}
