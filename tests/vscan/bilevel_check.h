// Bilevel pages as an independent reader sees them: the fixture pages, Group
// 4 data wrapped in a TIFF, decoding by ImageMagick and libtiff, and
// libtiff's own coding of the same pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vscantest {

// Rows of (Width + 7) / 8 bytes, the first pixel in the high bit, 1 black,
// the bits past the width 0: the form of a P4 file's raster.
struct Bilevel {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Bits;
    uint32_t Stride() const { return (Width + 7) / 8; }
};

// tests/fixtures/pages as a Windows path.
std::string FixturePagesFolder();
// Its .pbm and .pgm files in the feeder's order (by name, ignoring case).
std::vector<std::string> FixturePageNames();
// A P4 page as it stands; a P5 page black where darker than 128, as the
// scanner's default threshold turns it. False, with `why`, when unreadable.
bool ReadFixturePage(const std::string& name, Bilevel* page, std::string* why);

// A little-endian TIFF whose single strip holds `g4`.
std::string G4Tiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& g4);

// Decodes Group 4 TIFF files natively and checks that `tiffinfo -D` reads
// each silently; one shell runs them all, side by side. `scratch` is a
// directory for the decoded files.
struct DecodeJob {
    std::string tiffPath;
    uint32_t width = 0, height = 0;
};
struct Decoded {
    bool ok = false;
    std::vector<uint8_t> bits;  // as in Bilevel
    std::string why;
};
std::vector<Decoded> DecodeNatively(const std::vector<DecodeJob>& jobs, const std::string& scratch);

// libtiff's coding of each page (tiffcp -c g4), all in one shell.
struct Coded {
    bool ok = false;
    std::vector<uint8_t> g4;
    std::string why;
};
std::vector<Coded> LibtiffG4(const std::vector<const Bilevel*>& pages, const std::string& scratch);

// "" when equal, else the first row that differs.
std::string FirstDifference(const Bilevel& want, const std::vector<uint8_t>& got);

}  // namespace vscantest
