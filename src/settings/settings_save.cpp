#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "ini_keys.h"
#include "settings.h"
#include "support/copy_text.h"

namespace {
// A run that dies hands out at most this many less one names again; each names a
// document on disk, so each meets the existing-file question.
constexpr int kStepsPerValuesWrite = 16;

const ScanSettings* g_runSettings;  // a run is under way for this record
bool g_fileNameOwed;                // a step of that run left its FileName unwritten
char g_owedFileName[sizeof ScanSettings::FileName];
bool g_valuesOwed;                  // ... or its TemplateValues
char g_owedValues[sizeof ScanSettings::TemplateValues];
int g_stepsUnwritten;               // steps since TemplateValues reached the file

void WriteText(const ScanSettings* s, const char* key, const char* value) {
    // A later value takes the place of the one a step still owes.
    if (strcmp(key, "FileName") == 0) g_fileNameOwed = false;
    if (strcmp(key, "TemplateValues") == 0) {
        g_valuesOwed = false;
        g_stepsUnwritten = 0;
    }
    WritePrivateProfileStringA(kIniSection, key, value, s->IniFileName);
}

// Each key as its row says, in the order given: a key new to the file goes at the end.
void WriteKeys(const ScanSettings* s, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const IniKey* k = FindIniKey(key);
        const char* field = reinterpret_cast<const char*>(s) + k->offset;
        if (k->kind == IniKind::Text) {
            WriteText(s, key, field);
            continue;
        }
        int32_t n;
        memcpy(&n, field, sizeof n);
        char text[16];
        if (k->kind == IniKind::Switch) lstrcpynA(text, n ? "ON" : "OFF", sizeof text);
        else wsprintfA(text, "%d", n);
        WriteText(s, key, text);
    }
}
}  // namespace

int SaveImageOptions(const ScanSettings* s) {
    WriteKeys(s, {"Mirror", "Invert", "DataRotation", "RasterRotation"});
    return 1;
}

int SaveAllOptions(const ScanSettings* s) {
    WriteKeys(s, {"BatchScan", "Multipage", "AutoDeskew", "AutoDespeckle", "Review", "AutoName"});
    SaveNaming(s);
    WriteKeys(s, {"BilevelFormat", "GrayscaleFormat", "BilevelFormatList", "GrayscaleFormatList", "BilevelSaveExt",
                  "GrayscaleSaveExt"});
    return SaveImageOptions(s);
}

int SaveSavePath(const ScanSettings* s) {
    WriteKeys(s, {"SavePath"});
    return 1;
}

int SaveNaming(const ScanSettings* s) {
    WriteKeys(s, {"FileName", "FileTemplate", "TemplateValues"});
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
    if (strcmp(before.FileName, s->FileName) != 0) {
        if (s == g_runSettings) {
            CopyText(g_owedFileName, s->FileName);
            g_fileNameOwed = true;
        } else {
            WriteKeys(s, {"FileName"});
        }
    }
    if (strcmp(before.FileTemplate, s->FileTemplate) != 0) WriteKeys(s, {"FileTemplate"});
    if (strcmp(before.TemplateValues, s->TemplateValues) != 0) {
        if (s == g_runSettings && ++g_stepsUnwritten < kStepsPerValuesWrite) {
            CopyText(g_owedValues, s->TemplateValues);
            g_valuesOwed = true;
        } else {
            WriteKeys(s, {"TemplateValues"});
        }
    }
    return 1;
}

void WriteOwedNamingKeys() {
    // The step's own values, as the step would have written them: the name in the
    // record may have been set back to the page's since.
    if (g_valuesOwed) WriteText(g_runSettings, "TemplateValues", g_owedValues);
    if (g_fileNameOwed) WriteText(g_runSettings, "FileName", g_owedFileName);
}

FileNameAtRunEnd::FileNameAtRunEnd(const ScanSettings* s) {
    g_runSettings = s;
    g_fileNameOwed = false;
    g_valuesOwed = false;
    g_stepsUnwritten = 0;
}

FileNameAtRunEnd::~FileNameAtRunEnd() {
    WriteOwedNamingKeys();
    g_runSettings = nullptr;
}
