// The module's INI file, named in the settings record it hands a driver.
#pragma once
#include <string>

#include "abi/scan_settings.h"
#include "field_text.h"

inline std::string ModuleIniFile(const ScanSettings& record) {
    char ini[sizeof record.IniFileName];
    FieldText(ini, record.IniFileName);
    return ini;
}
