// The module's one settings record and its INI file.
#pragma once
#include "abi/scan_settings.h"
#include "support/failure.h"

ScanSettings& Settings();

// Fills every loaded field from the INI file (or the default INI file when
// iniFileName is null); 0 only when no file name can be formed. A value out of
// range takes its default, and resets says which, in the order read.
int LoadScanSettings(ScanSettings* s, const char* iniFileName, FailureList& resets);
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
// FileNameAtRunEnd lives, FileName is left to its end and TemplateValues to every
// 16th step.
int SaveNamingChanges(const ScanSettings* s, const NamingFields& before);
// For the length of a scan run. Each key written rewrites the whole INI file,
// and with automatic naming the scan dialog builds FileName afresh from
// FileTemplate and TemplateValues when it opens, so a run writes TemplateValues
// on every 16th step and when it ends, FileName once, when it ends.
class FileNameAtRunEnd {
public:
    explicit FileNameAtRunEnd(const ScanSettings* s);
    ~FileNameAtRunEnd();
    FileNameAtRunEnd(const FileNameAtRunEnd&) = delete;
    FileNameAtRunEnd& operator=(const FileNameAtRunEnd&) = delete;
};
// The naming keys a run still owes the file, written now: before the file is read again.
void WriteOwedNamingKeys();

int SwitchValue(const char* text);
// The module's file name with ".INI", as found on the search path or beside the module.
bool DefaultIniFileName(char (&out)[129]);
