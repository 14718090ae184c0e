// The raster formats the stand-in host offers: one table for the defaults chain
// (Mivora22), the host string table (MSG_LoadString) and the writers (Mivora14, 17).
#pragma once
#include <cstdint>

namespace hostsuite {

// What a format's file holds; every output re-wraps the page's data as it stands.
enum class HostOutput : int32_t {
    TiffG4 = 1,    // TIFF, one strip of CCITT Group 4 data
    TiffGray = 2,  // TIFF, one strip of uncompressed 8-bit samples
    Cals = 3,      // CALS Type I: 2048-byte header, then Group 4 data
};

struct HostFormatInfo {
    int32_t Code;         // the host's format code, as in the defaults chain
    int StringId;         // host string whose text is the format's name
    const char* Name;     // at most 40 characters (the node's name field)
    const char* Extension;
    HostOutput Output;
};

// Codes 1 and 2 are bilevel formats and 32 a grayscale one in the module's default
// BilevelFormatList and GrayscaleFormatList; the string identifiers are the ones the
// module pairs with these codes when it looks a format up by name.
inline constexpr HostFormatInfo kHostFormats[] = {
    {1, 289, "TIFF - CCITT Group 4", "TIF", HostOutput::TiffG4},
    {2, 292, "CALS Type I Raster", "CAL", HostOutput::Cals},
    {32, 300, "TIFF - Grayscale 8-bit", "TIF", HostOutput::TiffGray},
};
inline constexpr int kHostFormatCount = sizeof kHostFormats / sizeof kHostFormats[0];
// The defaults record's current format after a reset.
inline constexpr int32_t kHostDefaultFormat = 1;

inline const HostFormatInfo* HostFormatOfCode(int32_t code) {
    for (const HostFormatInfo& f : kHostFormats)
        if (f.Code == code) return &f;
    return nullptr;
}

inline const HostFormatInfo* HostFormatOfString(int id) {
    for (const HostFormatInfo& f : kHostFormats)
        if (f.StringId == id) return &f;
    return nullptr;
}

}  // namespace hostsuite
