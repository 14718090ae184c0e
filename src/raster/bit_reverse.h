// BitReverseTable applied to a run of bytes, with the widest instructions the
// processor offers.
#pragma once
#include <cstdint>

// Each byte with its bits in the opposite order.
extern const uint8_t BitReverseTable[256];

// out[i] = BitReverseTable[in[i]]; out and in may be the same buffer.
void ReverseBytes(uint8_t* out, const uint8_t* in, uint32_t n);

// The variants, for tests; a vector one only where ProcessorHas... says the processor has it.
void ReverseBytesPortable(uint8_t* out, const uint8_t* in, uint32_t n);
void ReverseBytesSse2(uint8_t* out, const uint8_t* in, uint32_t n);
void ReverseBytesSsse3(uint8_t* out, const uint8_t* in, uint32_t n);
void ReverseBytesAvx2(uint8_t* out, const uint8_t* in, uint32_t n);
bool ProcessorHasSse2();
bool ProcessorHasSsse3();
bool ProcessorHasAvx2();
