// Raster types of the coming pages, as the driver reports them (ordinal 22)
// and the module keeps them in CurrentRasterType.
#pragma once
#include "contract.h"

ABI_CONSTANT(int32_t, kRasterBilevel, 1)
ABI_CONSTANT(int32_t, kRasterGrayscale, 2)
