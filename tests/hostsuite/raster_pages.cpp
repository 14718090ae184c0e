/*
 * Builds test pages with reproducible pixels, turns them into PNM, CALS and TIFF bytes, and reads
 * files back through a small TIFF parser or native command-line tools. A bilevel page goes from
 * MakePage through PnmOf into EncodeGroup4, and the resulting strip can be wrapped by CalsFile or
 * ModuleTiff; a gray page supplies its data through GraySamples. Failures come back as false or as
 * an empty result, with no test assertion raised here, so the caller has to check. Nothing is
 * shared in memory, but EncodeGroup4 and Decode use fixed file names, so calls on the same
 * directory or input must not overlap.
 */
#include "raster_pages.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "native_command.h"
#include "temp_files.h"

using testsupport::ReadWholeFile;
using testsupport::RunNative;
using testsupport::ShellQuote;
using testsupport::UnixPathOf;
using testsupport::WriteTextFile;

namespace hostsuite_test {
namespace {

// Little-endian read that yields 0 past the end, so the parser can follow a bad offset without
// reading outside the string.
uint32_t Get16(const std::string& b, size_t at) {
    return at + 2 <= b.size() ? static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 : 0;
}
uint32_t Get32(const std::string& b, size_t at) {
    return at + 4 <= b.size() ? Get16(b, at) | Get16(b, at + 2) << 16 : 0;
}
void Put16(std::string* b, uint32_t v) {
    b->push_back(static_cast<char>(v & 0xFF));
    b->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(std::string* b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// P4 has no maximum-value line, while P5 needs the 255 before its samples.
std::string PnmOf(const Page& page) {
    char head[64];
    snprintf(head, sizeof head, "%s\n%u %u\n%s", page.bilevel ? "P4" : "P5", page.width, page.height,
             page.bilevel ? "" : "255\n");
    std::string out = head;
    if (!page.bilevel) return out + GraySamples(page);
    // Each P4 row starts on a byte boundary: a width of 10 takes (10 + 7) / 8 = 2 bytes, and the 6
    // spare bits stay 0, which is white.
    size_t rowBytes = (page.width + 7) / 8;
    for (uint32_t y = 0; y < page.height; ++y) {
        std::string row(rowBytes, '\0');
        // In P4 a set bit is black and the leftmost pixel is the highest bit. Pixel 10 lands in
        // byte 1 with mask 0x80 >> 2 = 0x20.
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.pixels[y * page.width + x] == 0) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        out += row;
    }
    return out;
}

}  // namespace

Page MakePage(uint32_t width, uint32_t height, bool bilevel, uint32_t seed) {
    Page page;
    page.width = width;
    page.height = height;
    page.bilevel = bilevel;
    page.pixels.resize(static_cast<size_t>(width) * height);
    // Unsigned arithmetic wraps by definition, so the same size, kind and seed give the same page
    // on each run.
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The generator advances once per pixel for both kinds of page. Only its top bits are
            // used below, as the low bits of such a generator repeat quickly.
            state = state * 1103515245u + 12345u;
            uint8_t& p = page.pixels[static_cast<size_t>(y) * width + x];
            if (bilevel) {
                // Bars and noise: runs of both colours, so Group 4 has work to do.
                bool black = ((x / (3 + seed % 5) + y / 4) % 3 == 0) || (state >> 28) == 0;
                p = black ? 0 : 255;
            } else {
                // A gradient plus noise of 0 to 7, wrapped to a byte. With seed 1, x 10 and y 2 it
                // is 70 + 6 + 31 = 107, so the sample lies between 107 and 114.
                p = static_cast<uint8_t>((x * 7 + y * 3 + seed * 31 + (state >> 29)) & 0xFF);
            }
        }
    }
    return page;
}

// Walks the chain of directories from the offset at byte 4 until a next offset of 0. A first
// offset of 0 gives true with no directories, and a false return can leave the directories read so
// far in the list.
bool ReadTiffDirs(const std::string& b, std::vector<TiffDir>* dirs) {
    dirs->clear();
    if (b.size() < 8 || b.compare(0, 4, std::string("II*\0", 4)) != 0) return false;
    std::set<uint32_t> seen;
    for (uint32_t at = Get32(b, 4); at != 0;) {
        // An offset met twice means the chain loops and would never end. The 64-bit sums here and
        // below keep a large offset from wrapping past the size check.
        if (!seen.insert(at).second || at + 2ull > b.size()) return false;
        uint32_t n = Get16(b, at);
        if (at + 2ull + 12ull * n + 4 > b.size()) return false;
        TiffDir d;
        d.offset = at;
        for (uint32_t i = 0; i < n; ++i) {
            size_t e = at + 2 + 12 * i;
            uint32_t tag = Get16(b, e), type = Get16(b, e + 2), count = Get32(b, e + 4);
            // A 16-bit value sits in the first two bytes of the four-byte field, so the other two
            // are not read.
            uint32_t value = type == 3 ? Get16(b, e + 8) : Get32(b, e + 8);
            std::vector<uint32_t> values;
            if (count == 1) {
                values.push_back(value);
            } else {
                // Values that fit in four bytes are stored in the entry itself, and longer lists
                // at the offset it holds. Two 16-bit values take 4 bytes and are inline; three
                // take 6 and are elsewhere.
                size_t width = type == 3 ? 2 : 4, base = count * width <= 4 ? e + 8 : Get32(b, e + 8);
                for (uint32_t k = 0; k < count; ++k)
                    values.push_back(width == 2 ? Get16(b, base + k * 2) : Get32(b, base + k * 4));
            }
            switch (tag) {
                case 256: d.width = value; break;
                case 257: d.height = value; break;
                case 258: d.bits = value; break;
                case 259: d.compression = value; break;
                case 262: d.photometric = value; break;
                case 273: d.stripOffsets = values; break;
                case 274: d.orientation = value; break;
                case 279: d.stripCounts = values; break;
                default: break;
            }
        }
        d.next = Get32(b, at + 2 + 12 * n);
        at = d.next;
        dirs->push_back(d);
    }
    return true;
}

std::string FirstStrip(const std::string& bytes) {
    std::vector<TiffDir> dirs;
    if (!ReadTiffDirs(bytes, &dirs) || dirs.empty() || dirs[0].stripOffsets.empty() ||
        dirs[0].stripCounts.empty())
        return std::string();
    uint32_t at = dirs[0].stripOffsets[0], n = dirs[0].stripCounts[0];
    // The sum is made in 64 bits so that it cannot wrap. A strip running past the end gives an
    // empty string, not a shortened one.
    return at + static_cast<uint64_t>(n) <= bytes.size() ? bytes.substr(at, n) : std::string();
}

std::string EncodeGroup4(const Page& page, const std::string& workDir) {
    // Both files stay in workDir after the call, and the next call with the same directory writes
    // over them.
    std::string pbm = workDir + "\\g4src.pbm", tif = workDir + "\\g4src.tif";
    if (!WriteTextFile(pbm, PnmOf(page))) return std::string();
    auto r = RunNative("convert " + ShellQuote(UnixPathOf(pbm)) + " -compress Group4 " + ShellQuote(UnixPathOf(tif)));
    std::string bytes;
    if (!r.ran || r.exitCode != 0 || !ReadWholeFile(tif, &bytes)) return std::string();
    std::vector<TiffDir> dirs;
    // Only one strip of min-is-white data is the module's kind of Group 4 data.
    if (!ReadTiffDirs(bytes, &dirs) || dirs.size() != 1 || dirs[0].stripOffsets.size() != 1 ||
        dirs[0].photometric != 0)
        return std::string();
    return FirstStrip(bytes);
}

std::string CalsFile(const Page& page, uint32_t dpi, int32_t rotation, const std::string& g4) {
    char orient[64], pels[64], density[64];
    // Numbers are zero-padded to fixed widths: a rotation of 90 gives "rorient: 090, 270", and a
    // 120 by 48 page gives "rpelcnt: 000120, 000048".
    snprintf(orient, sizeof orient, "rorient: %03d, 270", static_cast<int>(rotation));
    snprintf(pels, sizeof pels, "rpelcnt: %06u, %06u", page.width, page.height);
    snprintf(density, sizeof density, "rdensty: %04u", dpi);
    const char* records[] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE", "figid: NONE",
                             "srcgph: NONE",   "doccls: NONE",   "rtype: 1",       orient,
                             pels,             density,          "notes: NONE"};
    std::string out;
    for (const char* r : records) {
        std::string text = r;
        // Records have no terminator, only spaces up to 128. The formatted ones come from 64-byte
        // buffers, so the subtraction cannot go below zero.
        out += text + std::string(128 - text.size(), ' ');
    }
    // The 11 records fill 1408 bytes, which leaves 640 spaces before the data.
    out += std::string(2048 - out.size(), ' ');
    return out + g4;
}

std::string ModuleTiff(const Page& page, uint32_t dpi, uint16_t orientation, const std::string& data) {
    bool g4 = page.bilevel;
    uint32_t n = g4 ? 17 : 16;
    // Header 8, entry count 2, 12 per entry, next offset 4. With 17 entries the values start at 8
    // + 2 + 204 + 4 = 218, so yres is 226, software 234 and the strip 246; with 16 entries each is
    // 12 lower.
    uint32_t values = 8 + 2 + 12 * n + 4;  // XResolution, YResolution, Software follow the IFD
    uint32_t xres = values, yres = values + 8, software = values + 16, strip = software + 12;
    struct E { uint16_t tag, type; uint32_t count, value; };
    // Entries stay in ascending tag order, as TIFF requires. Adding or removing one means changing
    // n too, since the offsets above are computed from it.
    std::vector<E> entries = {
        {254, 4, 1, 0}, {255, 3, 1, 1}, {256, 4, 1, page.width}, {257, 4, 1, page.height},
        {258, 3, 1, g4 ? 1u : 8u}, {259, 3, 1, g4 ? 4u : 1u}, {262, 3, 1, g4 ? 0u : 1u},
        {273, 4, 1, strip}, {274, 3, 1, orientation}, {277, 3, 1, 1}, {278, 4, 1, page.height},
        {279, 4, 1, static_cast<uint32_t>(data.size())}, {282, 5, 1, xres}, {283, 5, 1, yres},
        {293, 4, 1, 0}, {296, 3, 1, 2}, {305, 2, 12, software}};
    // Index 14 is tag 293, which only the Group 4 layout carries; removing it leaves the 16
    // entries that n promises.
    if (!g4) entries.erase(entries.begin() + 14);
    std::string out("II*\0", 4);
    Put32(&out, 8);
    Put16(&out, n);
    for (const E& e : entries) {
        Put16(&out, e.tag);
        Put16(&out, e.type);
        Put32(&out, e.count);
        if (e.type == 3) {
            Put16(&out, e.value);
            Put16(&out, 0);
        } else {
            Put32(&out, e.value);
        }
    }
    Put32(&out, 0);
    // From here the order must match the offsets computed above: two resolutions, each dpi over 1,
    // then the text, then the data.
    Put32(&out, dpi);
    Put32(&out, 1);
    Put32(&out, dpi);
    Put32(&out, 1);
    // The length of 12 takes in the terminating zero, matching the count in the tag 305 entry.
    out.append("Mivora SCAN", 12);
    return out + data;
}

std::string GraySamples(const Page& page) { return std::string(page.pixels.begin(), page.pixels.end()); }

// The result is one byte per pixel in row order, so it can be compared with Page::pixels. A coder
// prefix such as "cals:" makes ImageMagick use that reader, and index counts from 0.
std::vector<uint8_t> Decode(const std::string& windowsPath, int index, const char* coder) {
    std::string out = windowsPath + ".gray";
    // An output left by an earlier call must not pass for the result of this one.
    DeleteFileA(out.c_str());
    std::string source = std::string(coder) + UnixPathOf(windowsPath) + "[" + std::to_string(index) + "]";
    auto r = RunNative("convert " + ShellQuote(source) + " -depth 8 " + ShellQuote("gray:" + UnixPathOf(out)));
    std::string bytes;
    if (!r.ran || r.exitCode != 0 || !ReadWholeFile(out, &bytes)) return {};
    DeleteFileA(out.c_str());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Returns the error output after the standard output. Any error text makes *ok false, even when
// the exit code is 0.
std::string TiffInfo(const std::string& windowsPath, bool* ok) {
    auto r = RunNative("tiffinfo " + ShellQuote(UnixPathOf(windowsPath)));
    *ok = r.ran && r.exitCode == 0 && r.err.empty();
    return r.out + r.err;
}

int DirectoryCount(const std::string& info) {
    int n = 0;
    for (size_t at = info.find("TIFF Directory at offset"); at != std::string::npos;
         at = info.find("TIFF Directory at offset", at + 1))
        ++n;
    return n;
}

FileSpecification SpecOf(const std::string& path) {
    FileSpecification fileSpec;
    // Clears the whole record first, so bytes that the split does not write are zero.
    memset(&fileSpec, 0, sizeof fileSpec);
    FLR_SplitPath(path.c_str(), fileSpec.Directory, fileSpec.Name);
    return fileSpec;
}

}  // namespace hostsuite_test
