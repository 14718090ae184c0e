#include "page_render.h"

#include <cstdio>
#include <cstring>

#include "blank_page.h"

namespace {

// 5 x 7 glyphs, one row per byte, the leftmost pixel in bit 4.
struct Glyph {
    char ch;
    uint8_t rows[7];
};
// Digits and the letters of "PAGE" only; a label with other characters needs new glyphs here, or
// they come out as gaps.
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
};

const Glyph* FindGlyph(char ch) {
    for (const Glyph& g : kGlyphs)
        if (g.ch == ch) return &g;
    return nullptr;  // blank
}

// Draws into an image it does not own; Pixels must already have its full size. Right and bottom
// edges are exclusive.
class Canvas {
public:
    explicit Canvas(GrayImage& image) : image_(image) {}
    // Clipped to the page.
    void Fill(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t value) {
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > image_.Width) x1 = image_.Width;
        if (y1 > image_.Height) y1 = image_.Height;
        for (int64_t y = y0; y < y1; ++y) {
            // A rectangle wholly off the page leaves x1 below x0 after clipping, and the negative
            // width would become a huge size for memset.
            if (x1 > x0) memset(&image_.Pixels[static_cast<size_t>(y) * image_.Width + x0], value, x1 - x0);
        }
    }
    void Text(const char* text, int64_t x, int64_t y, int64_t scale) {
        // Five columns of glyph and one of space; a character without a glyph still moves x on.
        for (const char* p = text; *p; ++p, x += 6 * scale) {
            const Glyph* g = FindGlyph(*p);
            if (!g) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col))
                        Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, 0);
        }
    }

private:
    GrayImage& image_;
};

}  // namespace

void RenderTestPage(uint32_t width, uint32_t height, uint32_t dpi, int32_t pageNumber, GrayImage* out) {
    GrayImage page;
    page.Width = width;
    page.Height = height;
    page.Pixels.assign(static_cast<size_t>(width) * height, 255);
    Canvas c(page);
    // Frame thickness in pixels, at least 2: 6 at 300 dpi, 2 at 75.
    int64_t w = width, h = height, unit = dpi / 50 > 2 ? dpi / 50 : 2;

    // Frame on the page edge, so a crop shows.
    c.Fill(0, 0, w, unit, 0);
    c.Fill(0, h - unit, w, h, 0);
    c.Fill(0, 0, unit, h, 0);
    c.Fill(w - unit, 0, w, h, 0);

    // Sixteen gray steps, black to white.
    int64_t wedgeTop = h / 10, wedgeBottom = wedgeTop + h / 12, left = w / 10, span = w * 8 / 10;
    for (int k = 0; k < 16; ++k)
        c.Fill(left + span * k / 16, wedgeTop, left + span * (k + 1) / 16, wedgeBottom, static_cast<uint8_t>(k * 17));

    // The page number, large enough to read at 75 dpi.
    char label[32];
    int n = snprintf(label, sizeof label, "PAGE %ld", static_cast<long>(pageNumber));
    if (n > 0 && n < static_cast<int>(sizeof label)) {
        // At 300 dpi the scale is 20, so "PAGE 7" is 6 * 6 * 20 = 720 pixels wide and its glyphs
        // are 140 high.
        int64_t scale = dpi / 15 > 1 ? dpi / 15 : 1, textWidth = static_cast<int64_t>(n) * 6 * scale;
        c.Text(label, (w - textWidth) / 2, h * 3 / 10, scale);
    }

    // Line pairs of 1 to 4 pixels: resolution and dither show here.
    int64_t barsTop = h * 6 / 10, barsBottom = barsTop + h / 12, x = left;
    for (int64_t lineWidth = 1; lineWidth <= 4; ++lineWidth) {
        for (int line = 0; line < 8; ++line, x += 2 * lineWidth) c.Fill(x, barsTop, x + lineWidth, barsBottom, 0);
        // A group of eight pairs is 16 line widths long and the gap adds 8, so all four groups
        // take 240 pixels whatever the resolution; a narrow page clips them.
        x += 8 * lineWidth;
    }
    *out = std::move(page);
}

void FitToArea(GrayImage& image, uint32_t width, uint32_t height) {
    if (image.Width == width && image.Height == height) return;
    std::vector<uint8_t> area(static_cast<size_t>(width) * height, 255);
    uint32_t copyWidth = image.Width < width ? image.Width : width;
    uint32_t copyHeight = image.Height < height ? image.Height : height;
    // Row by row, because the two row lengths differ. A 100 x 50 image fitted to 80 x 60 loses 20
    // columns on the right and gains ten white rows below.
    for (uint32_t y = 0; y < copyHeight; ++y)
        memcpy(&area[static_cast<size_t>(y) * width], &image.Pixels[static_cast<size_t>(y) * image.Width], copyWidth);
    image.Width = width;
    image.Height = height;
    image.Pixels.swap(area);
}

void AdjustLevels(GrayImage& image, int32_t brightness, int32_t contrast, bool negative) {
    if (brightness == 128 && contrast == 128 && !negative) return;
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        // Contrast stretches around mid-gray, then brightness shifts the result. With contrast 256
        // and brightness 128, 100 becomes 72, while 200 gives 272 and is clamped to 255. The
        // negative is taken after clamping.
        int32_t out = (v - 128) * contrast / 128 + 128 + (brightness - 128);
        out = out < 0 ? 0 : out > 255 ? 255 : out;
        table[v] = static_cast<uint8_t>(negative ? 255 - out : out);
    }
    for (uint8_t& px : image.Pixels) px = table[px];
}

bool IsBlankPage(const GrayImage& image) {
    return IsBlankGray(image.Pixels.data(), image.Width, image.Height, image.Width);
}

void ToBilevel(const GrayImage& image, const BilevelOptions& options, BitImage* out) {
    static const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    BitImage bits;
    bits.Width = image.Width;
    bits.Height = image.Height;
    // Rounded up to whole bytes: 10 pixels take 2. The bits start as white, so the loop sets black
    // ones only and the unused low bits stay zero.
    bits.Stride = (image.Width + 7) / 8;
    bits.Bits.assign(static_cast<size_t>(bits.Stride) * image.Height, 0);
    const uint32_t w = image.Width, h = image.Height;
    const uint8_t* px = image.Pixels.data();

    // Adaptive: column sums over the rows of the area, slid down the page.
    uint32_t r = static_cast<uint32_t>(options.Area > 1 ? options.Area / 2 : 1);
    bool adaptive = options.Adaptive && !options.Halftone;
    std::vector<uint32_t> columns(adaptive ? w : 0, 0);
    uint32_t rowsIn = 0;
    if (adaptive) {
        for (uint32_t y = 0; y <= r && y < h; ++y, ++rowsIn)
            for (uint32_t x = 0; x < w; ++x) columns[x] += px[static_cast<size_t>(y) * w + x];
    }

    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = px + static_cast<size_t>(y) * w;
        uint8_t* outRow = &bits.Bits[static_cast<size_t>(y) * bits.Stride];
        uint64_t sum = 0;
        uint32_t colsIn = 0;
        if (adaptive)
            for (uint32_t x = 0; x <= r && x < w; ++x, ++colsIn) sum += columns[x];
        for (uint32_t x = 0; x < w; ++x) {
            bool black;
            if (options.Halftone) {
                // Cutoffs run from 8 to 248, so 0 is black and 255 white in every cell; a flat 128
                // turns 8 of 16 cells black.
                black = row[x] < kBayer[y & 3][x & 3] * 16 + 8;
            } else if (adaptive) {
                uint64_t cells = static_cast<uint64_t>(colsIn) * rowsIn;
                // Compares with 85% of the mean without dividing: at a mean of 200, 170 is black
                // and 171 white.
                black = static_cast<uint64_t>(row[x]) * 100 * cells <= sum * 85;
                // Moves the window on for x + 1, after the test for x. At the page edges it
                // shrinks, and colsIn follows so that the mean covers real pixels only. With r =
                // 2, x = 2 adds column 5 and drops column 0, leaving 1 to 5.
                if (x + r + 1 < w) sum += columns[x + r + 1], ++colsIn;
                if (x >= r) sum -= columns[x - r], --colsIn;
            } else {
                black = row[x] < options.Threshold;
            }
            if (black) outRow[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        if (adaptive) {
            // The same slide downwards, once the row is done: column sums gain row y + r + 1 and
            // lose row y - r, so the cost per pixel does not grow with the area.
            if (y + r + 1 < h) {
                const uint8_t* add = px + static_cast<size_t>(y + r + 1) * w;
                for (uint32_t x = 0; x < w; ++x) columns[x] += add[x];
                ++rowsIn;
            }
            if (y >= r) {
                const uint8_t* drop = px + static_cast<size_t>(y - r) * w;
                for (uint32_t x = 0; x < w; ++x) columns[x] -= drop[x];
                --rowsIn;
            }
        }
    }
    *out = std::move(bits);
}
