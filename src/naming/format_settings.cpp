/*
 * Stores the format and extension twice, as the current value and as the value of the current
 * raster type, and moves whole paths into and out of the save path, file name and extension in
 * Settings.
 */
#include "format_settings.h"

#include "abi/raster_types.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/path_text.h"

int SetRasterFormat(int32_t code) {
    ScanSettings& s = Settings();
    // The current format changes even when 0 is returned; 0 only tells that this raster type has
    // no field of its own.
    s.CurrentRasterFormat = code;
    if (s.CurrentRasterType == kRasterBilevel) s.BilevelFormat = code;
    else if (s.CurrentRasterType == kRasterGrayscale) s.GrayscaleFormat = code;
    else return 0;
    return 1;
}

int SetSaveExtension(const char* extension) {
    ScanSettings& s = Settings();
    CopyText(s.CurrentSaveExt, extension);
    if (s.CurrentRasterType == kRasterBilevel) CopyText(s.BilevelSaveExt, extension);
    else if (s.CurrentRasterType == kRasterGrayscale) CopyText(s.GrayscaleSaveExt, extension);
    else return 0;
    return 1;
}

void SplitPathIntoSettings(const char* path) {
    ScanSettings& s = Settings();
    // A bare name keeps the save path.
    char directory[kPathBytes], base[kPathBytes] = "", extension[kPathBytes] = "";
    CopyText(directory, s.SavePath);
    SplitPath(path, directory, nullptr, base, extension);
    CopyText(s.SavePath, directory);
    CopyText(s.FileName, base);
    // A path without an extension stores an empty one, which JoinSettingsPath then leaves out by
    // passing null.
    SetSaveExtension(extension);
}

void JoinSettingsPath(char* out) {
    const ScanSettings& s = Settings();
    JoinPath(out, kPathBytes, s.SavePath, s.FileName, s.CurrentSaveExt[0] ? s.CurrentSaveExt : nullptr);
}
