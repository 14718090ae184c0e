#include <windows.h>

#include <cstring>

#include "settings.h"
#include "support/copy_text.h"

namespace {
const char kSection[] = "Scan";

void WriteText(const ScanSettings* s, const char* key, const char* value) {
    WritePrivateProfileStringA(kSection, key, value, s->IniFileName);
}
void WriteSwitch(const ScanSettings* s, const char* key, int32_t on) { WriteText(s, key, on ? "ON" : "OFF"); }
void WriteNumber(const ScanSettings* s, const char* key, int32_t value) {
    char text[16];
    wsprintfA(text, "%d", value);
    WriteText(s, key, text);
}
}  // namespace

int SaveImageOptions(const ScanSettings* s) {
    WriteSwitch(s, "Mirror", s->Mirror);
    WriteSwitch(s, "Invert", s->Invert);
    WriteNumber(s, "DataRotation", s->DataRotation);
    WriteNumber(s, "RasterRotation", s->RasterRotation);
    return 1;
}

int SaveAllOptions(const ScanSettings* s) {
    WriteSwitch(s, "BatchScan", s->BatchScan);
    WriteSwitch(s, "Multipage", s->Multipage);
    WriteSwitch(s, "AutoDeskew", s->AutoDeskew);
    WriteSwitch(s, "AutoDespeckle", s->AutoDespeckle);
    WriteSwitch(s, "Review", s->Review);
    WriteSwitch(s, "AutoName", s->AutoName);
    SaveNaming(s);
    WriteNumber(s, "BilevelFormat", s->BilevelFormat);
    WriteNumber(s, "GrayscaleFormat", s->GrayscaleFormat);
    WriteText(s, "BilevelFormatList", s->BilevelFormatList);
    WriteText(s, "GrayscaleFormatList", s->GrayscaleFormatList);
    WriteText(s, "BilevelSaveExt", s->BilevelSaveExt);
    WriteText(s, "GrayscaleSaveExt", s->GrayscaleSaveExt);
    return SaveImageOptions(s);
}

int SaveSavePath(const ScanSettings* s) {
    WriteText(s, "SavePath", s->SavePath);
    return 1;
}

int SaveNaming(const ScanSettings* s) {
    WriteText(s, "FileName", s->FileName);
    WriteText(s, "FileTemplate", s->FileTemplate);
    WriteText(s, "TemplateValues", s->TemplateValues);
    return 1;
}

NamingFields NamingFieldsOf(const ScanSettings* s) {
    NamingFields f;
    CopyText(f.FileName, s->FileName);
    CopyText(f.FileTemplate, s->FileTemplate);
    CopyText(f.TemplateValues, s->TemplateValues);
    return f;
}

int SaveNamingChanges(const ScanSettings* s, const NamingFields& before) {
    // Each write rewrites the whole file; a page changes one or two of the keys.
    if (strcmp(before.FileName, s->FileName) != 0) WriteText(s, "FileName", s->FileName);
    if (strcmp(before.FileTemplate, s->FileTemplate) != 0) WriteText(s, "FileTemplate", s->FileTemplate);
    if (strcmp(before.TemplateValues, s->TemplateValues) != 0) WriteText(s, "TemplateValues", s->TemplateValues);
    return 1;
}
