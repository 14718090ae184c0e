// The imaging objects that Mivora05, 10, 14 and 17 hand to each other and to the
// module: raster layers, their property and view records, page headers of
// multipage files. They live on the process heap (one heap for all four DLLs), not
// in RMM blocks: the module releases them through OBJ_DestroyObject and
// HEL_FreeHeader, never through RMM_Free. HST_LiveImagingObjects counts them.
//
// Choices of this stand-in:
// - A layer is one page: a TIFF file's first directory, or a CALS Type I file.
//   Bilevel pages are one strip of CCITT Group 4 data (FillOrder 2 data is stored
//   bit-reversed, which is no re-encoding); grayscale pages are 8-bit uncompressed
//   samples, their strips joined into one.
// - Saving and appending re-wrap the data unchanged. Rotation and Mirror become the
//   TIFF Orientation (CALS: rorient keeps the rotation, a mirror is not recorded).
//   Invert is kept in the records but not applied: the file's pixels stay the
//   scanned ones.
// - Multipage files are little-endian TIFF files whose directories are linked by
//   their next-IFD fields; PageInfo.NextIfdField (byte 128) is that field's position.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "host_formats.h"
#include "host_suite.h"

namespace hostsuite {

constexpr uint32_t kLayerMagic = 0x5259414C;     // "LAYR"
constexpr uint32_t kPropertyMagic = 0x504F5250;  // "PROP"
constexpr uint32_t kViewMagic = 0x57454956;      // "VIEW"
constexpr uint32_t kHeaderMagic = 0x52444850;    // "PHDR"
constexpr uint32_t kDeadMagic = 0x44414544;      // "DEAD": freed, caught on a second free

constexpr int kInfoProperty = 0x7a;
constexpr int kViewProperty = 0x23;

constexpr int32_t kKindBilevel = 1;
constexpr int32_t kKindGray = 2;

#pragma pack(push, 1)
// What HEL_QueryUsefulInfo gives for a layer's property 0x7a or a multipage page.
struct PageInfo {
    uint32_t Width;          // pixels per line
    uint32_t Height;         // lines
    uint32_t BitsPerSample;  // 1 or 8
    uint32_t Compression;    // TIFF code: 4 Group 4, 1 none
    uint32_t Photometric;    // TIFF code: 0 white is zero, 1 black is zero
    uint32_t Resolution;     // dots per inch
    int32_t Rotation;        // degrees: 0, 90, 180, 270
    uint32_t PageIndex;      // from 0 in its file
    uint32_t IfdOffset;      // file position of the page's directory (0: CALS)
    uint32_t DataOffset;     // file position of the first strip
    uint32_t DataBytes;      // bytes of all strips
    uint32_t StripCount;
    uint32_t Orientation;    // TIFF Orientation as read (CALS: from rorient)
    uint8_t Reserved1[32];
    int32_t Invert;          // recorded, not applied
    int32_t Mirror;
    uint8_t Reserved2[36];
    uint32_t NextIfdField;   // file position of the page's next-IFD link (0: CALS)
    uint32_t Reserved3;
};

// ISL_GetProperty(layer, 0x7a): HEL_QueryUsefulInfo takes it to the layer's PageInfo.
struct LayerProperty {
    uint32_t Magic;  // kPropertyMagic
    int32_t Id;
    PageInfo* Info;
};

// ISL_GetViewProperty(layer, 0x23): how the layer is shown.
struct ViewRecord {
    uint32_t Magic;  // kViewMagic
    int32_t Id;
    int32_t Zoom;    // percent
    int32_t OriginX;
    int32_t OriginY;
    int32_t Invert;
    uint8_t Reserved1[20];
    int32_t Rotation;
    int32_t Mirror;
    int32_t Reserved2;
};

struct StripRef {
    uint32_t Offset;
    uint32_t Bytes;
};

struct Layer {
    uint32_t Magic;  // kLayerMagic
    char Title[64];
    char SourcePath[MAX_PATH];
    uint8_t Reserved[364];
    const int32_t* RasterKind;  // byte 692: points at Kind
    int32_t Kind;               // kKindBilevel or kKindGray
    int32_t FillOrder;          // 2: the source's bits are reversed; data is stored MSB first
    PageInfo Info;
    LayerProperty Property;
    ViewRecord View;
    StripRef* Strips;           // process heap; StripCount entries of Info
    unsigned char* Data;        // process heap; Info.DataBytes, once loaded
    int32_t Loaded;
    int32_t Prepared;           // ISL_PrepareObjectForSave succeeded
    char TargetPath[MAX_PATH];
    int32_t TargetCode;
    int32_t TargetRotation;
};

// One page of a multipage file; the head is what HEL_AllocateHeader gave.
struct PageHeader {
    uint32_t Magic;  // kHeaderMagic
    int32_t IsHead;
    PageHeader* Next;
    PageInfo Info;
};
#pragma pack(pop)

static_assert(sizeof(PageInfo) == 136, "PageInfo layout");
static_assert(offsetof(PageInfo, Rotation) == 24, "PageInfo layout");
static_assert(offsetof(PageInfo, Invert) == 84, "PageInfo layout");
static_assert(offsetof(PageInfo, Mirror) == 88, "PageInfo layout");
static_assert(offsetof(PageInfo, NextIfdField) == 128, "PageInfo layout");
static_assert(sizeof(ViewRecord) == 56, "ViewRecord layout");
static_assert(offsetof(ViewRecord, Invert) == 20, "ViewRecord layout");
static_assert(offsetof(ViewRecord, Rotation) == 44, "ViewRecord layout");
static_assert(offsetof(ViewRecord, Mirror) == 48, "ViewRecord layout");
static_assert(offsetof(Layer, RasterKind) == 692, "Layer layout");
static_assert(offsetof(Layer, Kind) == 696, "Layer layout");
static_assert(offsetof(PageHeader, Info) == 12, "PageHeader layout");

// Process-heap blocks, zero-filled; null on failure.
void* AllocObject(size_t bytes);
void FreeObject(void* block);

// True when `bytes` at address are committed readable memory.
bool IsReadableMemory(const void* address, size_t bytes);
// The object at address when it is readable and starts with magic, else null.
template <typename T>
T* CheckedObject(void* address, uint32_t magic) {
    if (!address || !IsReadableMemory(address, sizeof(T))) return nullptr;
    T* object = static_cast<T*>(address);
    return object->Magic == magic ? object : nullptr;
}

// Directory + "\" + Name of a FileSpecification; false when absent or too long.
bool PathOfNamedFile(const FileSpecification* fileSpec, char (&out)[MAX_PATH]);

// Reads the page description of the file at path into a new layer (data not loaded).
// Null with the last error set when the file is missing, unreadable or not a page of
// a kind this host reads.
Layer* OpenLayer(const char* path, const char* title);
// Reads the strips into layer->Data; false (nothing kept) on a short or failed read.
bool LoadLayerData(Layer* layer);
void DestroyLayer(Layer* layer);

// TIFF Orientation for a rotation (0, 90, 180, 270; others 0) and a mirror switch.
uint16_t OrientationOf(int32_t rotation, int32_t mirror);

// The whole file of one page in the output's format. False (ERROR_INVALID_DATA or
// ERROR_NOT_SUPPORTED) when the layer's kind does not fit the output.
struct ByteBuffer;
bool BuildSingleFile(const Layer& layer, HostOutput output, int32_t rotation, int32_t mirror,
                     ByteBuffer* out);

// Growable process-heap buffer (each DLL links this code, so no STL crosses a DLL).
struct ByteBuffer {
    unsigned char* Bytes = nullptr;
    size_t Size = 0;
    size_t Capacity = 0;
    ByteBuffer() = default;
    ~ByteBuffer() { FreeObject(Bytes); }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    bool Append(const void* data, size_t n);
    bool Put16(uint16_t v) { return Append(&v, 2); }
    bool Put32(uint32_t v) { return Append(&v, 4); }
    bool Fill(unsigned char byte, size_t n);
    void Poke32(size_t at, uint32_t v);
};

// Writes the file through a temporary file beside it, replacing the old one only when
// every byte went out. False with the last error set.
bool ReplaceFile(const char* path, const ByteBuffer& bytes);

// Directories of a little-endian TIFF file, in chain order.
struct TiffChain {
    PageInfo* Pages = nullptr;  // process heap
    uint32_t Count = 0;
    uint32_t LastLinkField = 4;  // next-IFD field of the last page (4: the header's link)
    TiffChain() = default;
    ~TiffChain() { FreeObject(Pages); }
    TiffChain(const TiffChain&) = delete;
    TiffChain& operator=(const TiffChain&) = delete;
};
// Reads every directory of the file behind the handle (an empty file gives none).
// False with the last error set when it is not a little-endian TIFF, a directory is
// cut short, or the chain loops.
bool ReadTiffChain(HANDLE file, TiffChain* chain);

// Appends the layer as one more page (directory, resolution and data) at the end of
// the file and links it from the chain's last directory; an empty file gets the TIFF
// header first. The data is written before the link, and on any failure the file is
// cut back to its old length. newLinkField: the new page's next-IFD field.
bool AppendTiffPage(HANDLE file, const Layer& layer, const TiffChain& chain, int32_t rotation,
                    int32_t mirror, uint32_t* newLinkField);

}  // namespace hostsuite
