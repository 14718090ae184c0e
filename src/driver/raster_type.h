// The raster type the driver reports, with the format and save extension kept for it.
#pragma once

void UpdateRasterType();
