// Raster files of the stand-in imaging libraries: reading TIFF and CALS Type I pages
// into layers, walking the directories of a multipage TIFF, and writing pages back by
// re-wrapping their data. Linked into each imaging DLL.
#include "imaging_objects.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "host_control.h"
#include "suite_shared.h"
#include "suite_util.h"

namespace hostsuite {
namespace {

// 2048 bytes make 16 records of 128 bytes, and the raster data starts right after them.
constexpr uint32_t kCalsHeaderBytes = 2048;
constexpr uint32_t kCalsRecordBytes = 128;
// Beyond these a file is taken as damaged rather than read.
constexpr uint32_t kMaxEntries = 4096;
constexpr uint32_t kMaxStrips = 1u << 20;
// BuildTiffPage stores a page number in 16 bits, so zero-based numbers up to 65534 fit.
constexpr uint32_t kMaxPages = 65535;
// TIFF positions are 32-bit, so neither a strip total nor a written page may pass this value.
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;

// Values rise down the list. BuildTiffPage adds its entries in this same order, because TIFF wants
// a directory sorted by tag.
enum : uint16_t {
    kTagNewSubfileType = 254,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagFillOrder = 266,
    kTagStripOffsets = 273,
    kTagOrientation = 274,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagT6Options = 293,
    kTagResolutionUnit = 296,
    kTagPageNumber = 297,
};
enum : uint16_t { kTypeShort = 3, kTypeLong = 4, kTypeRational = 5 };

// Sets the last error and returns false, so a failing check can leave its function in one
// statement.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

bool FileSizeOf(HANDLE file, uint64_t* size) {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(file, &li)) return false;
    *size = static_cast<uint64_t>(li.QuadPart);
    return true;
}

bool SeekTo(HANDLE file, uint64_t offset) {
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, li, nullptr, FILE_BEGIN) != 0;
}

// Exactly n bytes at offset, or false.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, size_t n) {
    if (!SeekTo(file, offset)) return false;
    auto* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        // ReadFile takes a 32-bit length, so larger requests are split into pieces of at most 1
        // GB.
        DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n), got = 0;
        if (!ReadFile(file, p, want, &got, nullptr)) return false;
        // A successful read of zero bytes means the end of the file. Without this check the loop
        // would never finish on a file shorter than expected.
        if (got == 0) return Fail(ERROR_HANDLE_EOF);
        p += got;
        n -= got;
    }
    return true;
}

// A write counts only when every byte went out.
bool WriteAll(HANDLE file, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0) {
        DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n), put = 0;
        if (!WriteFile(file, p, want, &put, nullptr)) return false;
        // A write that succeeds but moves nothing would otherwise repeat for ever, so it is
        // reported as a fault.
        if (put == 0) return Fail(ERROR_WRITE_FAULT);
        p += put;
        n -= put;
    }
    return true;
}

// Values are put together byte by byte, low byte first, so p needs no alignment. The bytes 2A 00
// give 42.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Mirrors a byte by swapping its halves, then the bit pairs, then neighbouring bits: 0x01 becomes
// 0x10, 0x40 and finally 0x80.
unsigned char ReverseBits(unsigned char b) {
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Brings an angle into 0 to 359 and keeps only quarter turns. -90 gives 270, 450 gives 90, and 45
// gives 0.
int32_t RightAngle(int32_t rotation) {
    rotation %= 360;
    if (rotation < 0) rotation += 360;
    return rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
}

// The inverse of OrientationOf: orientation 6 gives 270 without mirror, 7 gives 270 with it. A
// value outside 1 to 8 leaves the page upright and unmirrored.
void RotationOfOrientation(uint32_t orientation, int32_t* rotation, int32_t* mirror) {
    struct Row { uint16_t orientation; int32_t rotation, mirror; };
    static const Row rows[] = {{1, 0, 0}, {8, 90, 0}, {3, 180, 0}, {6, 270, 0},
                               {2, 0, 1}, {5, 90, 1}, {4, 180, 1}, {7, 270, 1}};
    *rotation = 0;
    *mirror = 0;
    for (const Row& r : rows) {
        if (r.orientation == orientation) {
            *rotation = r.rotation;
            *mirror = r.mirror;
        }
    }
}

// One directory as read: its page and the strips, with what the layer reader checks.
struct Directory {
    PageInfo Info{};
    std::vector<StripRef> Strips;
    // The starting values here stand when the directory lacks the tag, and they match the defaults
    // TIFF gives for samples per pixel and fill order.
    uint32_t SamplesPerPixel = 1;
    uint32_t FillOrder = 1;
    // File position of the following directory; zero ends the chain.
    uint32_t Next = 0;
    // Tells a missing photometric tag from one that is present with value 0, so ReadTiffPage can
    // choose a value only when none was given.
    bool HasPhotometric = false;
};

// A SHORT or LONG array (inline when it fits in the value field).
bool ReadNumbers(HANDLE file, uint64_t size, const unsigned char* entry, std::vector<uint32_t>* out) {
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, and the value or its file position at
    // 8.
    uint16_t type = Get16(entry + 2);
    uint32_t count = Get32(entry + 4);
    if ((type != kTypeShort && type != kTypeLong) || count == 0 || count > kMaxStrips)
        return Fail(ERROR_INVALID_DATA);
    // Two SHORTs take 4 bytes and sit inside the entry; three take 6, so the entry holds their
    // position instead. The limit on count keeps this product at 4 MB or less.
    size_t width = type == kTypeShort ? 2 : 4, bytes = width * count;
    std::vector<unsigned char> raw(bytes);
    if (bytes <= 4) {
        memcpy(raw.data(), entry + 8, bytes);
    } else {
        uint32_t at = Get32(entry + 8);
        // The sum is done in 64 bits, so a position close to 4 GB cannot wrap round and pass the
        // size check.
        if (at + static_cast<uint64_t>(bytes) > size) return Fail(ERROR_INVALID_DATA);
        if (!ReadAt(file, at, raw.data(), bytes)) return false;
    }
    out->resize(count);
    for (uint32_t i = 0; i < count; ++i)
        (*out)[i] = width == 2 ? Get16(&raw[i * 2]) : Get32(&raw[i * 4]);
    return true;
}

// A SHORT fills only the first two bytes of the value field, so the other two are not read. Any
// other type is taken as a LONG.
uint32_t ScalarOf(const unsigned char* entry) {
    return Get16(entry + 2) == kTypeShort ? Get16(entry + 8) : Get32(entry + 8);
}

// Reads one directory into d and checks that its parts lie inside the file, but not whether a
// layer can hold the page; LayerKindOf decides that. So a page chain may contain pages of kinds
// that cannot be opened as layers.
bool ParseDirectory(HANDLE file, uint64_t size, uint32_t offset, uint32_t index, Directory* d) {
    // The first 8 bytes are the file header, so no directory can start there.
    if (offset < 8 || offset + 2ull > size) return Fail(ERROR_INVALID_DATA);
    unsigned char countBytes[2];
    if (!ReadAt(file, offset, countBytes, 2)) return false;
    uint32_t n = Get16(countBytes);
    // The link to the next directory follows the entries. A directory at 8 with 15 entries has it
    // at 8 + 2 + 180 = 190.
    uint64_t linkField = offset + 2ull + 12ull * n;
    if (n == 0 || n > kMaxEntries || linkField + 4 > size) return Fail(ERROR_INVALID_DATA);
    // The 4 extra bytes bring in the link field with the same read.
    std::vector<unsigned char> entries(12u * n + 4);
    if (!ReadAt(file, offset + 2ull, entries.data(), entries.size())) return false;

    PageInfo& info = d->Info;
    // TIFF defaults for tags the directory may leave out: one bit per sample, no compression,
    // upright page.
    info.BitsPerSample = 1;
    info.Compression = 1;
    info.Orientation = 1;
    info.PageIndex = index;
    info.IfdOffset = offset;
    // The position of the link is kept, not only its value, because AppendTiffPage overwrites this
    // field to attach a new page.
    info.NextIfdField = static_cast<uint32_t>(linkField);
    d->Next = Get32(&entries[12u * n]);
    std::vector<uint32_t> offsets, counts;
    // Unit 2 is the inch, which TIFF assumes when the tag is missing. A denominator of 0 marks a
    // resolution not read.
    uint32_t xNum = 0, xDen = 0, unit = 2;
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char* e = &entries[12u * i];
        switch (Get16(e)) {
            case kTagImageWidth: info.Width = ScalarOf(e); break;
            case kTagImageLength: info.Height = ScalarOf(e); break;
            case kTagBitsPerSample:
                // One value per sample; the first one tells for the single-sample pages read here.
                info.BitsPerSample = Get32(e + 4) <= 2 ? Get16(e + 8) : 0;
                break;
            case kTagCompression: info.Compression = ScalarOf(e); break;
            case kTagPhotometric:
                info.Photometric = ScalarOf(e);
                d->HasPhotometric = true;
                break;
            case kTagFillOrder: d->FillOrder = ScalarOf(e); break;
            case kTagOrientation: info.Orientation = ScalarOf(e); break;
            case kTagSamplesPerPixel: d->SamplesPerPixel = ScalarOf(e); break;
            case kTagStripOffsets:
                if (!ReadNumbers(file, size, e, &offsets)) return false;
                break;
            case kTagStripByteCounts:
                if (!ReadNumbers(file, size, e, &counts)) return false;
                break;
            case kTagXResolution: {
                unsigned char r[8];
                uint32_t at = Get32(e + 8);
                if (Get16(e + 2) != kTypeRational || at + 8ull > size) return Fail(ERROR_INVALID_DATA);
                if (!ReadAt(file, at, r, 8)) return false;
                xNum = Get32(r);
                xDen = Get32(r + 4);
                break;
            }
            case kTagResolutionUnit: unit = ScalarOf(e); break;
            default: break;
        }
    }
    // Each strip needs both a position and a length, so lists of different length, or none at all,
    // make the page unusable.
    if (offsets.size() != counts.size() || offsets.empty()) return Fail(ERROR_INVALID_DATA);
    uint64_t total = 0;
    d->Strips.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        d->Strips[i] = {offsets[i], counts[i]};
        total += counts[i];
    }
    // The sum is kept in 64 bits and tested before it is narrowed into DataBytes.
    if (total > kMaxOffset) return Fail(ERROR_INVALID_DATA);
    info.DataOffset = offsets[0];
    info.DataBytes = static_cast<uint32_t>(total);
    info.StripCount = static_cast<uint32_t>(offsets.size());
    // With no usable ratio, Resolution stays 0, which the writers treat as unknown.
    if (xDen != 0) {
        // Unit 3 is the centimetre, so the ratio is multiplied by 2.54 and rounded. 7874/100 per
        // cm gives (7874 * 254 + 5000) / 10000 = 200 dpi.
        uint64_t dpi = unit == 3 ? (xNum * 254ull + xDen * 50ull) / (xDen * 100ull)
                                 : (xNum + xDen / 2ull) / xDen;
        info.Resolution = dpi > 0xFFFFFFull ? 0 : static_cast<uint32_t>(dpi);
    }
    RotationOfOrientation(info.Orientation, &info.Rotation, &info.Mirror);
    return true;
}

// Accepts only little-endian TIFF, since Get16 and Get32 read low byte first. A file marked MM
// ends here with ERROR_BAD_FORMAT.
bool ReadTiffHeader(HANDLE file, uint64_t size, uint32_t* firstIfd) {
    unsigned char h[8];
    if (size < 8) return Fail(ERROR_BAD_FORMAT);
    if (!ReadAt(file, 0, h, 8)) return false;
    if (h[0] != 'I' || h[1] != 'I' || Get16(h + 2) != 42) return Fail(ERROR_BAD_FORMAT);
    *firstIfd = Get32(h + 4);
    return true;
}

// Kind of page a layer can hold from this directory, or 0 (last error set).
int32_t LayerKindOf(const Directory& d) {
    const PageInfo& info = d.Info;
    // Only single-sample pages with a real size go on. Both fill orders pass, because
    // LoadLayerData turns order 2 into order 1.
    if (info.Width == 0 || info.Height == 0 || d.SamplesPerPixel != 1 ||
        (d.FillOrder != 1 && d.FillOrder != 2)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // Group 4 data must come in one strip: each strip is coded on its own, so several could not be
    // joined into the single strip the writers produce.
    if (info.BitsPerSample == 1 && info.Compression == 4 && d.Strips.size() == 1 &&
        info.Photometric <= 1 && info.DataBytes > 0)
        return kKindBilevel;
    // Uncompressed rows can simply be joined, so any number of strips will do here.
    if (info.BitsPerSample == 8 && info.Compression == 1 && info.Photometric <= 1) {
        // The product is taken in 64 bits. Data may be longer than width times height, but a
        // shorter page is refused.
        uint64_t need = static_cast<uint64_t>(info.Width) * info.Height;
        if (need > kMaxOffset || info.DataBytes < need) {
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        return kKindGray;
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
}

// The text of a CALS record without its padding.
void RecordText(const unsigned char* record, char (&out)[kCalsRecordBytes + 1]) {
    // Trims spaces and zeros from the end only. The output has one byte more than a record, so a
    // completely filled record still gets its terminator.
    size_t n = kCalsRecordBytes;
    while (n > 0 && (record[n - 1] == ' ' || record[n - 1] == '\0')) --n;
    memcpy(out, record, n);
    out[n] = '\0';
}

// Fills a layer from the 16 text records of the header. Records may come in any order, and those
// with other labels are passed over.
bool ReadCalsPage(HANDLE file, uint64_t size, Layer* layer) {
    // At least one byte must follow the header, and the rest must fit a 32-bit length.
    if (size <= kCalsHeaderBytes || size - kCalsHeaderBytes > kMaxOffset) return Fail(ERROR_BAD_FORMAT);
    std::vector<unsigned char> header(kCalsHeaderBytes);
    if (!ReadAt(file, 0, header.data(), header.size())) return false;
    int rtype = -1;
    // 200 dpi stands when there is no density record; a record that cannot be read gives 0,
    // meaning unknown.
    unsigned width = 0, height = 0, density = 200, rotation = 0, second = 0;
    for (uint32_t r = 0; r < kCalsHeaderBytes / kCalsRecordBytes; ++r) {
        char text[kCalsRecordBytes + 1];
        RecordText(&header[r * kCalsRecordBytes], text);
        if (strncmp(text, "rtype:", 6) == 0) {
            if (sscanf(text + 6, "%d", &rtype) != 1) rtype = -1;
        } else if (strncmp(text, "rpelcnt:", 8) == 0) {
            // Both numbers must be read. A half-read size is set to 0 by 0, which the check after
            // the loop refuses.
            if (sscanf(text + 8, "%u , %u", &width, &height) != 2) width = height = 0;
        } else if (strncmp(text, "rdensty:", 8) == 0) {
            if (sscanf(text + 8, "%u", &density) != 1) density = 0;
        } else if (strncmp(text, "rorient:", 8) == 0) {
            if (sscanf(text + 8, "%u , %u", &rotation, &second) != 2) rotation = 0;
        }
    }
    // With no readable rtype record the file is not taken for CALS at all. Other raster types, or
    // a missing size, are reported as unsupported instead.
    if (rtype == -1) return Fail(ERROR_BAD_FORMAT);
    if (rtype != 1 || width == 0 || height == 0) return Fail(ERROR_NOT_SUPPORTED);
    PageInfo& info = layer->Info;
    info.Width = width;
    info.Height = height;
    info.BitsPerSample = 1;
    info.Compression = 4;
    info.Photometric = 0;  // Group 4 codes white runs first: white is zero
    info.Resolution = density;
    info.Rotation = RightAngle(static_cast<int32_t>(rotation));
    info.Orientation = OrientationOf(info.Rotation, 0);
    info.DataOffset = kCalsHeaderBytes;
    // The header gives no data length, so everything after it counts as image data.
    info.DataBytes = static_cast<uint32_t>(size - kCalsHeaderBytes);
    info.StripCount = 1;
    layer->Kind = kKindBilevel;
    layer->FillOrder = 1;
    // The data is described as one strip, so LoadLayerData can read CALS and TIFF pages in the
    // same way.
    layer->Strips = static_cast<StripRef*>(AllocObject(sizeof(StripRef)));
    if (!layer->Strips) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    layer->Strips[0] = {info.DataOffset, info.DataBytes};
    return true;
}

// Opens the first directory only. On failure the layer may be partly filled, and OpenLayer
// destroys it.
bool ReadTiffPage(HANDLE file, uint64_t size, Layer* layer) {
    uint32_t first = 0;
    if (!ReadTiffHeader(file, size, &first)) return false;
    Directory d;
    if (!ParseDirectory(file, size, first, 0, &d)) return false;
    // A page without the tag is taken as white-is-zero when it has one bit per sample, and as
    // black-is-zero otherwise.
    if (!d.HasPhotometric) d.Info.Photometric = d.Info.BitsPerSample == 1 ? 0 : 1;
    int32_t kind = LayerKindOf(d);
    if (!kind) return false;
    layer->Info = d.Info;
    layer->Kind = kind;
    layer->FillOrder = static_cast<int32_t>(d.FillOrder);
    layer->Strips = static_cast<StripRef*>(AllocObject(sizeof(StripRef) * d.Strips.size()));
    if (!layer->Strips) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    memcpy(layer->Strips, d.Strips.data(), sizeof(StripRef) * d.Strips.size());
    // Surplus bytes after the last row are dropped from the count. LayerKindOf has already checked
    // that the product fits 32 bits and that enough data is there.
    if (kind == kKindGray) layer->Info.DataBytes = layer->Info.Width * layer->Info.Height;
    return true;
}

// Owns one file handle and closes it at the end of the scope. Copying is forbidden, since two
// owners would close the same handle twice.
class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return h_; }
    bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }
    // Closes early so the caller can see whether closing failed. The member is cleared first, so
    // the destructor does not close it again.
    bool Close() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != 0;
    }
private:
    HANDLE h_;
};

struct IfdEntry {
    uint16_t Tag, Type;
    uint32_t Count, Value;
};

// One page's directory, resolution values and data, laid out from file position base.
bool BuildTiffPage(const Layer& layer, int32_t rotation, int32_t mirror, uint64_t base, bool withHeader,
                   int32_t pageNumber, ByteBuffer* out, uint32_t* linkField) {
    const PageInfo& info = layer.Info;
    bool bilevel = layer.Kind == kKindBilevel;
    // At most 16 entries are added: the 14 common ones, the T6 options for bilevel pages and the
    // page number. Raise the size before adding more than four tags.
    IfdEntry entries[20];
    uint32_t n = 0;
    auto add = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        entries[n++] = {tag, type, count, value};
    };
    add(kTagNewSubfileType, kTypeLong, 1, pageNumber >= 0 ? 2u : 0u);  // 2: one page of several
    add(kTagImageWidth, kTypeLong, 1, info.Width);
    add(kTagImageLength, kTypeLong, 1, info.Height);
    add(kTagBitsPerSample, kTypeShort, 1, bilevel ? 1u : 8u);
    add(kTagCompression, kTypeShort, 1, bilevel ? 4u : 1u);
    add(kTagPhotometric, kTypeShort, 1, info.Photometric);
    // The data and resolution positions depend on the final number of entries, so the indexes are
    // kept and the values filled in once n is known.
    size_t stripEntry = n;
    add(kTagStripOffsets, kTypeLong, 1, 0);
    add(kTagOrientation, kTypeShort, 1, OrientationOf(rotation, mirror));
    add(kTagSamplesPerPixel, kTypeShort, 1, 1);
    add(kTagRowsPerStrip, kTypeLong, 1, info.Height);
    add(kTagStripByteCounts, kTypeLong, 1, info.DataBytes);
    size_t xEntry = n;
    add(kTagXResolution, kTypeRational, 1, 0);
    add(kTagYResolution, kTypeRational, 1, 0);
    if (bilevel) add(kTagT6Options, kTypeLong, 1, 0);
    // Unknown resolution: no unit, ratio 1.
    add(kTagResolutionUnit, kTypeShort, 1, info.Resolution ? 2u : 1u);
    // Two SHORTs share the value field. The page number goes in the low half and zero in the high
    // half, where TIFF keeps the page total, zero meaning unknown.
    if (pageNumber >= 0) add(kTagPageNumber, kTypeShort, 2, static_cast<uint32_t>(pageNumber & 0xFFFF));

    // For a bilevel page at base 0 with a header, n is 15: directory at 8, link at 190,
    // resolutions at 194 and 202, data at 210.
    uint64_t ifd = base + (withHeader ? 8 : 0);
    uint64_t link = ifd + 2 + 12ull * n;
    uint64_t xres = link + 4, yres = xres + 8, data = yres + 8;
    // TIFF directories start on an even position, so base must be even. The end of the data must
    // also stay within 32 bits.
    if (base % 2 != 0 || data + info.DataBytes > kMaxOffset) return Fail(ERROR_FILE_TOO_LARGE);
    entries[stripEntry].Value = static_cast<uint32_t>(data);
    entries[xEntry].Value = static_cast<uint32_t>(xres);
    entries[xEntry + 1].Value = static_cast<uint32_t>(yres);
    uint32_t dpi = info.Resolution ? info.Resolution : 1;

    bool ok = true;
    if (withHeader) ok = out->Append("II", 2) && out->Put16(42) && out->Put32(static_cast<uint32_t>(ifd));
    ok = ok && out->Put16(static_cast<uint16_t>(n));
    for (uint32_t i = 0; ok && i < n; ++i) {
        const IfdEntry& e = entries[i];
        // A single SHORT takes the first two bytes of the value field and two zero bytes fill it
        // up. Everything else, the pair of page numbers included, is written as four bytes.
        ok = out->Put16(e.Tag) && out->Put16(e.Type) && out->Put32(e.Count) &&
             (e.Type == kTypeShort && e.Count == 1 ? out->Put16(static_cast<uint16_t>(e.Value)) && out->Put16(0)
                                                   : out->Put32(e.Value));
    }
    // The order must match the positions worked out above: a zero link, since this is the last
    // page, then the X and Y ratios, then the data.
    ok = ok && out->Put32(0) && out->Put32(dpi) && out->Put32(1) && out->Put32(dpi) && out->Put32(1) &&
         out->Append(layer.Data, info.DataBytes);
    if (!ok) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    *linkField = static_cast<uint32_t>(link);
    return true;
}

// Text is cut or padded with spaces to exactly 128 bytes, because readers find the records by
// position.
bool PutCalsRecord(ByteBuffer* out, const char* text) {
    size_t n = strnlen(text, kCalsRecordBytes);
    return out->Append(text, n) && out->Fill(' ', kCalsRecordBytes - n);
}

bool BuildCals(const Layer& layer, int32_t rotation, ByteBuffer* out) {
    const PageInfo& info = layer.Info;
    char orient[kCalsRecordBytes], pels[kCalsRecordBytes], density[kCalsRecordBytes];
    int a = snprintf(orient, sizeof orient, "rorient: %03d, 270", static_cast<int>(RightAngle(rotation)));
    int b = snprintf(pels, sizeof pels, "rpelcnt: %06u, %06u", info.Width, info.Height);
    int c = snprintf(density, sizeof density, "rdensty: %04u", info.Resolution ? info.Resolution : 200);
    // snprintf returns the length it needed, so a result as large as the buffer means the text was
    // cut short.
    if (a < 0 || b < 0 || c < 0 || a >= static_cast<int>(sizeof orient) || b >= static_cast<int>(sizeof pels) ||
        c >= static_cast<int>(sizeof density))
        return Fail(ERROR_INVALID_DATA);
    const char* records[] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE", "figid: NONE",
                             "srcgph: NONE",   "doccls: NONE",   "rtype: 1",       orient,
                             pels,             density,          "notes: NONE"};
    bool ok = true;
    for (const char* r : records) ok = ok && PutCalsRecord(out, r);
    // The eleven records take 1408 bytes and 640 spaces complete the header. The sum uses
    // out->Size, so the buffer must be empty on entry.
    ok = ok && out->Fill(' ', kCalsHeaderBytes - out->Size) && out->Append(layer.Data, info.DataBytes);
    return ok ? true : Fail(ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace

// Memory comes zeroed, so unset fields and pointers of a new layer start as zero. A request for 0
// bytes takes 1.
void* AllocObject(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1); }

void FreeObject(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

// Asks the system about the pages holding the first and the last byte, without touching the memory
// itself. A block no longer than one page lies on two pages at most, so both are covered.
bool IsReadableMemory(const void* address, size_t bytes) {
    if (!address || bytes == 0) return false;
    const auto* p = static_cast<const unsigned char*>(address);
    const unsigned char* probes[] = {p, p + bytes - 1};
    for (const unsigned char* probe : probes) {
        MEMORY_BASIC_INFORMATION mbi;
        if (VirtualQuery(probe, &mbi, sizeof mbi) != sizeof mbi) return false;
        if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD))) return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(mbi.Protect & readable)) return false;
    }
    return true;
}

// Builds the full path from a directory and a name. An unreadable specification or an empty name
// is refused before any field is used.
bool PathOfNamedFile(const FileSpecification* fileSpec, char (&out)[MAX_PATH]) {
    if (!fileSpec || !IsReadableMemory(fileSpec, sizeof *fileSpec) || strnlen(fileSpec->Name, sizeof fileSpec->Name) == 0)
        return Fail(ERROR_INVALID_NAME);
    if (!JoinPath(out, sizeof out, fileSpec->Directory, sizeof fileSpec->Directory, fileSpec->Name, sizeof fileSpec->Name))
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    return true;
}

bool ByteBuffer::Append(const void* data, size_t n) {
    if (n == 0) return true;
    // Catches a sum that wraps round the size type.
    if (Size + n < Size) return false;
    if (Size + n > Capacity) {
        // Capacity starts at 4096 and doubles, or jumps straight to the needed size if that is
        // more. If no memory is left, the old bytes stay as they were.
        size_t want = Capacity ? Capacity * 2 : 4096;
        if (want < Size + n) want = Size + n;
        auto* grown = static_cast<unsigned char*>(AllocObject(want));
        if (!grown) return false;
        if (Size) memcpy(grown, Bytes, Size);
        FreeObject(Bytes);
        Bytes = grown;
        Capacity = want;
    }
    memcpy(Bytes + Size, data, n);
    Size += n;
    return true;
}

// Works through Append in pieces of up to 256 bytes; a failure halfway leaves the earlier pieces
// in the buffer.
bool ByteBuffer::Fill(unsigned char byte, size_t n) {
    unsigned char chunk[256];
    memset(chunk, byte, sizeof chunk);
    while (n > 0) {
        size_t k = n < sizeof chunk ? n : sizeof chunk;
        if (!Append(chunk, k)) return false;
        n -= k;
    }
    return true;
}

void ByteBuffer::Poke32(size_t at, uint32_t v) {
    if (at + 4 <= Size) memcpy(Bytes + at, &v, 4);
}

// Reads only the description of the page; the pixels wait for LoadLayerData. The caller owns the
// result and releases it with DestroyLayer. Null means failure, with the last error set.
Layer* OpenLayer(const char* path, const char* title) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok()) return nullptr;
    uint64_t size = 0;
    if (!FileSizeOf(file.Get(), &size)) return nullptr;
    auto* layer = static_cast<Layer*>(AllocObject(sizeof(Layer)));
    if (!layer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    layer->Magic = kLayerMagic;
    // Counted as soon as the block exists, because DestroyLayer counts down on the failure path
    // too.
    HST_NoteImagingObject(1);
    CopyText(layer->Title, title);
    CopyText(layer->SourcePath, path);
    unsigned char mark[2] = {0, 0};
    // Both II and MM count as TIFF marks, so a big-endian file is refused by the TIFF reader and
    // is not tried as CALS.
    bool tiff = size >= 2 && ReadAt(file.Get(), 0, mark, 2) && (mark[0] == 'I' || mark[0] == 'M') && mark[0] == mark[1];
    bool ok = tiff ? ReadTiffPage(file.Get(), size, layer) : ReadCalsPage(file.Get(), size, layer);
    if (!ok) {
        // Releasing the layer could change the last error, so it is saved first and set again
        // afterwards.
        DWORD error = GetLastError();
        DestroyLayer(layer);
        SetLastError(error ? error : ERROR_BAD_FORMAT);
        return nullptr;
    }
    // These pointers lead into the layer's own block, so a layer must not be moved or copied byte
    // by byte.
    layer->RasterKind = &layer->Kind;
    layer->Info.Invert = 0;
    layer->Property = {kPropertyMagic, kInfoProperty, &layer->Info};
    layer->View.Magic = kViewMagic;
    layer->View.Id = kViewProperty;
    layer->View.Zoom = 100;
    // The view starts with the turn and mirroring stored in the file, at 100 percent zoom.
    layer->View.Rotation = layer->Info.Rotation;
    layer->View.Mirror = layer->Info.Mirror;
    return layer;
}

// Joins the strips into one block on first use; later calls return at once. The file is opened
// again by its path, so it must still be there. If a step fails, the layer stays unloaded and the
// call can be repeated.
bool LoadLayerData(Layer* layer) {
    if (layer->Loaded) return true;
    FileHandle file(CreateFileA(layer->SourcePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok()) return false;
    uint32_t total = layer->Info.DataBytes;
    auto* data = static_cast<unsigned char*>(AllocObject(total));
    if (!data) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    uint32_t at = 0;
    for (uint32_t i = 0; i < layer->Info.StripCount && at < total; ++i) {
        // The last strip is cut to what is still missing, since a gray page may have more data in
        // its strips than DataBytes counts.
        uint32_t n = layer->Strips[i].Bytes < total - at ? layer->Strips[i].Bytes : total - at;
        if (!ReadAt(file.Get(), layer->Strips[i].Offset, data + at, n)) {
            FreeObject(data);
            return false;
        }
        at += n;
    }
    if (at != total) {
        FreeObject(data);
        return Fail(ERROR_INVALID_DATA);
    }
    // Kept most significant bit first, the way every file this host writes has it.
    if (layer->FillOrder == 2)
        for (uint32_t i = 0; i < total; ++i) data[i] = ReverseBits(data[i]);
    layer->Data = data;
    layer->Loaded = 1;
    return true;
}

// Also handles a layer that was only partly built, because FreeObject ignores null. The mark is
// changed before the block is released, and the layer must not be used afterwards.
void DestroyLayer(Layer* layer) {
    FreeObject(layer->Strips);
    FreeObject(layer->Data);
    layer->Magic = kDeadMagic;
    FreeObject(layer);
    HST_NoteImagingObject(-1);
}

// The TIFF orientation for a view: 90 gives 8, or 5 when mirrored. Angles that are not quarter
// turns count as 0.
uint16_t OrientationOf(int32_t rotation, int32_t mirror) {
    switch (RightAngle(rotation)) {
        case 90: return mirror ? 5 : 8;
        case 180: return mirror ? 4 : 3;
        case 270: return mirror ? 7 : 6;
        default: return mirror ? 2 : 1;
    }
}

// Wraps loaded data for a file with one page, without recoding it. The layer's kind must therefore
// already match the output format, and LoadLayerData must have succeeded.
bool BuildSingleFile(const Layer& layer, HostOutput output, int32_t rotation, int32_t mirror, ByteBuffer* out) {
    if (!layer.Loaded) return Fail(ERROR_INVALID_DATA);
    uint32_t link = 0;
    switch (output) {
        case HostOutput::TiffG4:
            if (layer.Kind != kKindBilevel) return Fail(ERROR_NOT_SUPPORTED);
            // Base 0 with a header makes a complete file, and -1 leaves out the page number entry.
            return BuildTiffPage(layer, rotation, mirror, 0, true, -1, out, &link);
        case HostOutput::TiffGray:
            if (layer.Kind != kKindGray) return Fail(ERROR_NOT_SUPPORTED);
            return BuildTiffPage(layer, rotation, mirror, 0, true, -1, out, &link);
        case HostOutput::Cals:
            // CALS data is Group 4 with white as zero; anything else would change the pixels.
            if (layer.Kind != kKindBilevel || layer.Info.Photometric != 0) return Fail(ERROR_NOT_SUPPORTED);
            return BuildCals(layer, rotation, out);
    }
    return Fail(ERROR_NOT_SUPPORTED);
}

// Writes the bytes to a temporary file beside the target and then renames it, so the existing file
// stays whole until the new one is complete.
bool ReplaceFile(const char* path, const ByteBuffer& bytes) {
    char temp[MAX_PATH];
    int n = snprintf(temp, sizeof temp, "%s.hs~", path);
    if (n < 0 || n >= static_cast<int>(sizeof temp)) return Fail(ERROR_FILENAME_EXCED_RANGE);
    {
        // The file is opened without sharing, so this block must end with the handle closed before
        // the move can work.
        FileHandle file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Ok()) return false;
        if (!WriteAll(file.Get(), bytes.Bytes, bytes.Size) || !file.Close()) {
            DWORD error = GetLastError();
            DeleteFileA(temp);
            return Fail(error);
        }
    }
    if (!MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING)) {
        DWORD error = GetLastError();
        DeleteFileA(temp);
        return Fail(error);
    }
    return true;
}

// Collects the description of each page by following the links from the header. Old contents of
// the chain are released first, and after a failure it holds no pages.
bool ReadTiffChain(HANDLE file, TiffChain* chain) {
    FreeObject(chain->Pages);
    chain->Pages = nullptr;
    chain->Count = 0;
    // With no pages, the field to patch is the first-directory position in the file header, at
    // offset 4.
    chain->LastLinkField = 4;
    uint64_t size = 0;
    if (!FileSizeOf(file, &size)) return false;
    // An empty file is a valid empty chain, and AppendTiffPage will write the header into it.
    if (size == 0) return true;
    uint32_t next = 0;
    if (!ReadTiffHeader(file, size, &next)) return false;
    std::vector<PageInfo> pages;
    std::set<uint32_t> seen;
    while (next != 0) {
        // A directory position seen before means the links run in a circle, which would otherwise
        // keep the loop going until the page limit.
        if (pages.size() == kMaxPages || !seen.insert(next).second) return Fail(ERROR_INVALID_DATA);
        Directory d;
        if (!ParseDirectory(file, size, next, static_cast<uint32_t>(pages.size()), &d)) return false;
        pages.push_back(d.Info);
        next = d.Next;
    }
    if (!pages.empty()) {
        chain->Pages = static_cast<PageInfo*>(AllocObject(sizeof(PageInfo) * pages.size()));
        if (!chain->Pages) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        memcpy(chain->Pages, pages.data(), sizeof(PageInfo) * pages.size());
        chain->Count = static_cast<uint32_t>(pages.size());
        chain->LastLinkField = pages.back().NextIfdField;
    }
    return true;
}

// Adds one page at the end of the file and then points the old last link at it. The chain must
// describe the file as it is now. It is not updated here, so the caller has to store newLinkField
// and raise the count before the next page.
bool AppendTiffPage(HANDLE file, const Layer& layer, const TiffChain& chain, int32_t rotation, int32_t mirror,
                    uint32_t* newLinkField) {
    if (!layer.Loaded) return Fail(ERROR_INVALID_DATA);
    uint64_t size = 0;
    if (!FileSizeOf(file, &size)) return false;
    bool withHeader = size == 0;
    // The directory must start on a word boundary.
    uint64_t base = (size + 1) & ~1ull;
    ByteBuffer bytes;
    if (base != size && !bytes.Fill(0, 1)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    ByteBuffer page;
    uint32_t link = 0;
    if (!BuildTiffPage(layer, rotation, mirror, base, withHeader, static_cast<int32_t>(chain.Count), &page, &link))
        return false;
    if (!bytes.Append(page.Bytes, page.Size)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    // The new directory comes first in the page, or right after the 8-byte header in a new file.
    uint32_t ifd = static_cast<uint32_t>(base + (withHeader ? 8 : 0));
    unsigned char linkBytes[4] = {static_cast<unsigned char>(ifd), static_cast<unsigned char>(ifd >> 8),
                                  static_cast<unsigned char>(ifd >> 16), static_cast<unsigned char>(ifd >> 24)};
    // The page goes out before the link, so the old chain does not point at a page that is not yet
    // written. In a new file the header already holds the position.
    bool ok = SeekTo(file, size) && WriteAll(file, bytes.Bytes, bytes.Size) &&
              (withHeader || (SeekTo(file, chain.LastLinkField) && WriteAll(file, linkBytes, 4)));
    if (!ok) {
        DWORD error = GetLastError();
        // Cuts the file back to its old length. The error was saved before, since these calls may
        // change it.
        if (SeekTo(file, size)) SetEndOfFile(file);
        return Fail(error ? error : ERROR_WRITE_FAULT);
    }
    // Leaves the file pointer at the new end, as patching the link had moved it back into the
    // file.
    SeekTo(file, base + page.Size);
    *newLinkField = link;
    return true;
}

}  // namespace hostsuite
