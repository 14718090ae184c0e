// Pages of the feeder folder: PBM (P1, P4) and PGM (P2, P5) files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Eight bits per pixel, 0 black to 255 white, Height rows of Width bytes.
struct GrayImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

enum class PnmResult { Ok, NotPnm, Malformed, Unsupported, TooLarge, Truncated, Unreadable };

// Bigger pages than this are refused rather than allocated.
constexpr uint64_t kMaxPagePixels = 100u * 1000u * 1000u;

PnmResult ParsePnm(const uint8_t* data, size_t size, GrayImage* out);
PnmResult ReadPnmFile(const char* path, GrayImage* out);
