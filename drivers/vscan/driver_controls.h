// The scan dialog controls the driver runs, the settings behind them and the
// parameter identifiers by which the host reaches them.
#pragma once
#include <cstdint>

#include "abi/scan_parameter_ids.h"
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
    {kParamScanner, IDC_SCANNER, Choice::Scanner},
    {kParamPaperSource, IDC_PAPER_SOURCE, Choice::Source},
    {kParamPageSize, IDC_PAGE_SIZE, Choice::PageSize},
    {kParamResolution, IDC_RESOLUTION, Choice::Resolution},
    {kParamColor, IDC_COLOR, Choice::Color},
};
inline constexpr NumberControl kNumberControls[] = {
    {kParamBrightness, IDC_BRIGHTNESS, &VirtualSettings::Brightness, kLevelMin, kLevelMax},
    {kParamContrast, IDC_CONTRAST, &VirtualSettings::Contrast, kLevelMin, kLevelMax},
    {kParamThreshold, IDC_THRESHOLD, &VirtualSettings::Threshold, kLevelMin, kLevelMax},
    {kParamArea, IDC_AREA, &VirtualSettings::AdaptiveArea, kAreaMin, kAreaMax},
};
inline constexpr CheckControl kCheckControls[] = {
    {kParamHalftone, IDC_HALFTONE, &VirtualSettings::Halftone},
    {kParamSkipBlank, IDC_SKIP_BLANK, &VirtualSettings::SkipBlank},
    {kParamReverseOrder, IDC_REVERSE_ORDER, &VirtualSettings::ReverseOrder},
    {kParamNegative, IDC_NEGATIVE, &VirtualSettings::Negative},
};
// The threshold mode (kParamThresholdMode) is the radio pair IDC_MANUAL / IDC_ADAPTIVE;
// the item list of a list control answers to its parameter plus kItemListOffset.
