// Raster format codes: of BilevelFormat, GrayscaleFormat, CurrentRasterFormat
// and ScanResult's raster format. The built-in formats are 1000 and up; codes
// below 1000 are the host imaging libraries' formats.
#pragma once
#include <cstdint>

constexpr int32_t kFormatCals = 1000;       // CALS Type I
constexpr int32_t kFormatTiffG4 = 1001;     // TIFF, CCITT Group 4
constexpr int32_t kFormatTiffGray = 1002;   // TIFF, 8-bit grayscale
constexpr int32_t kFormatPageDefault = -1;  // the page's default format
constexpr int32_t kFormatKeepFile = -2;     // the closing call places the temporary file under the target name
