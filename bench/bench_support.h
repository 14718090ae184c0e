// What the benchmarks of the module share: the answer to "Out of Paper",
// binding the driver and an emptied folder.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench_common.h"
#include "driver/scan_driver.h"
#include "support/messages.h"
#include "support/module_instance.h"

// Ends the run at the empty feeder: "Out of Paper" is answered Cancel.
inline LRESULT CALLBACK AnswerOutOfPaper(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) PostMessageA(reinterpret_cast<HWND>(wp), WM_COMMAND, IDCANCEL, 0);
    return CallNextHookEx(nullptr, code, wp, lp);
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
