#include "tiff_header.h"

#include <cstring>

#include "abi/raster_page.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
enum : uint16_t { kShort = 3, kLong = 4, kRational = 5, kAscii = 2 };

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
    w.Entry(254, kLong, 1, 0);
    w.Entry(255, kShort, 1, 1);
    w.Entry(256, kLong, 1, page.Width);
    w.Entry(257, kLong, 1, page.Height);
    w.Entry(258, kShort, 1, g4 ? 1 : 8);
    w.Entry(259, kShort, 1, g4 ? 4 : 1);
    w.Entry(262, kShort, 1, g4 ? 0 : 1);
    uint32_t stripOffsets = w.Entry(273, kLong, 1, 0);
    w.Entry(274, kShort, 1, OrientationOf(rotation));
    w.Entry(277, kShort, 1, 1);
    w.Entry(278, kLong, 1, page.Height);
    w.Entry(279, kLong, 1, page.DataSize);
    uint32_t xres = w.Entry(282, kRational, 1, 0);
    uint32_t yres = w.Entry(283, kRational, 1, 0);
    if (g4) w.Entry(293, kLong, 1, 0);
    w.Entry(296, kShort, 1, 2);
    char software[kMessageBytes];
    memcpy(software, LoadMessageString(IDS_SOFTWARE_TEXT), kMessageBytes);
    uint32_t length = static_cast<uint32_t>(strlen(software)) + 1;
    uint32_t softwareField = w.Entry(305, kAscii, length, 0);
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
