// What the benchmarks share: a clock, the answer to "Out of Paper", and
// clearing the scans folder.
#pragma once
#include <windows.h>

#include <string>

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
