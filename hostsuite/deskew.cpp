/*
 * Decodes Group 4 data to a bitmap, measures how far its text lines slope, and resamples it at an
 * angle; the three entry points share nothing but the Bitmap. In decoding, BitReader feeds both
 * the mode loop and ReadRun. Each line becomes a list of colour changes, which FillRow paints and
 * which then serves as reference for the next line, so one bad code spoils the rest and decoding
 * stops there. A positive angle means the same to EstimateSkewDegrees and Rotated, so the estimate
 * can be passed on unchanged.
 */
#include "deskew.h"

#include <cmath>

#include "../drivers/common/g4_codes.h"

namespace deskew {
namespace {

constexpr int kLongestCode = 13;
constexpr double kSearchDegrees = 10.0;
constexpr double kPi = 3.14159265358979323846;

// Run length + 1 by code length and code, one table per colour; 0: no code.
struct RunTable {
    // The length is part of the index because codes may start with zeros: 11 lands at 2 * 8192 + 3
    // = 16387, 011 at 3 * 8192 + 3 = 24579.
    std::vector<uint16_t> entries = std::vector<uint16_t>((kLongestCode + 1) << kLongestCode, 0);
    void Add(g4::Code c, int run) { entries[(c.Length << kLongestCode) | c.Bits] = static_cast<uint16_t>(run + 1); }
    int Find(int length, uint32_t bits) const { return entries[(length << kLongestCode) | bits] - 1; }
};

// Both tables are filled on the first call and kept for the life of the process. The wide make-up
// codes, 1792 to 2560, go into both because they are the same for either colour.
const RunTable& Runs(bool black) {
    static const RunTable* tables = [] {
        static RunTable t[2];
        for (int c = 0; c < 2; ++c) {
            const g4::Code* term = c ? g4::kBlackTerminating : g4::kWhiteTerminating;
            const g4::Code* makeUp = c ? g4::kBlackMakeUp : g4::kWhiteMakeUp;
            for (int i = 0; i < 64; ++i) t[c].Add(term[i], i);
            for (int i = 0; i < 27; ++i) t[c].Add(makeUp[i], 64 * (i + 1));
            for (int i = 0; i < 13; ++i) t[c].Add(g4::kWideMakeUp[i], 1792 + 64 * i);
        }
        return t;
    }();
    return tables[black ? 1 : 0];
}

class BitReader {
public:
    BitReader(const uint8_t* data, size_t bytes) : data_(data), bits_(bytes * 8) {}
    int Bit() {
        if (at_ >= bits_) return -1;
        int b = (data_[at_ >> 3] >> (7 - (at_ & 7))) & 1;
        ++at_;
        return b;
    }
    // Leading zero bits before the next one, which is consumed; -1 at the end.
    int ZerosThenOne(int most) {
        for (int zeros = 0; zeros <= most; ++zeros) {
            int b = Bit();
            if (b < 0) return -1;
            if (b) return zeros;
        }
        // More than `most` zeros gives -1 as well, with those bits already consumed.
        return -1;
    }

private:
    const uint8_t* data_;
    size_t bits_;
    size_t at_ = 0;
};

// One run: make-up codes, then a terminating code; -1 on a bad code.
int32_t ReadRun(BitReader& in, bool black) {
    int32_t total = 0;
    for (;;) {
        uint32_t bits = 0;
        int run = -1;
        for (int length = 1; length <= kLongestCode && run < 0; ++length) {
            int b = in.Bit();
            if (b < 0) return -1;
            bits = (bits << 1) | static_cast<uint32_t>(b);
            run = Runs(black).Find(length, bits);
        }
        if (run < 0) return -1;
        total += run;
        // Only a code below 64 ends a run: 200 is 192 + 8, and exactly 64 still needs a
        // terminating 0 after it.
        if (run < 64) return total;
    }
}

// Even entries start black and odd ones end it, so {3, 7} paints pixels 3 to 6; an unpaired last
// entry paints nothing. Bits are only set, so the row must come in zeroed.
void FillRow(const std::vector<int32_t>& changes, uint32_t width, uint8_t* row) {
    for (size_t i = 0; i + 1 < changes.size(); i += 2) {
        uint32_t from = static_cast<uint32_t>(changes[i]);
        uint32_t to = changes[i + 1] < static_cast<int32_t>(width) ? static_cast<uint32_t>(changes[i + 1]) : width;
        for (uint32_t x = from; x < to; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

}  // namespace

// The width limit keeps b1 + 3 within int32_t. When a code is bad, `out` is left with the lines
// decoded before it.
bool DecodeG4(const uint8_t* data, size_t bytes, uint32_t width, uint32_t height, Bitmap* out) {
    if (!data || !width || !height || width > 0x7FFFFFF0u) return false;
    out->Width = width;
    out->Height = height;
    out->Stride = (width + 7) / 8;
    out->Rows.assign(static_cast<size_t>(out->Stride) * height, 0);
    const int32_t w = static_cast<int32_t>(width);
    BitReader in(data, bytes);
    // The line above the first counts as all white, so its changes lie at the right edge.
    std::vector<int32_t> ref{w, w}, cur;
    for (uint32_t y = 0; y < height; ++y) {
        cur.clear();
        // Starting left of column 0 lets a change at column 0 count as right of a0.
        int32_t a0 = -1;
        size_t ib = 0;
        while (a0 < w) {
            // b1: the first change right of a0 that starts the colour opposite a0's.
            ib = ib >= 2 ? ib - 2 : 0;
            while (ib + 2 < ref.size() && (ref[ib] <= a0 || (ib & 1) != (cur.size() & 1))) ++ib;
            // The parity of an index is its colour, in ref as in cur. The search stops at the
            // second last entry at the latest, and ref ends in two w, so b1 and b2 are both w once
            // no change is left.
            const int32_t b1 = ref[ib], b2 = ref[ib + 1 < ref.size() ? ib + 1 : ib];
            int zeros = in.ZerosThenOne(11);
            int32_t a1;
            if (zeros == 0) {
                a1 = b1;  // V0
            } else if (zeros == 1 || zeros == 4 || zeros == 5) {
                // VR or VL by 1, 2 or 3: the bit after the one tells right from left.
                int side = in.Bit();
                if (side < 0) return false;
                // Four zeros mean 2 and five mean 3: 0000010 has five zeros and side bit 0, so a1
                // = b1 - 3.
                int by = zeros == 1 ? 1 : zeros - 2;
                a1 = b1 + (side ? by : -by);
            } else if (zeros == 2) {
                bool black = cur.size() & 1;
                int32_t r1 = ReadRun(in, black), r2 = r1 < 0 ? -1 : ReadRun(in, !black);
                if (r2 < 0) return false;
                // The first run counts from column 0, not from -1: runs of 3 and 4 at the start of
                // a line give changes 3 and 7. Adding two changes leaves the current colour as it
                // was.
                int32_t start = a0 < 0 ? 0 : a0;
                cur.push_back(start + r1);
                cur.push_back(start + r1 + r2);
                a0 = start + r1 + r2;
                if (a0 > w) return false;
                continue;
            } else if (zeros == 3) {
                // No change is recorded, so the current run goes on in the same colour past b2.
                a0 = b2;  // pass
                continue;
            } else {
                return false;  // EOFB or an extension before the last line
            }
            // Changes must stay in order and within the line, since FillRow relies on it; equal
            // neighbours are allowed and stand for an empty run.
            if (a1 < 0 || a1 > w || (!cur.empty() && a1 < cur.back())) return false;
            cur.push_back(a1);
            a0 = a1;
        }
        FillRow(cur, width, &out->Rows[static_cast<size_t>(y) * out->Stride]);
        ref = cur;
        ref.push_back(w);
        ref.push_back(w);
    }
    return true;
}

double EstimateSkewDegrees(const Bitmap& page) {
    // Black pixels, thinned to the lowest one of each vertical run: the base lines of the text.
    std::vector<int32_t> xs, ys;
    for (uint32_t y = 0; y < page.Height; ++y)
        for (uint32_t x = 0; x < page.Width; ++x)
            if (page.Black(static_cast<int32_t>(x), static_cast<int32_t>(y)) &&
                !page.Black(static_cast<int32_t>(x), static_cast<int32_t>(y) + 1)) {
                xs.push_back(static_cast<int32_t>(x));
                ys.push_back(static_cast<int32_t>(y));
            }
    if (xs.empty()) return 0.0;
    // Room for the largest shift at either end: a page 1000 wide moves up to 176 rows at 10
    // degrees, so the margin is 178.
    const int32_t margin = static_cast<int32_t>(page.Width * std::tan(kSearchDegrees * kPi / 180)) + 2;
    std::vector<uint32_t> bins(page.Height + 2 * static_cast<size_t>(margin) + 2);
    auto score = [&](double degrees) {
        std::fill(bins.begin(), bins.end(), 0u);
        double t = std::tan(degrees * kPi / 180);
        for (size_t i = 0; i < xs.size(); ++i) {
            // Pixels on a line falling by `degrees` share the same y - x * t and so meet in one
            // bin.
            int32_t bin = static_cast<int32_t>(std::lround(ys[i] - xs[i] * t)) + margin;
            if (bin >= 0 && static_cast<size_t>(bin) < bins.size()) ++bins[bin];
        }
        double sum = 0;
        // Squares reward concentration: 10 pixels in one bin score 100, split 5 and 5 only 50.
        for (uint32_t n : bins) sum += static_cast<double>(n) * n;
        return sum;
    };
    double best = 0, bestScore = -1;
    for (double step : {0.25, 0.02}) {
        // A negative bestScore marks the coarse pass over the full range; the second pass refines
        // around its winner.
        double from = bestScore < 0 ? -kSearchDegrees : best - 0.25, to = bestScore < 0 ? kSearchDegrees : best + 0.25;
        for (double a = from; a <= to + 1e-9; a += step) {
            double s = score(a);
            if (s > bestScore) {
                bestScore = s;
                best = a;
            }
        }
    }
    return best;
}

// Works backwards from each output pixel to its source, so the turned page has no holes. Corners
// that turn out of the frame are lost.
Bitmap Rotated(const Bitmap& page, double degrees) {
    Bitmap out;
    out.Width = page.Width;
    out.Height = page.Height;
    out.Stride = page.Stride;
    out.Rows.assign(page.Rows.size(), 0);
    const double r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
    const double cx = page.Width / 2.0, cy = page.Height / 2.0;
    for (uint32_t y = 0; y < out.Height; ++y) {
        uint8_t* row = &out.Rows[static_cast<size_t>(y) * out.Stride];
        for (uint32_t x = 0; x < out.Width; ++x) {
            // The source point: the output point turned clockwise back onto the page.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double sx = dx * c - dy * s + cx, sy = dx * s + dy * c + cy;
            // Floor, not a plain cast, which would turn -0.5 into 0 and smear the edge pixels
            // outwards.
            if (page.Black(static_cast<int32_t>(std::floor(sx)), static_cast<int32_t>(std::floor(sy))))
                row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return out;
}

}  // namespace deskew
