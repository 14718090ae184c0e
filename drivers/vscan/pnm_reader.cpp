/*
 * Reads bitmap and graymap files, ASCII or binary, into 8-bit gray with 0 as black. ReadPnmFile
 * loads the whole file and ParsePnm decodes it, with a Cursor walking the header and the ASCII
 * samples; binary rasters are read directly from where the header ends. Sizes are checked before
 * the pixels are allocated, and binary data is measured before it is read. The caller's image is
 * replaced only on success. Bytes after the first raster are ignored.
 */
#include "pnm_reader.h"

#include <windows.h>

#include "support/file_handle.h"

namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Walks the header and ASCII rasters: blanks and '#' comments between tokens.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void SkipBlanks() {
        while (pos_ < size_) {
            if (IsSpace(data_[pos_])) {
                ++pos_;
            } else if (data_[pos_] == '#') {
                while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }
    // A decimal number after blanks; false when there is none or it exceeds limit.
    bool Number(uint32_t limit, uint32_t* out) {
        SkipBlanks();
        size_t start = pos_;
        uint64_t v = 0;
        while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
            v = v * 10 + (data_[pos_] - '0');
            // Checked after each digit, so a long run of digits cannot overflow v. The digit that
            // breaks the limit stays unread: with limit 15, "20" stops at the 0, and a caller
            // asking AtEnd sees that data is left.
            if (v > limit) return false;
            ++pos_;
        }
        if (pos_ == start) return false;
        *out = static_cast<uint32_t>(v);
        return true;
    }
    // A single digit 0 or 1 (P1 allows them without blanks in between).
    bool Bit(uint8_t* out) {
        SkipBlanks();
        if (pos_ >= size_ || (data_[pos_] != '0' && data_[pos_] != '1')) return false;
        *out = data_[pos_++] - '0';
        return true;
    }
    // The single blank that ends a binary header.
    bool EndOfHeader() {
        // Exactly one blank is taken and no comment skipped, since the first raster byte may
        // itself have the value of a blank or of '#'.
        if (pos_ >= size_ || !IsSpace(data_[pos_])) return false;
        ++pos_;
        return true;
    }
    size_t Left() const { return size_ - pos_; }
    const uint8_t* Here() const { return data_ + pos_; }
    bool AtEnd() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

PnmResult ParsePnm(const uint8_t* data, size_t size, GrayImage* out) {
    if (!data || !out || size < 2 || data[0] != 'P') return PnmResult::NotPnm;
    char kind = static_cast<char>(data[1]);
    // The digit picks the form: 1 and 4 are bitmaps, 2 and 5 graymaps, the first of each pair in
    // ASCII. Color files, P3 and P6, end here as NotPnm.
    if (kind != '1' && kind != '2' && kind != '4' && kind != '5') return PnmResult::NotPnm;
    Cursor c(data + 2, size - 2);
    bool bitmap = kind == '1' || kind == '4';
    uint32_t width = 0, height = 0, maxval = 1;
    if (!c.Number(0xFFFFFF, &width) || !c.Number(0xFFFFFF, &height)) return PnmResult::Malformed;
    if (width == 0 || height == 0) return PnmResult::Malformed;
    if (!bitmap) {
        if (!c.Number(65535, &maxval) || maxval == 0) return PnmResult::Malformed;
        if (maxval > 255) return PnmResult::Unsupported;  // 16-bit samples
    }
    // Multiplied in 64 bits, as two sides of up to 0xFFFFFF do not fit 32, and tested before the
    // resize below so that a short header cannot ask for huge memory.
    if (static_cast<uint64_t>(width) * height > kMaxPagePixels) return PnmResult::TooLarge;

    GrayImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<size_t>(width) * height);
    uint8_t* px = image.Pixels.data();
    size_t count = image.Pixels.size();

    switch (kind) {
        case '1':
            for (size_t i = 0; i < count; ++i) {
                uint8_t bit;
                if (!c.Bit(&bit)) return c.AtEnd() ? PnmResult::Truncated : PnmResult::Malformed;
                px[i] = bit ? 0 : 255;  // 1 is black
            }
            break;
        case '2':
            for (size_t i = 0; i < count; ++i) {
                uint32_t v;
                // Data that ends where a sample should start is Truncated; a stray character or a
                // sample above maxval is Malformed.
                if (!c.Number(maxval, &v)) {
                    c.SkipBlanks();
                    return c.AtEnd() ? PnmResult::Truncated : PnmResult::Malformed;
                }
                // Scales to 0..255, rounding to the nearest: with maxval 100, 50 gives (12750 +
                // 50) / 100 = 128.
                px[i] = static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
            }
            break;
        case '4': {
            if (!c.EndOfHeader()) return PnmResult::Malformed;
            size_t stride = (width + 7) / 8;
            // Rows are padded to whole bytes. A width of 10 takes 2 bytes a row, so 5 bytes hold
            // two full rows and a height of 3 is Truncated. Width is not zero here, so neither is
            // stride.
            if (c.Left() / stride < height) return PnmResult::Truncated;
            const uint8_t* row = c.Here();
            for (uint32_t y = 0; y < height; ++y, row += stride) {
                for (uint32_t x = 0; x < width; ++x) {
                    bool black = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    *px++ = black ? 0 : 255;
                }
            }
            break;
        }
        case '5': {
            if (!c.EndOfHeader()) return PnmResult::Malformed;
            if (c.Left() < count) return PnmResult::Truncated;
            const uint8_t* src = c.Here();
            for (size_t i = 0; i < count; ++i) {
                // A binary sample above maxval is clamped to white, unlike in the ASCII form,
                // where it fails the page.
                uint32_t v = src[i] > maxval ? maxval : src[i];
                px[i] = maxval == 255 ? static_cast<uint8_t>(v) : static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
            }
            break;
        }
    }
    *out = std::move(image);
    return PnmResult::Ok;
}

PnmResult ReadPnmFile(const char* path, GrayImage* out) {
    // Shared for reading only: a file that another program still has open for writing cannot be
    // opened and comes back as Unreadable.
    FileHandle file(
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Ok()) return PnmResult::Unreadable;

    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return PnmResult::Unreadable;
    // Header, plus a generous allowance for ASCII rasters.
    if (static_cast<uint64_t>(size.QuadPart) > kMaxPagePixels * 4 + 4096) return PnmResult::TooLarge;
    // An empty file gives an empty buffer, which ParsePnm turns down as NotPnm.
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        // Pieces of at most 16 MB, so the count fits a DWORD whatever the file size.
        DWORD want = static_cast<DWORD>(bytes.size() - done > (1u << 24) ? (1u << 24) : bytes.size() - done), got = 0;
        // No bytes before the expected size means the file has become shorter; without this test
        // the loop would never end.
        if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr) || got == 0) return PnmResult::Unreadable;
        done += got;
    }
    return ParsePnm(bytes.data(), bytes.size(), out);
}
