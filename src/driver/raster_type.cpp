/*
 * Makes the format and save extension kept for the driver's raster type current; a driver result
 * of 0 changes nothing.
 */
#include "raster_type.h"

#include "abi/raster_types.h"
#include "scan_driver.h"
#include "settings/settings.h"
#include "support/copy_text.h"

void UpdateRasterType() {
    int32_t type = 0;
    if (!DriverTable().GetRasterType(&type)) return;
    ScanSettings& s = Settings();
    // An unlisted type keeps the previous format and extension.
    s.CurrentRasterType = type;
    if (type == kRasterBilevel) {
        s.CurrentRasterFormat = s.BilevelFormat;
        CopyText(s.CurrentSaveExt, s.BilevelSaveExt);
    } else if (type == kRasterGrayscale) {
        s.CurrentRasterFormat = s.GrayscaleFormat;
        CopyText(s.CurrentSaveExt, s.GrayscaleSaveExt);
    }
}
