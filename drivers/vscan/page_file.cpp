/*
 * Writes one page as a TIFF: header, one directory, the values too long for it, then the page data
 * as a single strip. WritePageTiff works out the offsets first, so entries can point forward to
 * bytes not yet written, and opens the file only once the header is complete in memory. The order
 * and sizes of the Put and Entry calls must match that arithmetic. Rotation goes into a tag; no
 * pixel moves.
 */
#include "page_file.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "support/file_handle.h"

namespace {

const char kSoftware[] = "Virtual Scanner";

enum : uint16_t { kShort = 3, kLong = 4, kAscii = 2, kRational = 5 };

class Header {
public:
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        // A SHORT fills the first two bytes of the four-byte value field; the other two are zero.
        if (type == kShort) {
            U16(static_cast<uint16_t>(value));
            U16(0);
        } else {
            U32(value);
        }
    }
    void Put(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

uint16_t Orientation(int32_t rotation) {
    switch (rotation) {
        case 90: return 8;
        case 180: return 3;
        case 270: return 6;
        default: return 1;
    }
}

// A write counts only when every byte went out.
bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    while (size > 0) {
        DWORD piece = size > 65536 ? 65536 : static_cast<DWORD>(size), written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr) || written != piece) return false;
        data += piece;
        size -= piece;
    }
    return true;
}

}  // namespace

bool WritePageTiff(const char* path, const PageImage& page, int32_t rotation) {
    // The 4096 leaves room for the header, so file offsets still fit 32 bits.
    if (!path || !*path || (!page.Data && page.Size) || page.Size > 0xFFFFFFFFu - 4096) return false;
    bool gray = page.BitLayout == 2;
    const uint16_t entries = gray ? 15 : 16;
    const uint32_t ifd = 8;
    // An entry takes 12 bytes, between a 2-byte count and a 4-byte link to the next directory.
    // With 16 entries xres is 206, yres 214, software 222 and data 238.
    const uint32_t xres = ifd + 2 + 12u * entries + 4, yres = xres + 8, software = yres + 8;
    const uint32_t data = software + static_cast<uint32_t>(sizeof kSoftware);
    const uint32_t dataStart = data + (data & 1);  // the strip on a word boundary

    Header h;
    h.Put("II", 2);
    h.U16(42);
    h.U32(ifd);
    h.U16(entries);
    // Tags must ascend, and the number of calls must equal entries; tag 293, for Group 4 alone,
    // makes the 16th.
    h.Entry(254, kLong, 1, 0);
    h.Entry(256, kLong, 1, page.Width);
    h.Entry(257, kLong, 1, page.Height);
    h.Entry(258, kShort, 1, gray ? 8 : 1);
    h.Entry(259, kShort, 1, gray ? 1 : 4);
    h.Entry(262, kShort, 1, gray ? 1 : 0);  // gray: 0 is black; Group 4: 1 is black
    h.Entry(273, kLong, 1, dataStart);
    h.Entry(274, kShort, 1, Orientation(rotation));
    h.Entry(277, kShort, 1, 1);
    h.Entry(278, kLong, 1, page.Height);
    h.Entry(279, kLong, 1, static_cast<uint32_t>(page.Size));
    h.Entry(282, kRational, 1, xres);
    h.Entry(283, kRational, 1, yres);
    if (!gray) h.Entry(293, kLong, 1, 0);
    h.Entry(296, kShort, 1, 2);
    h.Entry(305, kAscii, sizeof kSoftware, software);
    h.U32(0);
    h.U32(page.Resolution);
    h.U32(1);
    h.U32(page.Resolution);
    h.U32(1);
    h.Put(kSoftware, sizeof kSoftware);
    if (data & 1) h.Put("", 1);

    FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok()) return false;
    bool ok = WriteAll(file.Get(), h.Bytes().data(), h.Bytes().size()) && WriteAll(file.Get(), page.Data, page.Size);
    // Close runs even after a failed write: the file was opened without sharing, so it could not
    // be deleted while still open.
    ok = file.Close() && ok;
    if (!ok) DeleteFileA(path);
    return ok;
}
