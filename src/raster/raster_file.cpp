#include "raster_file.h"

bool RasterFile::Create(const char* path) {
    if (CreateNew(path)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        handle_ = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

bool RasterFile::CreateNew(const char* path) {
    Close();
    // Not CREATE_ALWAYS: it truncates a new file too, and under Wine the
    // truncate makes the close wait for the data to reach the disk.
    handle_ = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

bool RasterFile::OpenForAppend(const char* path) {
    Close();
    handle_ = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

bool RasterFile::Write(const void* data, DWORD bytes) {
    if (!IsOpen()) return false;
    // A short write is retried for the rest, so that a full disk says so in the last error.
    const char* at = static_cast<const char*>(data);
    while (bytes > 0) {
        DWORD written = 0;
        if (!WriteFile(handle_, at, bytes, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        at += written;
        bytes -= written;
    }
    return true;
}

bool RasterFile::Seek(uint32_t position) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    return IsOpen() && SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN);
}

bool RasterFile::SeekEnd() {
    LARGE_INTEGER zero{}, at{};
    // Offsets in the headers are 32-bit: a file that reaches 4 GiB cannot take another page.
    return IsOpen() && SetFilePointerEx(handle_, zero, &at, FILE_END) && at.QuadPart < 0xFFFF0000LL;
}

bool RasterFile::Position(uint32_t* at) const {
    LARGE_INTEGER zero{}, now{};
    if (!IsOpen() || !SetFilePointerEx(handle_, zero, &now, FILE_CURRENT) || now.QuadPart > 0xFFFFFFFFLL) return false;
    *at = static_cast<uint32_t>(now.QuadPart);
    return true;
}

bool RasterFile::Truncate(uint32_t length) { return Seek(length) && SetEndOfFile(handle_); }

bool RasterFile::Close() {
    if (!IsOpen()) return true;
    bool ok = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
}
