// Raster format codes: of BilevelFormat, GrayscaleFormat, CurrentRasterFormat
// and ScanResult's raster format. The built-in formats are 1000 and up; codes
// below 1000 are the host imaging libraries' formats.
#pragma once
#include "contract.h"

ABI_CONSTANT(int32_t, kFormatCals, 1000)       // CALS Type I
ABI_CONSTANT(int32_t, kFormatTiffG4, 1001)     // TIFF, CCITT Group 4
ABI_CONSTANT(int32_t, kFormatTiffGray, 1002)   // TIFF, 8-bit grayscale
ABI_CONSTANT(int32_t, kFormatPageDefault, -1)  // the page's default format
ABI_CONSTANT(int32_t, kFormatKeepFile, -2)     // the closing call places the temporary file under the target name
