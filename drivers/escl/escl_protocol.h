// What eSCL says, as the driver uses it: the device's capabilities and
// status, and the ScanSettings of a job.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "xml_tree.h"

namespace escl {

// One input of the device (platen, feeder one side, feeder both sides).
struct InputCaps {
    bool present = false;
    int32_t maxWidth = 0, maxHeight = 0;  // 300ths of an inch
    std::vector<std::string> colorModes;  // BlackAndWhite1, Grayscale8, RGB24, ...
    std::vector<std::string> formats;     // MIME types
    std::vector<int32_t> resolutions;     // listed, or the usual steps within a range
};

struct Capabilities {
    std::string makeAndModel;
    InputCaps platen, feeder, duplex;
    bool HasMode(const InputCaps& in, const char* mode) const;
};

bool ParseCapabilities(const XmlElement& root, Capabilities* caps, std::string* why);

struct ScannerState {
    std::string state;     // Idle, Processing, Stopped, ...
    std::string adfState;  // ScannerAdfEmpty, ScannerAdfJam, ... ("" when none)
};

bool ParseStatus(const XmlElement& root, ScannerState* status);

struct JobRequest {
    bool feeder = false, duplex = false;
    std::string colorMode, format;
    int32_t resolution = 300;
    int32_t width = 0, height = 0;  // 300ths of an inch from the top left corner
};

std::string ScanSettingsXml(const JobRequest& job);

// The input the source uses; null when the device has none for it.
const InputCaps* InputFor(const Capabilities& caps, int32_t source);
// The format for pages in `mode`: PNG, else JPEG, else TIFF; "" when the
// device offers none of them.
std::string PickFormat(const InputCaps& in);
// The offered resolution nearest to `wanted` (`wanted` when none are listed).
int32_t PickResolution(const InputCaps& in, int32_t wanted);
// "image/jpeg, application/pdf".
std::string FormatList(const InputCaps& in);

}  // namespace escl
