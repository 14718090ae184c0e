// A clock, medians and a folder's files: what every benchmark program shares,
// also those that link nothing of the module.
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Removes the files of the folder that match pattern (not its subfolders).
inline void RemoveFiles(const std::string& dir, const char* pattern = "*.*") {
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + f.cFileName).c_str());
    } while (FindNextFileA(h, &f));
    FindClose(h);
}

// The files of the folder (not its subfolders).
inline size_t CountFiles(const std::string& dir) {
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((dir + "\\*.*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return 0;
    size_t n = 0;
    do {
        if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (FindNextFileA(h, &f));
    FindClose(h);
    return n;
}
