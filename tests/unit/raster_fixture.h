// Pages and checks shared by the raster suites: pages made here or by the
// native tools, and the files the module wrote read back natively.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "abi/raster_page.h"
#include "native_command.h"
#include "temp_files.h"

namespace testsupport {

// Little-endian reads of a file's bytes.
inline uint16_t U16At(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
inline uint32_t U32At(const std::string& b, size_t at) { return U16At(b, at) | static_cast<uint32_t>(U16At(b, at + 2)) << 16; }

// One IFD entry of a TIFF file.
struct TiffEntry { uint16_t tag, type; uint32_t count, value; };

// The entries of the IFD at offset ifd, in file order.
inline std::vector<TiffEntry> TiffEntries(const std::string& b, uint32_t ifd) {
    std::vector<TiffEntry> out;
    if (ifd + 2 > b.size()) return out;
    uint16_t n = U16At(b, ifd);
    for (uint16_t i = 0; i < n && ifd + 2 + 12u * (i + 1) <= b.size(); ++i) {
        size_t e = ifd + 2 + 12u * i;
        out.push_back({U16At(b, e), U16At(b, e + 2), U32At(b, e + 4),
                       U16At(b, e + 2) == 3 ? U16At(b, e + 8) : U32At(b, e + 8)});
    }
    return out;
}

inline uint32_t TiffValue(const std::vector<TiffEntry>& entries, uint16_t tag) {
    for (const TiffEntry& e : entries)
        if (e.tag == tag) return e.value;
    return 0xFFFFFFFFu;
}

// A page image: 1 bit per pixel packed MSB first (1 = black) or 8-bit gray.
struct Image {
    uint32_t width = 0, height = 0;
    bool gray = false;
    std::vector<uint8_t> pixels;  // gray: width*height bytes; bilevel: rows of (width+7)/8 bytes
    size_t RowBytes() const { return gray ? width : (width + 7) / 8; }
};

// Text-like content: blocks of "words" on lines, deterministic.
inline Image MakeBilevel(uint32_t width, uint32_t height, unsigned seed = 1) {
    Image im;
    im.width = width;
    im.height = height;
    im.pixels.assign(im.RowBytes() * height, 0);
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < height; ++y) {
        bool textLine = (y / 12) % 3 != 2 && (y % 12) < 9;
        for (uint32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            bool word = ((x / 7) % 5) != 4;
            bool black = textLine && word && ((state >> 16) & 3) != 0;
            if (black) im.pixels[y * im.RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return im;
}

inline Image MakeGray(uint32_t width, uint32_t height) {
    Image im;
    im.width = width;
    im.height = height;
    im.gray = true;
    im.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) im.pixels[y * width + x] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
    return im;
}

// PBM (P4) or PGM (P5) bytes of an image.
inline std::string NetpbmOf(const Image& im) {
    std::string head = std::string(im.gray ? "P5\n" : "P4\n") + std::to_string(im.width) + " " +
                       std::to_string(im.height) + "\n" + (im.gray ? "255\n" : "");
    return head + std::string(im.pixels.begin(), im.pixels.end());
}

// G4 data for a bilevel image from the native encoder (libtiff through
// ImageMagick), in the file's bit order. Empty, with `why`, when it fails.
inline std::string NativeG4(const Image& im, const TempDir& dir, std::string* why) {
    std::string pbm = dir.File("native.pbm"), tif = dir.File("native.tif");
    WriteTextFile(pbm, NetpbmOf(im));
    NativeResult r = RunNative("convert " + ShellQuote(UnixPathOf(pbm)) + " -compress Group4 " +
                               ShellQuote("tiff:" + UnixPathOf(tif)));
    if (!r.ran || r.exitCode != 0) {
        *why = r.ran ? r.err : r.why;
        return std::string();
    }
    std::string file;
    ReadWholeFile(tif, &file);
    auto entries = TiffEntries(file, U32At(file, 4));
    uint32_t offset = TiffValue(entries, 273), count = TiffValue(entries, 279);
    if (TiffValue(entries, 278) < im.height || offset + count > file.size()) {
        *why = "native TIFF has more than one strip";
        return std::string();
    }
    return file.substr(offset, count);
}

// The pixels a native decoder reads from a file, as PBM/PGM bytes.
inline std::string NativeDecode(const std::string& windowsPath, bool gray, std::string* err,
                                const std::string& coder = "") {
    std::string out = windowsPath + (gray ? ".out.pgm" : ".out.pbm");
    NativeResult r = RunNative("convert " + ShellQuote(coder + UnixPathOf(windowsPath)) + " " +
                               ShellQuote(std::string(gray ? "pgm:" : "pbm:") + UnixPathOf(out)));
    if (!r.ran || r.exitCode != 0) {
        *err = r.ran ? r.err : r.why;
        return std::string();
    }
    std::string bytes;
    ReadWholeFile(out, &bytes);
    DeleteFileA(out.c_str());
    return bytes;
}

inline RasterPage PageOf(const void* data, uint32_t bytes, uint32_t width, uint32_t height, int32_t layout,
                         uint32_t resolution = 300) {
    RasterPage p{};
    p.Data = const_cast<void*>(data);
    p.DataSize = bytes;
    p.Width = width;
    p.Height = height;
    p.Resolution = resolution;
    p.BitLayout = layout;
    p.Kind = kPageInMemory;
    return p;
}

inline std::string Reversed(const std::string& bytes) {
    std::string out(bytes);
    for (char& c : out) {
        uint8_t b = static_cast<uint8_t>(c), r = 0;
        for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
        c = static_cast<char>(r);
    }
    return out;
}

}  // namespace testsupport
