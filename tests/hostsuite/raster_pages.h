// Pages with known pixels and the files made of them for the host suite's imaging
// tests: PBM/PGM sources, Group 4 data from ImageMagick, the module's CALS and TIFF
// layouts, and the independent readers (tiffinfo, ImageMagick) that check results.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_suite.h"

namespace hostsuite_test {

// One page: 0 black, 255 white for bilevel pages; any 8-bit value for grayscale.
struct Page {
    uint32_t width = 0, height = 0;
    bool bilevel = true;
    std::vector<uint8_t> pixels;
};
Page MakePage(uint32_t width, uint32_t height, bool bilevel, uint32_t seed);

// What the test reader finds in a little-endian TIFF directory.
struct TiffDir {
    uint32_t offset = 0, next = 0;
    uint32_t width = 0, height = 0, bits = 0, compression = 0, photometric = 0, orientation = 1;
    std::vector<uint32_t> stripOffsets, stripCounts;
};
// Every directory of the file's chain; false when it is no readable little-endian TIFF.
bool ReadTiffDirs(const std::string& bytes, std::vector<TiffDir>* dirs);
// Strip 0 of directory 0.
std::string FirstStrip(const std::string& bytes);

// Group 4 data of a bilevel page, encoded by ImageMagick (most significant bit first,
// white is zero); empty when the native tools failed.
std::string EncodeGroup4(const Page& page, const std::string& workDir);
// The module's CALS Type I file: 11 records of 128 bytes, spaces to 2048, then data.
std::string CalsFile(const Page& page, uint32_t dpi, int32_t rotation, const std::string& g4);
// The module's one-directory TIFF files: Group 4 (17 entries) or 8-bit grayscale (16).
std::string ModuleTiff(const Page& page, uint32_t dpi, uint16_t orientation, const std::string& data);
// Grayscale samples of a page, row by row.
std::string GraySamples(const Page& page);

// Page `index` of the file decoded by ImageMagick into 8-bit samples; empty on failure.
std::vector<uint8_t> Decode(const std::string& windowsPath, int index, const char* coder = "");
// tiffinfo's standard output; *ok: it ran and exited 0 without complaints.
std::string TiffInfo(const std::string& windowsPath, bool* ok);
// How many "TIFF Directory at offset" lines tiffinfo printed.
int DirectoryCount(const std::string& info);

// The FileSpecification the module builds for a path.
FileSpecification SpecOf(const std::string& path);

}  // namespace hostsuite_test
