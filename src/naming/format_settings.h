// Keeps the raster format and save extension in step with the raster type,
// and the save path and file name in step with a whole path.
#pragma once
#include <cstdint>

int SetRasterFormat(int32_t code);
int SetSaveExtension(const char* extension);
void SplitPathIntoSettings(const char* path);
// out holds at least 260 bytes.
void JoinSettingsPath(char* out);

