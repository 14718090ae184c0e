// The scan dialog controls the driver runs, the settings behind them and the
// parameter identifiers by which the host reaches them.
#pragma once
#include <cstdint>

#include "driver_settings.h"
#include "vscan_ids.h"

struct ListControl {
    int32_t Param;
    int Control;
    Choice List;
};
struct NumberControl {
    int32_t Param;
    int Control;
    int32_t VirtualSettings::*Field;
    int32_t Min, Max;
};
struct CheckControl {
    int32_t Param;
    int Control;
    bool VirtualSettings::*Field;
};

inline constexpr ListControl kListControls[] = {
    {350, IDC_SCANNER, Choice::Scanner},    {351, IDC_PAPER_SOURCE, Choice::Source},
    {311, IDC_PAGE_SIZE, Choice::PageSize}, {310, IDC_RESOLUTION, Choice::Resolution},
    {352, IDC_COLOR, Choice::Color},
};
inline constexpr NumberControl kNumberControls[] = {
    {321, IDC_BRIGHTNESS, &VirtualSettings::Brightness, kLevelMin, kLevelMax},
    {322, IDC_CONTRAST, &VirtualSettings::Contrast, kLevelMin, kLevelMax},
    {323, IDC_THRESHOLD, &VirtualSettings::Threshold, kLevelMin, kLevelMax},
    {324, IDC_AREA, &VirtualSettings::AdaptiveArea, kAreaMin, kAreaMax},
};
inline constexpr CheckControl kCheckControls[] = {
    {325, IDC_HALFTONE, &VirtualSettings::Halftone},
    {326, IDC_SKIP_BLANK, &VirtualSettings::SkipBlank},
    {327, IDC_REVERSE_ORDER, &VirtualSettings::ReverseOrder},
    {361, IDC_NEGATIVE, &VirtualSettings::Negative},
};
// Radio pair 1025 / 1026: the threshold mode.
constexpr int32_t kThresholdModeParam = 320;
// The item list of a list control answers to its parameter plus this.
constexpr int32_t kItemListOffset = 10000;
