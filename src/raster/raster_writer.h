// The module's one built-in raster writer: the bytes of one TIFF or CALS page in
// one file open at a time. Where the file lies and what becomes of it is the
// document owner's (documents/document_page.h).
#pragma once
#include <cstdint>

#include "abi/raster_page.h"

int32_t DefaultRasterFormat(const RasterPage* page);

enum class RasterOpen {
    Append,     // an existing file, the page behind its content
    CreateNew,  // a new file only; an existing one fails with ERROR_FILE_EXISTS
    Create,     // a new file, an existing one truncated
};
// false with the system's error left for GetLastError.
bool OpenRasterTarget(const char* path, RasterOpen how);
bool RasterFileOpen();

// Why a step failed: 0, the string id of the failure's text, or kRasterUntold.
using RasterFault = unsigned;
constexpr RasterFault kRasterUntold = 0xFFFFFFFFu;
// The page begins at the file's end; false when that place is unknown.
bool StartRasterPage(const RasterPage& page, int32_t format);
// The page's header, its data placed behind it.
RasterFault WriteFirstHeader();
// Writes the page's data (the stored page when page is null); false on a failed write.
bool WriteRasterData(const RasterPage* page);
// Writes data as it lies in the file already (no bit reversal).
bool WriteRasterBytes(const void* data, uint32_t bytes);
// The page's header written again with the byte count written.
RasterFault FinishRasterPage(const RasterPage& page);
// Cuts the file back to where this page began.
void CutRasterPage();
bool CloseRasterTarget();
