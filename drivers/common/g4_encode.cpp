#include "g4_encode.h"

#include <cstring>
#include <exception>

#include "g4_codes.h"

namespace {
using namespace g4;

constexpr int32_t kLongestMakeUp = 2560;

// Codes leave MSB first, which is FillOrder 1.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
    void Put(Code c) {
        // At most 7 bits wait here, so 13 more fit.
        pending_ = (pending_ << c.Length) | c.Bits;
        count_ += c.Length;
        while (count_ >= 8) {
            count_ -= 8;
            out_->push_back(static_cast<uint8_t>(pending_ >> count_));
        }
    }
    // The last byte is padded with zero bits.
    void Flush() {
        if (count_) out_->push_back(static_cast<uint8_t>(pending_ << (8 - count_)));
        count_ = 0;
    }

private:
    std::vector<uint8_t>* out_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

void PutRun(BitWriter& w, int32_t run, bool black) {
    while (run > kLongestMakeUp + 63) {
        w.Put(kWideMakeUp[12]);
        run -= kLongestMakeUp;
    }
    if (run >= 1792)
        w.Put(kWideMakeUp[run / 64 - 28]);
    else if (run >= 64)
        w.Put((black ? kBlackMakeUp : kWhiteMakeUp)[run / 64 - 1]);
    w.Put((black ? kBlackTerminating : kWhiteTerminating)[run % 64]);
}

inline int LeadingZeros8(uint32_t v) { return __builtin_clz(v) - 24; }

// The first pixel at or after `from` (< width) that is not of colour `black`;
// `width` when the row keeps that colour to its end. Long runs go four bytes
// at a time.
int32_t NextChange(const uint8_t* row, int32_t from, int32_t width, bool black) {
    const uint8_t same = black ? 0xFF : 0x00;
    const uint32_t same4 = black ? 0xFFFFFFFFu : 0u;
    const uint32_t bytes = (static_cast<uint32_t>(width) + 7) >> 3;
    uint32_t i = static_cast<uint32_t>(from) >> 3;
    uint32_t v = (row[i] ^ same) & (0xFFu >> (from & 7));
    if (!v) {
        ++i;
        for (uint32_t word; i + 4 <= bytes; i += 4) {
            memcpy(&word, row + i, 4);
            if (word != same4) break;
        }
        while (i < bytes && row[i] == same) ++i;
        if (i >= bytes) return width;
        v = row[i] ^ same;
    }
    // Bits past the width may hold anything: they end the row, not a run.
    int32_t at = static_cast<int32_t>(i << 3) + LeadingZeros8(v);
    return at < width ? at : width;
}

// The changing elements of a row (white before the first), then `width`
// three times so that b2 and a2 past the last change need no checks.
void FindChanges(const uint8_t* row, int32_t width, int32_t* changes) {
    int32_t n = 0;
    bool black = false;
    for (int32_t at = NextChange(row, 0, width, black); at < width; at = NextChange(row, at, width, black)) {
        changes[n++] = at;
        black = !black;
    }
    changes[n] = changes[n + 1] = changes[n + 2] = width;
}

// One line against its reference line. A change's colour is that of the
// pixels it starts: black at even indexes, white at odd ones.
void EncodeLine(const int32_t* cur, const int32_t* ref, int32_t width, BitWriter& w) {
    int32_t a0 = -1;  // the imaginary white pixel before the line
    size_t ia = 0;    // a1 = cur[ia]; a0 is white while ia is even
    size_t ib = 0;
    for (;;) {
        // b1: the first change right of a0 of the colour opposite a0's, which
        // is the colour of a1. After a vertical step it may lie one back.
        if (ib > 0 && ref[ib - 1] > a0) --ib;
        while (ref[ib] <= a0) ++ib;
        if ((ib ^ ia) & 1) ++ib;
        const int32_t a1 = cur[ia], b1 = ref[ib], b2 = ref[ib + 1];
        if (b2 < a1) {
            w.Put(kPass);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            w.Put(kVertical[a1 - b1 + 3]);
            a0 = a1;
            ++ia;
        } else {
            const int32_t a2 = cur[ia + 1];
            const bool black = ia & 1;
            w.Put(kHorizontal);
            PutRun(w, a1 - (a0 < 0 ? 0 : a0), black);
            PutRun(w, a2 - a1, !black);
            a0 = a2;
            ia += 2;
        }
        if (a0 >= width) return;
    }
}

}  // namespace

bool EncodeG4(const uint8_t* rows, uint32_t width, uint32_t height, uint32_t stride, std::vector<uint8_t>* out) {
    if (!out) return false;
    out->clear();
    // Positions are signed 32-bit, with room for the three end marks.
    if (!rows || width == 0 || height == 0 || width > 0x7FFFFFF0u) return false;
    if (stride < (static_cast<uint64_t>(width) + 7) / 8) return false;
    try {
        const int32_t w = static_cast<int32_t>(width);
        std::vector<int32_t> lineA(width + 3u), lineB(width + 3u);
        int32_t* cur = lineA.data();
        int32_t* ref = lineB.data();
        ref[0] = ref[1] = ref[2] = w;  // the all-white line above the page
        out->reserve(4096);
        BitWriter bits(out);
        for (uint32_t y = 0; y < height; ++y) {
            FindChanges(rows + static_cast<size_t>(y) * stride, w, cur);
            EncodeLine(cur, ref, w, bits);
            int32_t* t = cur;
            cur = ref;
            ref = t;
        }
        bits.Put(kEol);  // EOFB
        bits.Put(kEol);
        bits.Flush();
        return true;
    } catch (const std::exception&) {  // no memory: nothing may leave through the driver's exports
        std::vector<uint8_t>().swap(*out);
        return false;
    }
}
