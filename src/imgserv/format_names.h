// Raster format codes by the host's format names.
#pragma once
#include <cstdint>

// -2 for the keep-file name, the host's code for one of its names, else 0.
int32_t FormatCodeOfName(const char* name);
