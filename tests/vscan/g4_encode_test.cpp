// The Group 4 coder: the codes of small lines bit for bit, and pages of every
// kind (the fixture pages, blank, noise, checkerboards, slopes, every run
// length) decoded by libtiff and ImageMagick to the pixels they came from
// and coded exactly as libtiff codes them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bilevel_check.h"
#include "g4_encode.h"
#include "temp_files.h"

namespace vscantest {
namespace {

// Two end-of-line codes of 12 bits each, which close every Group 4 page.
const char kEofb[] = "000000000001000000000001";

// High bit first, the order in which the coder fills its bytes: 0xB0 becomes "10110000".
std::string BitString(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t b : bytes)
        for (int i = 7; i >= 0; --i) s += (b >> i & 1) ? '1' : '0';
    return s;
}

Bilevel Blank(uint32_t width, uint32_t height, bool black) {
    Bilevel p;
    p.Width = width;
    p.Height = height;
    p.Bits.assign(static_cast<size_t>(p.Stride()) * height, 0);
    // Sets pixels one by one so that the bits past the width stay 0, as Bilevel requires: a black
    // row of 9 pixels is FF 80, not FF FF.
    if (black) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                p.Bits[y * p.Stride() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return p;
}

// Paints the half-open range from..to, clipped to the row: -2 to 3 sets pixels 0, 1 and 2. Signed
// 64-bit positions let callers pass shapes that overhang either edge; only y must be a valid row.
void Paint(Bilevel& p, uint32_t y, int64_t from, int64_t to, bool black = true) {
    for (int64_t x = from < 0 ? 0 : from; x < to && x < p.Width; ++x) {
        uint8_t& b = p.Bits[static_cast<size_t>(y) * p.Stride() + static_cast<size_t>(x / 8)];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        b = black ? (b | bit) : (b & ~bit);
    }
}

// '#' black, anything else white; all rows as wide as the first.
Bilevel FromText(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and none may be shorter.
    Bilevel p = Blank(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()), false);
    for (uint32_t y = 0; y < p.Height; ++y)
        for (uint32_t x = 0; x < p.Width; ++x)
            if (rows[y][x] == '#') Paint(p, y, x, x + 1);
    return p;
}

// A xorshift generator: the same state always gives the same sequence, so a failing page can be
// made again. The state must not be 0, since shifting and xoring 0 yields 0 for ever.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Each pixel black with probability `black` in 8.
Bilevel Noise(uint32_t width, uint32_t height, uint32_t seed, uint32_t black) {
    Bilevel p = Blank(width, height, false);
    // The multiplication wraps modulo 2^32 and spreads neighbouring seeds apart; the 1 keeps seed
    // 0 from giving state 0.
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (NextRandom(state) % 8 < black) Paint(p, y, x, x + 1);
    return p;
}

Bilevel Checkerboard(uint32_t width, uint32_t height, uint32_t cell) {
    Bilevel p = Blank(width, height, false);
    // Every `cell` rows the start shifts by one cell. With a cell of 3, rows 0 to 2 are black at
    // 0-2, 6-8 and so on, rows 3 to 5 at 3-5, 9-11 and so on. Paint cuts the last cell at the
    // edge.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = (y / cell % 2) * cell; x < width; x += 2 * cell) Paint(p, y, x, x + cell);
    return p;
}

// Stripes whose edges move 3, 2, 1, 0 pixels a line to the left, then 1, 2, 3
// to the right (every vertical mode), a wedge that widens both ways, and
// dashes under white lines (pass mode).
Bilevel Slopes(uint32_t width, uint32_t height) {
    Bilevel p = Blank(width, height, false);
    // Seven stripes take the first seven ninths, the wedge the eighth and the dashes the last. The
    // width must be at least 9, or the remainders below would divide by 0.
    const int64_t band = width / 9;
    for (uint32_t y = 0; y < height; ++y) {
        for (int d = -3; d <= 3; ++d) {
            // The remainder of a negative number is negative in C++, hence the added band and the
            // second remainder. For width 2480 the band is 275; at y = 100 and d = -3, -300 % 275
            // is -25, which becomes 250, so the stripe covers 250 to 260.
            const int64_t x = (d + 3) * band + (static_cast<int64_t>(y) * d % band + band) % band;
            Paint(p, y, x, x + 11);
        }
        // The left edge moves one pixel every two lines and the right edge one pixel a line, until
        // the wedge starts again after `band` lines.
        Paint(p, y, 7 * band + band / 2 - y % band / 2, 7 * band + band / 2 + y % band);
        // Rows 1, 5, 9 and so on carry the dashes, so the row after each has only white beneath
        // them.
        if (y % 4 == 1)
            for (int64_t x = 8 * band; x + 6 < static_cast<int64_t>(width); x += 17) Paint(p, y, x, x + 5);
    }
    return p;
}

// Every run length from 0 to past two of the longest make-up code, in both
// colours: row 2k + 1 holds runs of k and k + 1, then the rest of the line,
// under a blank row so that it is coded in horizontal mode.
Bilevel EveryRun(bool blackFirst) {
    const uint32_t longest = 2700;
    // Wide enough for the largest pair, 2700 + 2701 = 5401 pixels, with white left over, and high
    // enough for the last row used, 2 * 2700 + 1.
    Bilevel p = Blank(2 * longest + 200, 2 * longest + 2, false);
    for (uint32_t k = 0; k <= longest; ++k) {
        const uint32_t y = 2 * k + 1;
        if (blackFirst) {
            Paint(p, y, 0, k + 1);
            // For k = 2 the row is black at 0-2, white at 3-4 and black from 5 on. Since it starts
            // with black, its first code is a white run of 0.
            Paint(p, y, 2 * k + 1, p.Width);
        } else {
            // For k = 2 the row is white at 0-1, black at 2-4 and white after that.
            Paint(p, y, k, 2 * k + 1);
        }
    }
    return p;
}

class G4_ : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.Ok()); }

    // Each page coded, then decoded natively and compared with libtiff's coding;
    // the native tools see all pages at once.
    void Check(const std::vector<std::pair<std::string, Bilevel>>& pages) {
        // Sized once, so the references into it stay valid, and index i means the same page in all
        // the lists.
        std::vector<std::vector<uint8_t>> coded(pages.size());
        std::vector<const Bilevel*> sources;
        std::vector<DecodeJob> jobs;
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i].first);
            const Bilevel& page = pages[i].second;
            std::vector<uint8_t>& g4 = coded[i];
            // A page that can't be coded ends the whole check before the native tools run.
            ASSERT_TRUE(EncodeG4(page.Bits.data(), page.Width, page.Height, page.Stride(), &g4));
            std::string bits = BitString(g4);
            // The end code finishes with a 1, so everything after the last 1 is padding, and the
            // 24 bits before the cut must be the end code.
            bits.erase(bits.find_last_of('1') + 1);
            EXPECT_EQ(bits.substr(bits.size() - 24), kEofb);
            EXPECT_LT(BitString(g4).size() - bits.size(), 8u);  // only the last byte is padded

            // Numbered files stay distinct whatever the page labels contain.
            const std::string file = dir_.File("page" + std::to_string(i) + ".tif");
            ASSERT_TRUE(testsupport::WriteTextFile(file, G4Tiff(page.Width, page.Height, g4)));
            sources.push_back(&page);
            jobs.push_back({file, page.Width, page.Height});
        }
        const std::vector<Coded> libtiff = LibtiffG4(sources, dir_.Path());
        const std::vector<Decoded> decoded = DecodeNatively(jobs, dir_.Path());
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i].first);
            EXPECT_TRUE(libtiff[i].ok) << libtiff[i].why;
            // Comparing the codes catches a valid but different choice of modes, which decoding to
            // the right pixels would not reveal.
            if (libtiff[i].ok)
                EXPECT_TRUE(libtiff[i].g4 == coded[i])
                    << "libtiff codes " << libtiff[i].g4.size() << " bytes, the driver " << coded[i].size();
            EXPECT_TRUE(decoded[i].ok) << decoded[i].why;
            if (decoded[i].ok) EXPECT_EQ(FirstDifference(pages[i].second, decoded[i].bits), "");
        }
    }

    testsupport::TempDir dir_;
};

// The line above the first counts as white, so row0's edge at 4 lies 12 pixels from the reference
// edge at 16, beyond the 3 that vertical mode reaches. In "pass then horizontal" the pass code
// moves the start to 8, so the white run is coded as 2 although ten white pixels precede the
// black.
TEST_F(G4_, LinesAreCodedInTheModesTheirReferenceLineCallsFor) {
    const std::string row0 = "....####........";
    const std::string header = "001" "1011" "011" "1";  // horizontal: white 4, black 4; then V0 at the end
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::string bits;  // before EOFB
    } cases[] = {
        {"1 x 1 white", {"."}, "1"},
        {"1 x 1 black", {"#"}, "010" "1"},  // VL1 against the line's end, V0
        {"VL3", {row0, ".####..........."}, header + "0000010" "0000010" "1"},
        {"VL2", {row0, "..####.........."}, header + "000010" "000010" "1"},
        {"VL1", {row0, "...####........."}, header + "010" "010" "1"},
        {"V0", {row0, row0}, header + "1" "1" "1"},
        {"VR1", {row0, ".....####......."}, header + "011" "011" "1"},
        {"VR2", {row0, "......####......"}, header + "000011" "000011" "1"},
        {"VR3", {row0, ".......####....."}, header + "0000011" "0000011" "1"},
        {"pass", {row0, "................"}, header + "0001" "1"},
        {"pass then horizontal", {row0, "..........##...."}, header + "0001" "001" "0111" "11" "1"},
        {"pass then vertical",
         {"##....##........", ".......###......"},
         "001" "00110101" "11" "001" "1011" "11" "1" "0001" "011" "000011" "1"},
        {"horizontal from a black first pixel",
         {"##..#..........#"},
         "001" "00110101" "11" "001" "0111" "010" "010" "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bilevel page = FromText(c.rows);
        std::vector<uint8_t> g4;
        ASSERT_TRUE(EncodeG4(page.Bits.data(), page.Width, page.Height, page.Stride(), &g4));
        std::string want = c.bits + kEofb;
        // Fills the last byte with zeros. The 1 x 1 white page has 1 + 24 = 25 bits and gets 7
        // more; the outer remainder adds none when the bits already end on a byte.
        want.append((8 - want.size() % 8) % 8, '0');
        EXPECT_EQ(BitString(g4), want);
    }
}

// A run is split into make-up codes, multiples of 64, and one closing code of 0 to 63, which is
// needed even for 0: 5184 is 2560 + 2560 + 64 + 0, and 1800 is 1792 + 8. The black run ends at the
// line's end, so no further code follows the horizontal one.
TEST_F(G4_, LongRunsTakeMakeUpCodesUpToTheWidestLines) {
    struct Case {
        uint32_t white, black;
        std::string bits;  // of the single line, before EOFB
    } cases[] = {
        {64, 63, "001" "11011" "00110101" "000001100111"},
        {1728, 1728, "001" "010011011" "00110101" "0000001100101" "0000110111"},
        {1800, 200, "001" "00000001000" "10011" "000011001001" "000101"},
        {2560, 2623, "001" "000000011111" "00110101" "000000011111" "000001100111"},
        {2700, 2500, "001" "000000011111" "10010" "001000" "000000011110" "011"},
        {5184, 5, "001" "000000011111" "000000011111" "11011" "00110101" "0011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.white) + " white, " + std::to_string(c.black) + " black");
        Bilevel page = Blank(c.white + c.black, 1, false);
        Paint(page, 0, c.white, c.white + c.black);
        std::vector<uint8_t> g4;
        ASSERT_TRUE(EncodeG4(page.Bits.data(), page.Width, page.Height, page.Stride(), &g4));
        std::string want = c.bits + kEofb;
        want.append((8 - want.size() % 8) % 8, '0');
        EXPECT_EQ(BitString(g4), want);
    }
}

TEST_F(G4_, PagesOfEveryKindDecodeToTheirPixels) {
    std::vector<std::pair<std::string, Bilevel>> pages;
    // Widths on both sides of a byte boundary and of the make-up codes 1728 and 2560; 2623 is 2560
    // + 63, the last length before a second make-up code is needed.
    for (uint32_t w : {1u, 7u, 8u, 9u, 1728u, 1729u, 2480u, 2561u, 2623u, 2624u, 5000u}) {
        const std::string width = std::to_string(w);
        pages.emplace_back("white " + width, Blank(w, 3, false));
        pages.emplace_back("black " + width, Blank(w, 3, true));
        pages.emplace_back("noise " + width, Noise(w, 12, w, 3));
    }
    pages.emplace_back("noise 20000 wide", Noise(20000, 8, 5, 2));
    pages.emplace_back("sparse noise", Noise(5000, 60, 11, 1));
    pages.emplace_back("dense noise", Noise(1001, 60, 12, 7));
    pages.emplace_back("checkerboard of pixels", Checkerboard(1729, 40, 1));
    pages.emplace_back("checkerboard of 3", Checkerboard(2480, 40, 3));
    pages.emplace_back("checkerboard of 64", Checkerboard(1001, 300, 64));
    pages.emplace_back("slopes", Slopes(2480, 200));
    pages.emplace_back("every run, white first", EveryRun(false));
    pages.emplace_back("every run, black first", EveryRun(true));
    Check(pages);
}

TEST_F(G4_, FixturePagesDecodeToTheirPixels) {
    std::vector<std::string> names = FixturePageNames();
    // Without this, an empty or missing folder would pass with nothing checked.
    ASSERT_GE(names.size(), 10u) << FixturePagesFolder();
    std::vector<std::pair<std::string, Bilevel>> pages;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Bilevel page;
        std::string why;
        ASSERT_TRUE(ReadFixturePage(name, &page, &why)) << why;
        pages.emplace_back(name, page);
    }
    Check(pages);
}

TEST_F(G4_, BitsPastTheWidthAndPaddingBytesAreIgnored) {
    for (uint32_t w : {1u, 9u, 1001u, 2480u}) {
        SCOPED_TRACE(w);
        const Bilevel page = Noise(w, 20, w + 1, 4);
        std::vector<uint8_t> plain;
        ASSERT_TRUE(EncodeG4(page.Bits.data(), w, page.Height, page.Stride(), &plain));
        // Rows 5 bytes apart from each other, the gap and the unused bits all set.
        const uint32_t stride = page.Stride() + 5;
        // Starts with every bit set, so whatever the copying below leaves alone is junk that the
        // coder must skip.
        std::vector<uint8_t> wide(static_cast<size_t>(stride) * page.Height, 0xFF);
        for (uint32_t y = 0; y < page.Height; ++y) {
            for (uint32_t i = 0; i < page.Stride(); ++i) wide[y * stride + i] = page.Bits[y * page.Stride() + i];
            // For width 9 this sets the low seven bits of the second byte. When the width is a
            // multiple of 8 there are no spare bits, and the mask 0xFF would blacken real pixels.
            if (w % 8) wide[y * stride + page.Stride() - 1] |= static_cast<uint8_t>(0xFF >> (w % 8));
        }
        std::vector<uint8_t> padded;
        ASSERT_TRUE(EncodeG4(wide.data(), w, page.Height, stride, &padded));
        EXPECT_TRUE(padded == plain);
    }
}

// Each case breaks one rule; a row of 17 pixels, for instance, needs 3 bytes but has a stride of
// 2. The buffer holds only 64 bytes, so the widest case must be refused before any row is read.
TEST_F(G4_, PagesThatCannotBeCodedAreRefused) {
    const std::vector<uint8_t> bits(64, 0);
    struct Case {
        const char* what;
        const uint8_t* rows;
        uint32_t width, height, stride;
    } cases[] = {
        {"no rows", nullptr, 8, 1, 1},
        {"no width", bits.data(), 0, 1, 1},
        {"no height", bits.data(), 8, 0, 1},
        {"a stride shorter than a row", bits.data(), 17, 2, 2},
        {"wider than positions go", bits.data(), 0xFFFFFFFFu, 1, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so a refusal must also empty the output and leave no old bytes that
        // could pass for a page.
        std::vector<uint8_t> out(5, 0xAA);
        EXPECT_FALSE(EncodeG4(c.rows, c.width, c.height, c.stride, &out));
        EXPECT_TRUE(out.empty());
    }
    EXPECT_FALSE(EncodeG4(bits.data(), 8, 1, 1, nullptr));
}

}  // namespace
}  // namespace vscantest
