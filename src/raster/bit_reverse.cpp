/*
 * Reverses the order of the bits within each byte of a buffer; the bytes keep their places.
 * ReverseBytes picks the widest variant the processor can run. Each vector variant handles whole
 * blocks and passes the rest to a narrower one, down to the portable code and its table, so they
 * all give the same result for lengths that are no multiple of a block. Each block is loaded
 * before it is stored, so out may be the same buffer as in, but not overlap it partly.
 */
#include "bit_reverse.h"

#include <immintrin.h>

#include <cstring>

namespace {
// Bit 0 goes to bit 7, bit 1 to bit 6 and so on: 0x13 has bits 0, 1 and 4 set and becomes 0xC8,
// with bits 7, 6 and 3.
constexpr uint8_t Reverse(unsigned n) {
    return static_cast<uint8_t>(((n & 1) << 7) | ((n & 2) << 5) | ((n & 4) << 3) | ((n & 8) << 1) |
                                ((n & 16) >> 1) | ((n & 32) >> 3) | ((n & 64) >> 5) | ((n & 128) >> 7));
}
}  // namespace

// Entry i is i with its bits reversed. Each macro uses the smaller one four times, so the four R64
// calls give 256 entries in order.
const uint8_t BitReverseTable[256] = {
#define R4(n) Reverse(n), Reverse(n + 1), Reverse(n + 2), Reverse(n + 3)
#define R16(n) R4(n), R4(n + 4), R4(n + 8), R4(n + 12)
#define R64(n) R16(n), R16(n + 16), R16(n + 32), R16(n + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R16
#undef R4
};

// The target is plain i686: the vector variants are compiled for their own
// instruction sets and chosen at run time. Windows keeps the stack 4-byte
// aligned only, hence force_align_arg_pointer on each of them.
#define VECTOR_FUNCTION(isa) __attribute__((target(isa), force_align_arg_pointer))

void ReverseBytesPortable(uint8_t* out, const uint8_t* in, uint32_t n) {
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t x;
        // memcpy reads the four bytes at any address, with no need for alignment.
        memcpy(&x, in + i, 4);
        // Swaps neighbouring bits, then pairs, then nibbles: 0x13 becomes 0x23, 0x8C and at last
        // 0xC8. The masks keep the bits inside their byte, so the byte order of the processor does
        // not matter.
        x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
        x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
        x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
        memcpy(out + i, &x, 4);
    }
    for (; i < n; ++i) out[i] = BitReverseTable[in[i]];
}

VECTOR_FUNCTION("sse2") void ReverseBytesSse2(uint8_t* out, const uint8_t* in, uint32_t n) {
    const __m128i m1 = _mm_set1_epi8(0x55), m2 = _mm_set1_epi8(0x33), m4 = _mm_set1_epi8(0x0F);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // 16-bit shifts move bits across bytes; the masks drop what crossed.
        x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), m1), _mm_slli_epi16(_mm_and_si128(x, m1), 1));
        x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), m2), _mm_slli_epi16(_mm_and_si128(x, m2), 2));
        x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), m4), _mm_slli_epi16(_mm_and_si128(x, m4), 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    }
    // At most 15 bytes are left here.
    ReverseBytesPortable(out + i, in + i, n - i);
}

VECTOR_FUNCTION("ssse3") void ReverseBytesSsse3(uint8_t* out, const uint8_t* in, uint32_t n) {
    // Each nibble reversed by table lookup: the low nibble's into the high half and back.
    const __m128i toHigh = _mm_setr_epi8(0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0,
                                         0x30, 0xB0, 0x70, 0xF0);
    const __m128i toLow = _mm_setr_epi8(0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB,
                                        0x7, 0xF);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The lookup gives 0 for an index with its top bit set, so both indexes are masked to 0 to
        // 15; for the high nibble the mask also drops bits shifted in from the next byte.
        __m128i low = _mm_and_si128(x, nibble);
        __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
        // For 0x13 the low nibble 3 gives 0xC0 and the high nibble 1 gives 0x08, together 0xC8.
        x = _mm_or_si128(_mm_shuffle_epi8(toHigh, low), _mm_shuffle_epi8(toLow, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    }
    ReverseBytesPortable(out + i, in + i, n - i);
}

VECTOR_FUNCTION("avx2") void ReverseBytesAvx2(uint8_t* out, const uint8_t* in, uint32_t n) {
    // As the SSSE3 variant, 32 bytes a step: the lookup works in each 16-byte half.
    const __m256i toHigh = _mm256_setr_epi8(0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0,
                                            0x30, 0xB0, 0x70, 0xF0, 0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0,
                                            0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0);
    const __m256i toLow = _mm256_setr_epi8(0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7,
                                           0xF, 0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB,
                                           0x7, 0xF);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        __m256i low = _mm256_and_si256(x, nibble);
        __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
        x = _mm256_or_si256(_mm256_shuffle_epi8(toHigh, low), _mm256_shuffle_epi8(toLow, high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), x);
    }
    // Leaves the upper halves clean before any SSE code runs.
    _mm256_zeroupper();
    // A processor with AVX2 has SSSE3 too. Of 55 bytes, 32 are done above, 16 by the SSSE3 loop
    // and 7 by the portable code.
    ReverseBytesSsse3(out + i, in + i, n - i);
}

bool ProcessorHasSse2() {
    // Fills in the processor data that the test reads, which matters if this runs before the
    // program's constructors; repeated calls do no harm.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

bool ProcessorHasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    // Also tells whether the system saves the 256-bit registers.
    return __builtin_cpu_supports("avx2");
}

void ReverseBytes(uint8_t* out, const uint8_t* in, uint32_t n) {
    typedef void (*Variant)(uint8_t*, const uint8_t*, uint32_t);
    // Chosen on the first call and kept. The widest set is asked for first, because a processor
    // that has it passes the narrower tests as well.
    static const Variant best = ProcessorHasAvx2()    ? ReverseBytesAvx2
                                : ProcessorHasSsse3() ? ReverseBytesSsse3
                                : ProcessorHasSse2() ? ReverseBytesSse2
                                                     : ReverseBytesPortable;
    best(out, in, n);
}
