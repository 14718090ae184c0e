// A file handle that closes itself on every return.
#pragma once
#include <windows.h>
#include <cstdint>

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    // A handle of _lopen or _lcreat: the same handle in a 32-bit process, HFILE_ERROR the invalid one.
    explicit FileHandle(HFILE file) : handle_(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file))) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }
    HFILE File() const { return static_cast<HFILE>(reinterpret_cast<intptr_t>(handle_)); }
    // False when the handle was open and closing it failed.
    bool Close() {
        if (!Ok()) return true;
        BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != 0;
    }

private:
    HANDLE handle_;
};
