// The module's one settings record and its INI file.
#pragma once
#include "scan_settings.h"

ScanSettings& Settings();

// Fills every loaded field from the INI file (or the default INI file when
// iniFileName is null); 0 only when no file name can be formed.
int LoadScanSettings(ScanSettings* s, const char* iniFileName);
int SaveAllOptions(const ScanSettings* s);
int SaveImageOptions(const ScanSettings* s);
int SaveSavePath(const ScanSettings* s);
int SaveNaming(const ScanSettings* s);

int SwitchValue(const char* text);
// The module's file name with ".INI", as found on the search path or beside the module.
bool DefaultIniFileName(char (&out)[129]);
