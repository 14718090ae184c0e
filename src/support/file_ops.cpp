#include "file_ops.h"

#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/copy_text.h"
#include "support/file_handle.h"
#include "log.h"
#include "mem_blocks.h"
#include "string_ids.h"

namespace {
// The runtime gets private copies of the names.
char g_from[130];
char g_to[130];

constexpr size_t kCopyPiece = 16384;
// Names are drawn until a free one comes up; this bounds a full directory.
constexpr int kMaxTempAttempts = 65536;

// The module's own draw for temporary names, seeded once: reseeding from the
// clock on every call gave the same name to two calls within one tick.
uint32_t g_tempDraw;
bool g_tempSeeded;

int DrawTempPart() {
    if (!g_tempSeeded) {
        g_tempDraw = GetTickCount() ^ (GetCurrentProcessId() << 16);
        g_tempSeeded = true;
    }
    g_tempDraw = g_tempDraw * 214013u + 2531011u;
    return static_cast<int>((g_tempDraw >> 16) & 0x7FFF);
}

bool ExistsOnSearch(const char* name, char* fullOut) {
    OFSTRUCT of{};
    of.cBytes = sizeof of;
    if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) return false;
    if (fullOut) CopyTextN(fullOut, 129, of.szPathName);
    return true;
}

// Copies in to out a piece at a time; false (logged) at a failed read or short write.
bool CopyPieces(HFILE in, HFILE out, char* buffer, const char* from, const char* target) {
    for (;;) {
        UINT got = _lread(in, buffer, kCopyPiece);
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            WriteLogLine(kLogError, StringId(IDS_READ_FAILED), from);
            return false;
        }
        // A write counts only when every byte went out.
        if (_lwrite(out, buffer, got) != got) {
            WriteLogLine(kLogError, StringId(IDS_WRITE_FAILED), target);
            return false;
        }
        if (got < kCopyPiece) return true;
    }
}
}  // namespace

bool PathExists(const char* path) { return path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

int FileExists(char* name, int fullPath) {
    bool present;
    if (fullPath) {
        present = ExistsOnSearch(name, name);
    } else {
        CopyText(g_from, name);
        present = _access(g_from, 0) == 0;
    }
    if (!present) WriteLogLine(kLogError, StringId(IDS_FILE_MISSING), name);
    return present ? 1 : 0;
}

int CopyFileData(const char* source, const char* target) {
    char from[130];
    CopyText(from, source);
    if (!FileExists(from, 1)) return 0;
    char* buffer = static_cast<char*>(AllocBlock(kCopyPiece));
    bool ok = false;
    if (!buffer) {
        WriteLogLine(kLogError, StringId(IDS_NO_COPY_BUFFER));
    } else if (FileHandle in(_lopen(from, OF_READ)); !in.Ok()) {
        WriteLogLine(kLogError, StringId(IDS_OPEN_READ), from);
    } else if (FileHandle out(_lcreat(target, 0)); !out.Ok()) {
        WriteLogLine(kLogError, StringId(IDS_OPEN_WRITE), target);
    } else {
        ok = CopyPieces(in.File(), out.File(), buffer, from, target);
        // The target is closed before the source, and before a failed copy is removed.
        if (!out.Close() && ok) {
            WriteLogLine(kLogError, StringId(IDS_WRITE_FAILED), target);
            ok = false;
        }
    }
    FreeBlock(buffer);
    if (!ok) RemoveFile(target);
    return ok ? 1 : 0;
}

int RenameFile(const char* source, const char* target) {
    CopyText(g_from, source);
    CopyText(g_to, target);
    if (strcmp(g_from, g_to) == 0) return 1;
    // The runtime's rename never replaces a file, so an existing target is asked
    // after only: a name that is not there costs a read of its whole folder.
    if (rename(g_from, g_to) == 0) return 1;
    int error = errno;
    if (_access(g_to, 0) == 0) {
        WriteLogLine(kLogError, StringId(IDS_TARGET_EXISTS), g_to);
        return 0;
    }
    switch (error) {
        case EACCES: WriteLogLine(kLogError, StringId(IDS_RENAME_PATH), g_from, g_to); break;
        case ENOENT: WriteLogLine(kLogError, StringId(IDS_FILE_MISSING), g_from); break;
        case EXDEV: WriteLogLine(kLogError, StringId(IDS_RENAME_DEVICE), g_from, g_to); break;
        default: break;
    }
    return 0;
}

int RemoveFile(const char* name) {
    char copy[130];
    CopyText(copy, name);
    if (remove(copy) == 0) return 1;
    if (errno == EACCES) WriteLogLine(kLogError, StringId(IDS_REMOVE_READONLY), copy);
    else if (errno == ENOENT) WriteLogLine(kLogError, StringId(IDS_REMOVE_MISSING), copy);
    return 0;
}

int MakeTempFileName(char* directory, const char* extension) {
    size_t n = strlen(directory);
    if (n && directory[n - 1] != ':' && directory[n - 1] != '\\') AppendTextN(directory, 129, "\\");
    n = strlen(directory);
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        int first = DrawTempPart(), second = DrawTempPart();
        char name[kMessageBytes];
        wsprintfA(name, LoadMessageString(IDS_TEMP_NAME_FORMAT), second, first, extension);
        directory[n] = '\0';
        if (!AppendTextN(directory, 129, name)) return 0;
        if (!ExistsOnSearch(directory, nullptr)) return 1;
    }
    directory[n] = '\0';
    return 0;
}
