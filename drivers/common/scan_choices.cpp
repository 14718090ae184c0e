#include "scan_choices.h"

namespace {
const char* const kModeNames[kModeCount] = {"Black and white", "Grayscale"};
const char* const kAreaNames[kAreaCount] = {"A4 (210 x 297 mm)", "Letter (8.5 x 11 in)", "Legal (8.5 x 14 in)",
                                            "Largest the device scans"};
const double kAreaMm[kAreaCount][2] = {{210.0, 297.0}, {215.9, 279.4}, {215.9, 355.6}, {0, 0}};
}  // namespace

const char* const kModeKeys[kModeCount] = {"Bilevel", "Grayscale"};
const char* const kAreaKeys[kAreaCount] = {"A4", "Letter", "Legal", "Maximum"};

const char* ModeName(int32_t mode) { return mode == kModeGray ? kModeNames[1] : kModeNames[0]; }
const char* AreaName(int32_t area) { return area >= 0 && area < kAreaCount ? kAreaNames[area] : ""; }

bool AreaMillimetres(int32_t area, double* width, double* height) {
    if (area < 0 || area >= kAreaMaximum) return false;
    *width = kAreaMm[area][0];
    *height = kAreaMm[area][1];
    return true;
}
