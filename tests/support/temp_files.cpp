/*
 * Gives tests a scratch directory that is deleted again, a few file helpers, and path translation
 * between Windows and Unix. TempDir joins the temp path and the running test's name into a stem,
 * has CreateFreshDirectory turn it into an unused folder, and passes that folder to RemoveTree
 * when it ends. The guard reports trouble as a test failure. The path functions look up Wine's
 * converters at run time and otherwise rewrite Z: paths as text.
 */
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace testsupport {
namespace {
// Wine's path conversions; kernel32 exports them only under Wine.
typedef char*(CDECL* UnixNameFn)(LPCWSTR dosName);
// Both converters return null when there is no path, else a block the caller must release with
// HeapFree on the process heap.
typedef WCHAR*(CDECL* DosNameFn)(const char* unixName);

FARPROC WineExport(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

// The first call measures, the second fills. Length -1 counts the terminating null too, so "ab"
// gives n = 3 and the result is cut back to 2.
std::wstring Widen(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string Narrow(const WCHAR* text) {
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Only the characters a file name takes everywhere.
std::string Sanitise(const char* text, size_t limit) {
    std::string out;
    for (const char* p = text; p && *p && out.size() < limit; ++p) {
        char c = *p;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += plain ? c : '_';
    }
    return out;
}

// At most 24 + 1 + 32 = 57 characters, to leave room under MAX_PATH. Longer names are cut, so two
// tests can share a label; the number added by CreateFreshDirectory still keeps their folders
// apart.
std::string TestLabel() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "notest";
    return Sanitise(info->test_suite_name(), 24) + "." + Sanitise(info->name(), 32);
}

}  // namespace

TempDir::TempDir() {
    char base[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof base, base);
    // A buffer that is too small makes the call return the size it needs, so a large n is a
    // failure too.
    if (n == 0 || n >= sizeof base) {
        ADD_FAILURE() << "GetTempPath failed, error " << GetLastError();
        return;
    }
    path_ = CreateFreshDirectory(std::string(base) + "mvt_" + TestLabel());
    if (path_.empty()) ADD_FAILURE() << "temp directory not created under " << base << ", error " << GetLastError();
}

std::string CreateFreshDirectory(const std::string& stem) {
    // Process ids come again, and a run that was killed leaves its folders.
    static unsigned counter;
    // Only a name already taken is worth another number; an error such as a missing parent ends
    // the search. The counter carries on between calls, so process 1200 tries _1200_1 first and a
    // later call starts at _1200_2.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[64];
        int k = snprintf(unique, sizeof unique, "_%lu_%u", GetCurrentProcessId(), ++counter);
        if (k < 0 || k >= static_cast<int>(sizeof unique)) break;
        std::string candidate = stem + unique;
        if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::string();
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // Wine's old-style file dialogs leave the current directory where they
    // browsed, despite OFN_NOCHANGEDIR, and the current directory cannot go.
    char current[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    // The length check comes first because the comparison reads path_.size() characters of
    // current. The character after them must end a path component, or a current directory of
    // mvt_x_12_10 would pass for one inside mvt_x_12_1.
    if (n >= path_.size() && n < sizeof current && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, current,
                                                       static_cast<int>(path_.size()), path_.c_str(),
                                                       static_cast<int>(path_.size())) == CSTR_EQUAL &&
        (current[path_.size()] == '\\' || current[path_.size()] == '\0')) {
        // The backslash stays on, so that a parent at the root reads "C:\" and not "C:", which
        // means something else.
        std::string parent = path_.substr(0, path_.find_last_of('\\') + 1);
        SetCurrentDirectoryA(parent.c_str());
    }
    if (!RemoveTree(path_)) ADD_FAILURE() << "temp directory " << path_ << " not removed";
}

bool RemoveTree(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A file that is already gone counts as removed; a missing parent directory does not.
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // Tests mark files read-only; clear it so they can go.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    bool ok = true;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            // The recursive call stands left of &&, so one stubborn entry does not keep its
            // siblings from being removed.
            ok = RemoveTree(path + "\\" + name) && ok;
        } while (FindNextFileA(search, &found));
        // An open search would hold the directory and make RemoveDirectoryA fail.
        FindClose(search);
    }
    return RemoveDirectoryA(path.c_str()) != 0 && ok;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty text skips the write; written stays 0, which equals the size, so an empty file is a
    // success.
    BOOL ok = text.empty() || WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // A write counts only when every byte went out.
    bool complete = ok && written == text.size();
    // CloseHandle comes first in the condition, so the handle is closed after a short write as
    // well.
    return CloseHandle(file) && complete;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
    out->clear();
    // Sharing for writing lets a test read a file that another handle still has open for output.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        out->append(chunk, got);
    }
    CloseHandle(file);
    return ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void FlushProfileCache(const std::string& iniPath) {
    // All-null arguments make Wine drop the cached file instead of writing a key.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniPath.c_str());
}

std::string UnixPathOf(const std::string& windowsPath) {
    auto toUnix = reinterpret_cast<UnixNameFn>(reinterpret_cast<void (*)()>(WineExport("wine_get_unix_file_name")));
    if (toUnix) {
        std::wstring wide = Widen(windowsPath);
        char* unix = toUnix(wide.c_str());
        if (!unix) return std::string();
        std::string out = unix;
        HeapFree(GetProcessHeap(), 0, unix);
        return out;
    }
    if (windowsPath.size() < 3 || (windowsPath[0] != 'Z' && windowsPath[0] != 'z') || windowsPath[1] != ':' ||
        windowsPath[2] != '\\')
        return std::string();
    // Dropping the drive turns "Z:\tmp\a" into "/tmp/a".
    std::string out = windowsPath.substr(2);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string WindowsPathOf(const std::string& unixPath) {
    if (unixPath.empty() || unixPath[0] != '/') return std::string();
    auto toDos = reinterpret_cast<DosNameFn>(reinterpret_cast<void (*)()>(WineExport("wine_get_dos_file_name")));
    if (toDos) {
        WCHAR* dos = toDos(unixPath.c_str());
        if (!dos) return std::string();
        std::string out = Narrow(dos);
        HeapFree(GetProcessHeap(), 0, dos);
        return out;
    }
    std::string out = "Z:" + unixPath;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

}  // namespace testsupport
