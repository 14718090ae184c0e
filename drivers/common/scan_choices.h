// The scan choices the network drivers keep alike: the two raster modes and
// the page areas, their INI words and the names their dialogs show, and the
// ranges a setting is brought into.
#pragma once
#include <cstdint>

enum : int32_t { kModeBilevel = 0, kModeGray = 1, kModeCount };
enum : int32_t { kAreaA4 = 0, kAreaLetter, kAreaLegal, kAreaMaximum, kAreaCount };

constexpr int32_t kTimeoutMinMs = 100, kTimeoutMaxMs = 600000;
constexpr int32_t kResolutionMin = 1, kResolutionMax = 9600;

// The INI words, by mode and by area.
extern const char* const kModeKeys[kModeCount];
extern const char* const kAreaKeys[kAreaCount];

const char* ModeName(int32_t mode);
const char* AreaName(int32_t area);
// Millimetres of an area; false for the device's maximum.
bool AreaMillimetres(int32_t area, double* width, double* height);

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
