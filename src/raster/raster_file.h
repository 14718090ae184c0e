// A raster file open for writing; the header writers and the data writer share it.
#pragma once
#include <windows.h>
#include <cstdint>

class RasterFile {
public:
    RasterFile() = default;
    ~RasterFile() { Close(); }
    RasterFile(const RasterFile&) = delete;
    RasterFile& operator=(const RasterFile&) = delete;

    bool Create(const char* path);       // a new file, an existing one truncated
    bool CreateNew(const char* path);    // a new file only; an existing one fails with ERROR_FILE_EXISTS
    bool OpenForAppend(const char* path);  // an existing file, read and write
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Every byte written, or false.
    bool Write(const void* data, DWORD bytes);
    bool Seek(uint32_t position);
    bool SeekEnd();
    bool Position(uint32_t* at) const;
    bool Truncate(uint32_t length);  // cut the file back to length
    bool Close();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
