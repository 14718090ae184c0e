#include "g4_encode.h"

#include <cstring>
#include <exception>

namespace {

struct Code {
    uint16_t Bits;
    uint8_t Length;
};

// Terminating codes, runs 0 to 63.
const Code kWhiteTerminating[64] = {
    {0b00110101, 8}, {0b000111, 6},   {0b0111, 4},     {0b1000, 4},     {0b1011, 4},     {0b1100, 4},
    {0b1110, 4},     {0b1111, 4},     {0b10011, 5},    {0b10100, 5},    {0b00111, 5},    {0b01000, 5},
    {0b001000, 6},   {0b000011, 6},   {0b110100, 6},   {0b110101, 6},   {0b101010, 6},   {0b101011, 6},
    {0b0100111, 7},  {0b0001100, 7},  {0b0001000, 7},  {0b0010111, 7},  {0b0000011, 7},  {0b0000100, 7},
    {0b0101000, 7},  {0b0101011, 7},  {0b0010011, 7},  {0b0100100, 7},  {0b0011000, 7},  {0b00000010, 8},
    {0b00000011, 8}, {0b00011010, 8}, {0b00011011, 8}, {0b00010010, 8}, {0b00010011, 8}, {0b00010100, 8},
    {0b00010101, 8}, {0b00010110, 8}, {0b00010111, 8}, {0b00101000, 8}, {0b00101001, 8}, {0b00101010, 8},
    {0b00101011, 8}, {0b00101100, 8}, {0b00101101, 8}, {0b00000100, 8}, {0b00000101, 8}, {0b00001010, 8},
    {0b00001011, 8}, {0b01010010, 8}, {0b01010011, 8}, {0b01010100, 8}, {0b01010101, 8}, {0b00100100, 8},
    {0b00100101, 8}, {0b01011000, 8}, {0b01011001, 8}, {0b01011010, 8}, {0b01011011, 8}, {0b01001010, 8},
    {0b01001011, 8}, {0b00110010, 8}, {0b00110011, 8}, {0b00110100, 8},
};

const Code kBlackTerminating[64] = {
    {0b0000110111, 10},   {0b010, 3},           {0b11, 2},            {0b10, 2},
    {0b011, 3},           {0b0011, 4},          {0b0010, 4},          {0b00011, 5},
    {0b000101, 6},        {0b000100, 6},        {0b0000100, 7},       {0b0000101, 7},
    {0b0000111, 7},       {0b00000100, 8},      {0b00000111, 8},      {0b000011000, 9},
    {0b0000010111, 10},   {0b0000011000, 10},   {0b0000001000, 10},   {0b00001100111, 11},
    {0b00001101000, 11},  {0b00001101100, 11},  {0b00000110111, 11},  {0b00000101000, 11},
    {0b00000010111, 11},  {0b00000011000, 11},  {0b000011001010, 12}, {0b000011001011, 12},
    {0b000011001100, 12}, {0b000011001101, 12}, {0b000001101000, 12}, {0b000001101001, 12},
    {0b000001101010, 12}, {0b000001101011, 12}, {0b000011010010, 12}, {0b000011010011, 12},
    {0b000011010100, 12}, {0b000011010101, 12}, {0b000011010110, 12}, {0b000011010111, 12},
    {0b000001101100, 12}, {0b000001101101, 12}, {0b000011011010, 12}, {0b000011011011, 12},
    {0b000001010100, 12}, {0b000001010101, 12}, {0b000001010110, 12}, {0b000001010111, 12},
    {0b000001100100, 12}, {0b000001100101, 12}, {0b000001010010, 12}, {0b000001010011, 12},
    {0b000000100100, 12}, {0b000000110111, 12}, {0b000000111000, 12}, {0b000000100111, 12},
    {0b000000101000, 12}, {0b000001011000, 12}, {0b000001011001, 12}, {0b000000101011, 12},
    {0b000000101100, 12}, {0b000001011010, 12}, {0b000001100110, 12}, {0b000001100111, 12},
};

// Make-up codes, runs 64 to 1728 in steps of 64.
const Code kWhiteMakeUp[27] = {
    {0b11011, 5},     {0b10010, 5},     {0b010111, 6},    {0b0110111, 7},   {0b00110110, 8},  {0b00110111, 8},
    {0b01100100, 8},  {0b01100101, 8},  {0b01101000, 8},  {0b01100111, 8},  {0b011001100, 9}, {0b011001101, 9},
    {0b011010010, 9}, {0b011010011, 9}, {0b011010100, 9}, {0b011010101, 9}, {0b011010110, 9}, {0b011010111, 9},
    {0b011011000, 9}, {0b011011001, 9}, {0b011011010, 9}, {0b011011011, 9}, {0b010011000, 9}, {0b010011001, 9},
    {0b010011010, 9}, {0b011000, 6},    {0b010011011, 9},
};

const Code kBlackMakeUp[27] = {
    {0b0000001111, 10},    {0b000011001000, 12},  {0b000011001001, 12},  {0b000001011011, 12},
    {0b000000110011, 12},  {0b000000110100, 12},  {0b000000110101, 12},  {0b0000001101100, 13},
    {0b0000001101101, 13}, {0b0000001001010, 13}, {0b0000001001011, 13}, {0b0000001001100, 13},
    {0b0000001001101, 13}, {0b0000001110010, 13}, {0b0000001110011, 13}, {0b0000001110100, 13},
    {0b0000001110101, 13}, {0b0000001110110, 13}, {0b0000001110111, 13}, {0b0000001010010, 13},
    {0b0000001010011, 13}, {0b0000001010100, 13}, {0b0000001010101, 13}, {0b0000001011010, 13},
    {0b0000001011011, 13}, {0b0000001100100, 13}, {0b0000001100101, 13},
};

// Make-up codes for lines wider than 1728 pixels, runs 1792 to 2560, both colours.
const Code kWideMakeUp[13] = {
    {0b00000001000, 11},  {0b00000001100, 11},  {0b00000001101, 11},  {0b000000010010, 12}, {0b000000010011, 12},
    {0b000000010100, 12}, {0b000000010101, 12}, {0b000000010110, 12}, {0b000000010111, 12}, {0b000000011100, 12},
    {0b000000011101, 12}, {0b000000011110, 12}, {0b000000011111, 12},
};

const Code kPass = {0b0001, 4};
const Code kHorizontal = {0b001, 3};
// By a1 - b1, from -3 (VL3) to 3 (VR3).
const Code kVertical[7] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3}, {0b1, 1},
                           {0b011, 3},     {0b000011, 6}, {0b0000011, 7}};
const Code kEol = {0b000000000001, 12};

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
