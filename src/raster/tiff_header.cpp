#include "tiff_header.h"

#include <cstring>

#include "abi/raster_page.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
enum : uint16_t { kShort = 3, kLong = 4, kRational = 5, kAscii = 2 };
enum : uint16_t {
    kTagNewSubfileType = 254,
    kTagSubfileType = 255,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagOrientation = 274,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagT6Options = 293,
    kTagResolutionUnit = 296,
    kTagSoftware = 305,
};
enum : uint16_t { kCompressionNone = 1, kCompressionG4 = 4 };
enum : uint16_t { kWhiteIsZero = 0, kBlackIsZero = 1 };
enum : uint16_t { kFullImage = 1, kUnitInch = 2 };

// Gives the TIFF Orientation value; an angle other than 90, 180 or 270 gives 1, rows from the top
// and columns from the left.
uint16_t OrientationOf(int32_t rotation) {
    switch (rotation) {
        case 90: return 8;
        case 180: return 3;
        case 270: return 6;
        default: return 1;
    }
}

// Builds the header in memory at its file position, then writes it at once.
class TiffWriter {
public:
    explicit TiffWriter(uint32_t start) : start_(start) {}
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void Put(const void* data, size_t n) {
        // A piece that would pass the end of the buffer is left out whole, so used_ never exceeds
        // 512.
        if (used_ + n > sizeof bytes_) return;
        memcpy(bytes_ + used_, data, n);
        used_ += n;
    }
    uint32_t Position() const { return start_ + static_cast<uint32_t>(used_); }
    // One 12-byte entry; the file position of its value field.
    uint32_t Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        uint32_t at = Position();
        // A short fills the first two bytes of the four-byte value field; the zero after it keeps
        // the entry 12 bytes long.
        if (type == kShort) {
            U16(static_cast<uint16_t>(value));
            U16(0);
        } else {
            U32(value);
        }
        return at;
    }
    // Writes the value here and points the field at it.
    void FixUp(uint32_t field, const void* value, size_t n) {
        PointAtHere(field);
        Put(value, n);
    }
    void PointAtHere(uint32_t field) {
        // field is a file position, so start_ is taken off to find its place in the buffer.
        uint32_t here = Position();
        memcpy(bytes_ + (field - start_), &here, 4);
    }
    bool WriteTo(RasterFile& file) const { return file.Write(bytes_, static_cast<DWORD>(used_)); }

private:
    uint32_t start_;
    unsigned char bytes_[512];
    size_t used_ = 0;
};

int WriteTiffHeader(RasterFile& file, const RasterPage& page, int32_t rotation, bool g4) {
    uint32_t start = 0;
    // Offsets in the header are absolute: a header at an unknown place would point astray.
    if (!file.Position(&start)) return 0;
    TiffWriter w(start);
    const unsigned char head[4] = {'I', 'I', 42, 0};
    w.Put(head, 4);
    w.U32(w.Position() + 4);
    w.U16(g4 ? 17 : 16);
    w.Entry(kTagNewSubfileType, kLong, 1, 0);
    w.Entry(kTagSubfileType, kShort, 1, kFullImage);
    w.Entry(kTagImageWidth, kLong, 1, page.Width);
    w.Entry(kTagImageLength, kLong, 1, page.Height);
    w.Entry(kTagBitsPerSample, kShort, 1, g4 ? 1 : 8);
    w.Entry(kTagCompression, kShort, 1, g4 ? kCompressionG4 : kCompressionNone);
    w.Entry(kTagPhotometric, kShort, 1, g4 ? kWhiteIsZero : kBlackIsZero);
    uint32_t stripOffsets = w.Entry(kTagStripOffsets, kLong, 1, 0);
    w.Entry(kTagOrientation, kShort, 1, OrientationOf(rotation));
    w.Entry(kTagSamplesPerPixel, kShort, 1, 1);
    w.Entry(kTagRowsPerStrip, kLong, 1, page.Height);
    w.Entry(kTagStripByteCounts, kLong, 1, page.DataSize);
    uint32_t xres = w.Entry(kTagXResolution, kRational, 1, 0);
    uint32_t yres = w.Entry(kTagYResolution, kRational, 1, 0);
    if (g4) w.Entry(kTagT6Options, kLong, 1, 0);
    w.Entry(kTagResolutionUnit, kShort, 1, kUnitInch);
    char software[kMessageBytes];
    memcpy(software, LoadMessageString(IDS_SOFTWARE_TEXT), kMessageBytes);
    uint32_t length = static_cast<uint32_t>(strlen(software)) + 1;
    uint32_t softwareField = w.Entry(kTagSoftware, kAscii, length, 0);
    w.U32(0);
    const uint32_t resolution[2] = {page.Resolution, 1};
    w.FixUp(xres, resolution, sizeof resolution);
    w.FixUp(yres, resolution, sizeof resolution);
    w.FixUp(softwareField, software, length);
    w.PointAtHere(stripOffsets);
    // One write: a header cut short is no TIFF.
    return w.WriteTo(file) ? 1 : 0;
}
}  // namespace

int WriteTiffG4Header(RasterFile& file, const RasterPage& page, int32_t rotation) {
    return WriteTiffHeader(file, page, rotation, true);
}

int WriteTiffGrayHeader(RasterFile& file, const RasterPage& page, int32_t rotation) {
    return WriteTiffHeader(file, page, rotation, false);
}
