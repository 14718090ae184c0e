// FLR_: the host's path and file functions. A FileSpecification names the file
// Directory + "\" + Name; handles are Win32 file handles, tracked so that a
// handle that FLR_OpenFile did not give is refused rather than used.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "flr_files.h"
#include "host_control.h"
#include "host_suite.h"
#include "suite_util.h"

using hostsuite::CopyTextN;
using hostsuite::IsPathSeparator;
using hostsuite::JoinPath;
using hostsuite::SrwGuard;

namespace {

// Each part FLR_SplitPath writes: at most 256 characters and the terminator.
constexpr size_t kPartBytes = 257;
// FLR_FullFileName writes at most a Win32 path.
constexpr size_t kFullNameBytes = MAX_PATH;

// The module keeps at most one multipage file open at a time; this is ample.
constexpr int kMaxOpenFiles = 64;
SRWLOCK g_filesLock = SRWLOCK_INIT;
HANDLE g_openFiles[kMaxOpenFiles];
long g_openCount;
long g_badCloses;
int32_t g_failedOpenHandle = -1;
volatile long g_splitKeepsSeparator;

// What the module asked of the file layer, for tests to read back (HST_FileOperations).
constexpr size_t kOperationLogBytes = 32768;
char g_operations[kOperationLogBytes];
size_t g_operationsLength;
long g_renamesUntilFailure;  // the n-th rename from now fails; 0: none does

// One line "verb first[ > second] = result"; a log that is full keeps its beginning.
void NoteOperation(const char* verb, const char* first, const char* second, int result) {
    char line[3 * MAX_PATH];
    int n = second ? snprintf(line, sizeof line, "%s %s > %s = %d\n", verb, first, second, result)
                   : snprintf(line, sizeof line, "%s %s = %d\n", verb, first, result);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line) return;
    SrwGuard guard(g_filesLock);
    if (g_operationsLength + static_cast<size_t>(n) >= kOperationLogBytes) return;
    memcpy(g_operations + g_operationsLength, line, static_cast<size_t>(n) + 1);
    g_operationsLength += static_cast<size_t>(n);
}

// Whether this rename is the one a test asked to fail.
bool RenameMustFail() {
    SrwGuard guard(g_filesLock);
    return g_renamesUntilFailure > 0 && --g_renamesUntilFailure == 0;
}

bool TrackHandle(HANDLE file) {
    SrwGuard guard(g_filesLock);
    for (HANDLE& slot : g_openFiles) {
        if (!slot) {
            slot = file;
            ++g_openCount;
            return true;
        }
    }
    return false;
}

bool IsTracked(HANDLE file) {
    SrwGuard guard(g_filesLock);
    for (HANDLE slot : g_openFiles) {
        if (slot && slot == file) return true;
    }
    return false;
}

bool UntrackHandle(HANDLE file) {
    SrwGuard guard(g_filesLock);
    for (HANDLE& slot : g_openFiles) {
        if (slot && slot == file) {
            slot = nullptr;
            --g_openCount;
            return true;
        }
    }
    return false;
}

HANDLE HandleOf(int32_t value) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value));
}

// The last error as a non-zero result.
int Failure() {
    DWORD error = GetLastError();
    return error ? static_cast<int>(error) : -1;
}

int Failure(DWORD error) {
    SetLastError(error);
    return static_cast<int>(error);
}

// Reads both fields within their sizes: the record may come unterminated.
bool PathOfFile(const FileSpecification* file, char (&out)[MAX_PATH]) {
    if (!file || strnlen(file->Name, sizeof file->Name) == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!JoinPath(out, sizeof out, file->Directory, sizeof file->Directory, file->Name,
                  sizeof file->Name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

}  // namespace

void ResetFileRecords() {
    SrwGuard guard(g_filesLock);
    g_badCloses = 0;
    g_failedOpenHandle = -1;
    g_operations[0] = '\0';
    g_operationsLength = 0;
    g_renamesUntilFailure = 0;
    InterlockedExchange(&g_splitKeepsSeparator, 0);
}

extern "C" {

// Directory part without its trailing backslash, except for a root ("C:\", "\"), which
// keeps it, or with it after HST_SetSplitKeepsSeparator(1); "C:name" gives "C:". 0 done,
// 1 a part was cut to 256 characters, -1 no path.
int WINAPI FLR_SplitPath(const char* path, char* directory, char* fileName) {
    if (directory) directory[0] = '\0';
    if (fileName) fileName[0] = '\0';
    if (!path) return -1;
    size_t len = strlen(path);
    size_t nameStart = 0, dirLen = 0;
    size_t sep = len;
    for (size_t i = len; i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            sep = i - 1;
            break;
        }
    }
    if (sep < len) {
        nameStart = sep + 1;
        dirLen = sep;
        while (dirLen > 0 && IsPathSeparator(path[dirLen - 1])) --dirLen;
        if (dirLen == 0) {
            dirLen = 1;  // "\name": the root of the current drive
        } else if (dirLen == 2 && path[1] == ':') {
            dirLen = 3;  // "C:\name"
        } else if (g_splitKeepsSeparator) {
            ++dirLen;
        }
    } else if (len >= 2 && path[1] == ':') {
        nameStart = dirLen = 2;
    }
    bool whole = true;
    if (directory) whole &= CopyTextN(directory, kPartBytes, path, dirLen);
    if (fileName) whole &= CopyTextN(fileName, kPartBytes, path + nameStart);
    NoteOperation("split", path, nullptr, whole ? 0 : 1);
    return whole ? 0 : 1;
}

// Writes at most MAX_PATH bytes; 0 done, -1 too long (out empty) or no buffer.
int WINAPI FLR_FullFileName(char* out, const char* fileName, const char* directory) {
    if (!out) return -1;
    return JoinPath(out, kFullNameBytes, directory, PTRDIFF_MAX, fileName, PTRDIFF_MAX) ? 0 : -1;
}

// 1 when the named file exists (a directory does not count), else 0.
int WINAPI FLR_FileExists(const FileSpecification* named) {
    char path[MAX_PATH];
    if (!PathOfFile(named, path)) return 0;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Mode 2 creates (an existing file is emptied), mode 3 opens an existing file; both for
// reading and writing. 0 with the handle written; otherwise the Win32 error, the handle
// as HST_SetFailedOpenHandle chose (-1 unless it did).
int WINAPI FLR_OpenFile(const FileSpecification* named, int mode, int32_t* handle) {
    if (!handle) return Failure(ERROR_INVALID_PARAMETER);
    {
        SrwGuard guard(g_filesLock);
        *handle = g_failedOpenHandle;
    }
    DWORD disposition;
    if (mode == 2) {
        disposition = CREATE_ALWAYS;
    } else if (mode == 3) {
        disposition = OPEN_EXISTING;
    } else {
        return Failure(ERROR_INVALID_PARAMETER);
    }
    char path[MAX_PATH];
    if (!PathOfFile(named, path)) return Failure();
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure();
    if (!TrackHandle(file)) {
        CloseHandle(file);
        return Failure(ERROR_TOO_MANY_OPEN_FILES);
    }
    *handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(file));
    return 0;
}

// Origin 0 from the start, 1 from the current position, 2 from the end; 3 is the end
// too, the way a caller asks to append. 0 done, otherwise the Win32 error.
int WINAPI FLR_Seek(int32_t handle, LONG offset, int origin) {
    DWORD method;
    switch (origin) {
        case 0: method = FILE_BEGIN; break;
        case 1: method = FILE_CURRENT; break;
        case 2:
        case 3: method = FILE_END; break;
        default: return Failure(ERROR_INVALID_PARAMETER);
    }
    HANDLE file = HandleOf(handle);
    if (!IsTracked(file)) return Failure(ERROR_INVALID_HANDLE);
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(file, distance, nullptr, method) ? 0 : Failure();
}

// 0 closed; a handle FLR_OpenFile did not give (or already closed) is left alone.
int WINAPI FLR_Close(int32_t handle) {
    HANDLE file = HandleOf(handle);
    if (!UntrackHandle(file)) {
        SrwGuard guard(g_filesLock);
        ++g_badCloses;
        return Failure(ERROR_INVALID_HANDLE);
    }
    return CloseHandle(file) ? 0 : Failure();
}

// 0 deleted, otherwise the Win32 error.
int WINAPI FLR_DeleteFile(const FileSpecification* named) {
    char path[MAX_PATH];
    if (!PathOfFile(named, path)) return Failure();
    int result = DeleteFileA(path) ? 0 : Failure();
    NoteOperation("delete", path, nullptr, result);
    return result;
}

// 0 renamed; an existing target is not replaced. Otherwise the Win32 error.
int WINAPI FLR_Rename(const FileSpecification* from, const FileSpecification* to) {
    char fromPath[MAX_PATH], toPath[MAX_PATH];
    if (!PathOfFile(from, fromPath) || !PathOfFile(to, toPath)) return Failure();
    int result = RenameMustFail() ? Failure(ERROR_ACCESS_DENIED) : MoveFileA(fromPath, toPath) ? 0 : Failure();
    NoteOperation("rename", fromPath, toPath, result);
    return result;
}

long __cdecl HST_OpenFiles(void) {
    SrwGuard guard(g_filesLock);
    return g_openCount;
}

long __cdecl HST_BadCloses(void) {
    SrwGuard guard(g_filesLock);
    return g_badCloses;
}

int __cdecl HST_FileOperations(char* out, int size) {
    SrwGuard guard(g_filesLock);
    if (out && size > 0) CopyTextN(out, static_cast<size_t>(size), g_operations);
    return static_cast<int>(g_operationsLength);
}

void __cdecl HST_FailRenameAt(int n) {
    SrwGuard guard(g_filesLock);
    g_renamesUntilFailure = n > 0 ? n : 0;
}

void __cdecl HST_SetSplitKeepsSeparator(int keep) { InterlockedExchange(&g_splitKeepsSeparator, keep ? 1 : 0); }

void __cdecl HST_SetFailedOpenHandle(int32_t value) {
    SrwGuard guard(g_filesLock);
    g_failedOpenHandle = value;
}

}  // extern "C"
