// The driver's page parts reached directly: the folder page reader, black and
// white, page sizes and status scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver_settings.h"
#include "page_render.h"
#include "pnm_reader.h"

namespace {

// Literal bytes, NULs included.
template <size_t N>
std::string B(const char (&text)[N]) {
    // N counts the terminating NUL of the literal, which is left out. Giving the length keeps zero
    // bytes among the pixels, where a plain conversion would stop at the first one.
    return std::string(text, N - 1);
}

PnmResult Parse(const std::string& bytes, GrayImage* image) {
    return ParsePnm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
}

// Whatever the format, the result is one byte per pixel with 255 as white. Samples are scaled with
// rounding: 50 of 100 is 127.5 and becomes 128, 7 of 15 becomes 119. In P1 and P4 a set bit is
// black, and P4 rows start on a new byte, so ten pixels take two bytes: A5 C0 is one row, 01 40
// the next.
TEST(PageParts, FolderPagesReadAsGrayPixels) {
    struct Case {
        std::string bytes;
        uint32_t width, height;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {B("P5\n2 2\n255\n\x00\x40\x80\xff"), 2, 2, {0x00, 0x40, 0x80, 0xff}},
        {B("P5 3 1 15 \x00\x07\x0f"), 3, 1, {0, 119, 255}},  // scaled to 255
        {B("P5 2 1 7\n\x09\x07"), 2, 1, {255, 255}},         // a sample above maxval counts as maxval
        {B("P2\n# comment\n3 1\n# another\n100\n0 50 100\n"), 3, 1, {0, 128, 255}},
        {B("P4\n# ten wide\n10 2\n\xA5\xC0\x01\x40"), 10, 2, {0,   255, 0,   255, 255, 0,   255, 0, 0,   0,
                                                              255, 255, 255, 255, 255, 255, 255, 0, 255, 0}},
        {B("P1\n4 2\n0110\n1 0 0 1"), 4, 2, {255, 0, 0, 255, 0, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        // Only the two letters of the format go into the trace, since binary pixels may follow.
        SCOPED_TRACE(c.bytes.substr(0, 2));
        GrayImage image;
        ASSERT_EQ(Parse(c.bytes, &image), PnmResult::Ok);
        EXPECT_EQ(image.Width, c.width);
        EXPECT_EQ(image.Height, c.height);
        EXPECT_EQ(image.Pixels, c.pixels);
    }
}

// The result tells why a page is refused. P4 with 9 x 2 pixels needs two bytes a row, four in all,
// and has three. A text sample above maxval is malformed, although a binary one is cut to maxval.
// The 20000 x 20000 page has no pixels at all, so TooLarge shows that the size is judged before
// the data is missed.
TEST(PageParts, BrokenPagesAreRefused) {
    struct Case {
        std::string bytes;
        PnmResult result;
    } cases[] = {
        {B("P6 1 1 255\n\x01\x02\x03"), PnmResult::NotPnm},
        {B("GIF89a"), PnmResult::NotPnm},
        {B("P"), PnmResult::NotPnm},
        {B("P5 0 2 255\n"), PnmResult::Malformed},
        {B("P5 2 2 0\n\x00\x00\x00\x00"), PnmResult::Malformed},
        {B("P5 2"), PnmResult::Malformed},
        {B("P5 2 1 255x\x00\x00"), PnmResult::Malformed},  // no blank ends the header
        {B("P5 2 2 65535\n"), PnmResult::Unsupported},
        {B("P5 2 2 255\n\x00\x00\x00"), PnmResult::Truncated},
        {B("P4 9 2\n\x00\x00\x00"), PnmResult::Truncated},
        {B("P1 2 2 0 1 1"), PnmResult::Truncated},
        {B("P1 2 1 0 x"), PnmResult::Malformed},
        {B("P2 2 1 10 3 11"), PnmResult::Malformed},
        {B("P5 20000 20000 255\n"), PnmResult::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        GrayImage image;
        EXPECT_EQ(Parse(c.bytes, &image), c.result);
    }
}

// One row, its bits as text ("1" black).
std::string Bits(const std::vector<uint8_t>& row, const BilevelOptions& options, uint32_t height = 1) {
    GrayImage image;
    image.Width = static_cast<uint32_t>(row.size());
    image.Height = height;
    // The row is repeated downwards because the adaptive area and the dither pattern reach over
    // several rows.
    for (uint32_t y = 0; y < height; ++y) image.Pixels.insert(image.Pixels.end(), row.begin(), row.end());
    BitImage bits;
    ToBilevel(image, options, &bits);
    // Rows are padded to whole bytes: seven pixels take one byte, ten take two.
    EXPECT_EQ(bits.Stride, (image.Width + 7) / 8);
    std::string out;
    for (uint32_t y = 0; y < height; ++y) {
        if (y) out += '/';
        // The leftmost pixel is the highest bit: x = 9 is bit 6 of the row's second byte.
        for (uint32_t x = 0; x < image.Width; ++x)
            out += (bits.Bits[y * bits.Stride + x / 8] >> (7 - x % 8)) & 1 ? '1' : '0';
    }
    return out;
}

TEST(PageParts, BlackAndWhiteByThresholdAreaOrDither) {
    // A pixel is black when it lies below the threshold, so 127 is black and 128 white. With
    // threshold 0 nothing lies below, and even 0 comes out white.
    const std::vector<uint8_t> row = {0, 127, 128, 255, 10, 200, 90, 30, 250, 129};
    EXPECT_EQ(Bits(row, {128, false, 15, false}), "1100101100");
    EXPECT_EQ(Bits(row, {0, false, 15, false}), "0000000000");
    // Against its surroundings: a dark stroke on light paper, and solid black, stay black; even gray turns white.
    EXPECT_EQ(Bits({220, 220, 220, 40, 220, 220, 220}, {128, true, 3, false}, 3), "0001000/0001000/0001000");
    EXPECT_EQ(Bits({0, 0, 0, 0}, {128, true, 3, false}, 2), "1111/1111");
    EXPECT_EQ(Bits({90, 90, 90, 90}, {128, true, 3, false}, 2), "0000/0000");
    // Mid-gray dithers to half black in every 4 x 4 cell.
    std::string dithered = Bits(std::vector<uint8_t>(8, 128), {128, false, 15, true}, 4);
    // The 8 x 4 pixels make two cells with eight black pixels each.
    EXPECT_EQ(std::count(dithered.begin(), dithered.end(), '1'), 16);
    EXPECT_EQ(Bits(std::vector<uint8_t>(4, 255), {128, false, 15, true}, 4), "0000/0000/0000/0000");
}

// Millimetres are converted at 25.4 to the inch and rounded: A4's 210 mm at 300 dpi is 2480.3, so
// 2480.
TEST(PageParts, PageSizesInPixels) {
    struct Case {
        int32_t size, dpi;
        uint32_t width, height;
    } cases[] = {{kSizeA4, 300, 2480, 3508},
                 {kSizeLetter, 300, 2550, 3300},
                 {kSizeLegal, 200, 1700, 2800},
                 {kSizeA5, 75, 437, 620}};
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(PageSizePixels(c.size, c.dpi, &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // These may stay unset, because Auto has no size and the call must only return false.
    uint32_t w, h;
    EXPECT_FALSE(PageSizePixels(kSizeAuto, 300, &w, &h));
}

// The first usable entry for the request wins, so "1:2,1:3" gives 2. Entries that cannot be read,
// such as "x" or "3:", are passed over. Request numbers are compared whole: "10:8" says nothing
// about request 1.
TEST(PageParts, ScriptsNameAStatusPerRequest) {
    struct Case {
        const char* script;
        int32_t request;
        bool found;
        int32_t status;
    } cases[] = {
        {"2:7", 2, true, 7},    {"2:7", 1, false, 0}, {" 1:3 , 4:-1", 4, true, -1}, {"x,3:5", 3, true, 5},
        {"3:,3:6", 3, true, 6}, {"", 1, false, 0},    {"1:2,1:3", 1, true, 2},      {"10:8", 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        int32_t status = 0;
        EXPECT_EQ(ScriptedStatus(c.script, c.request, &status), c.found);
        // Without a match only the return value counts, and the status is not looked at.
        if (c.found) {
            EXPECT_EQ(status, c.status);
        }
    }
}

}  // namespace
