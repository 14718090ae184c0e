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
// The naming fields as they were before a change.
struct NamingFields {
    char FileName[sizeof ScanSettings::FileName];
    char FileTemplate[sizeof ScanSettings::FileTemplate];
    char TemplateValues[sizeof ScanSettings::TemplateValues];
};
NamingFields NamingFieldsOf(const ScanSettings* s);
// Writes only the naming keys whose value differs from before; while a
// TemplateValuesAtRunEnd lives, TemplateValues is left to its end.
int SaveNamingChanges(const ScanSettings* s, const NamingFields& before);
// For the length of a scan run: each key written rewrites the whole INI file,
// and TemplateValues follows from FileName and FileTemplate, which a page's
// step writes anyway, so it is written once, when the run ends.
class TemplateValuesAtRunEnd {
public:
    explicit TemplateValuesAtRunEnd(const ScanSettings* s);
    ~TemplateValuesAtRunEnd();
    TemplateValuesAtRunEnd(const TemplateValuesAtRunEnd&) = delete;
    TemplateValuesAtRunEnd& operator=(const TemplateValuesAtRunEnd&) = delete;
};

int SwitchValue(const char* text);
// The module's file name with ".INI", as found on the search path or beside the module.
bool DefaultIniFileName(char (&out)[129]);
