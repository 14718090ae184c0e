#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "host/host_suite.h"
#include "format_list.h"
#include "settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
ScanSettings g_settings;

const char kSection[] = "Scan";
const char kDefaultBilevelList[] =
    "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
    "25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, "
    "47, 48, 49";
const char kDefaultGrayscaleList[] = "6, 7, 20, 21, 32, 33, 34, 35, 36, 37, 38, 39";

// Reads one INI file; every key of section "Scan".
class IniReader {
public:
    explicit IniReader(const char* file) : file_(file) {}

    // At most width characters of the value, the default when the key is absent.
    template <size_t N>
    void Text(const char* key, const char* def, char (&field)[N], size_t width = N - 1) {
        char value[1025];
        GetPrivateProfileStringA(kSection, key, def, value, static_cast<DWORD>(width + 1), file_);
        CopyText(field, value);
    }
    int32_t Number(const char* key, int def) {
        return static_cast<int32_t>(GetPrivateProfileIntA(kSection, key, def, file_));
    }
    int32_t Switch(const char* key, bool def) {
        char value[16];
        GetPrivateProfileStringA(kSection, key, def ? "ON" : "OFF", value, sizeof value, file_);
        return SwitchValue(value);
    }
    // A module and a function name, separated by commas, blanks or tabs.
    template <size_t N>
    void Procedure(const char* key, int32_t& set, char (&module)[N], char (&function)[N]) {
        char value[257];
        GetPrivateProfileStringA(kSection, key, "", value, sizeof value, file_);
        const char* seps = LoadMessageString(IDS_SEPARATORS);
        const char* start = value + strspn(value, seps);
        size_t len = strcspn(start, seps);
        set = len ? 1 : 0;
        if (!set) return;
        CopyTextN(module, len + 1 < N ? len + 1 : N, start);
        const char* rest = start + len;
        CopyText(function, rest + strspn(rest, seps));
    }

private:
    const char* file_;
};

void CheckRotation(int32_t& rotation) {
    if (rotation % 90 == 0 && rotation / 90 >= 0 && rotation / 90 <= 3) return;
    ShowError(StringId(IDS_ROTATION_INCORRECT));
    rotation = 0;
}
}  // namespace

ScanSettings& Settings() { return g_settings; }

int SwitchValue(const char* text) { return text && lstrcmpiA(text, "ON") == 0 ? 1 : 0; }

bool DefaultIniFileName(char (&out)[129]) {
    out[0] = '\0';
    char module[kPathBytes];
    DWORD n = GetModuleFileNameA(ModuleInstance(), module, 129);
    if (n == 0 || n >= 129) return false;
    module[n] = '\0';
    *ExtensionOf(module) = '\0';
    char name[kPathBytes];
    CopyText(name, module);
    if (!AppendText(name, LoadMessageString(IDS_INI_EXT))) return false;

    OFSTRUCT found{};
    found.cBytes = sizeof found;
    if (OpenFile(FilePartOf(name), &found, OF_EXIST) != HFILE_ERROR) return CopyText(out, found.szPathName);
    return CopyText(out, name);
}

int LoadScanSettings(ScanSettings* s, const char* iniFileName) {
    if (iniFileName) {
        CopyText(s->IniFileName, iniFileName);
    } else if (!DefaultIniFileName(s->IniFileName)) {
        return 0;
    }
    const char* ini = s->IniFileName;

    char module[kPathBytes] = "", moduleDir[kPathBytes] = "";
    DWORD n = GetModuleFileNameA(ModuleInstance(), module, kPathBytes - 1);
    module[n < kPathBytes ? n : kPathBytes - 1] = '\0';
    FLR_SplitPath(module, moduleDir, nullptr);

    WritePrivateProfileStringA(kSection, "NeverUsed", nullptr, ini);

    CopyText(s->SystemDir, SEL_GetSystemPath());
    size_t len = strlen(s->SystemDir);
    if (len && s->SystemDir[len - 1] != '\\') AppendText(s->SystemDir, "\\");
    WritePrivateProfileStringA(kSection, "SystemDir", s->SystemDir, ini);

    IniReader r(ini);
    s->X = r.Number("X", 0);
    s->Y = r.Number("Y", 0);
    r.Text("SavePath", moduleDir, s->SavePath);
    s->BilevelFormat = r.Number("BilevelFormat", 1);
    s->GrayscaleFormat = r.Number("GrayscaleFormat", 32);
    r.Text("BilevelFormatList", kDefaultBilevelList, s->BilevelFormatList);
    r.Text("GrayscaleFormatList", kDefaultGrayscaleList, s->GrayscaleFormatList);
    char ext[4];
    CopyText(ext, ExtensionOfFormat(s->BilevelFormat));
    r.Text("BilevelSaveExt", ext, s->BilevelSaveExt);
    CopyText(ext, ExtensionOfFormat(s->GrayscaleFormat));
    r.Text("GrayscaleSaveExt", ext, s->GrayscaleSaveExt);
    s->RasterRotation = r.Number("RasterRotation", 0);
    CheckRotation(s->RasterRotation);
    s->DataRotation = r.Number("DataRotation", 0);
    CheckRotation(s->DataRotation);
    s->Mirror = r.Switch("Mirror", false);
    s->Invert = r.Switch("Invert", false);
    s->AutoName = r.Switch("AutoName", true);
    r.Text("FileName", "SCAN0000", s->FileName, 8);
    r.Text("FileTemplate", "SCAN####", s->FileTemplate);
    r.Text("TemplateValues", "0000", s->TemplateValues);
    r.Text("MultipageSaveExt", "DAS", s->MultipageSaveExt);
    s->AutoViewRemote = r.Switch("AutoViewRemote", false);
    s->BatchScan = r.Switch("BatchScan", false);
    s->Multipage = r.Switch("Multipage", false);
    s->AutoDespeckle = r.Switch("AutoDespeckle", false);
    s->AutoDeskew = r.Switch("AutoDeskew", false);
    s->Review = r.Switch("Review", true);
    s->AutoAccept = r.Switch("AutoAccept", true);
    r.Procedure("AcceptProc", s->AcceptProcSet, s->AcceptProcModule, s->AcceptProcFunction);
    r.Procedure("RejectProc", s->RejectProcSet, s->RejectProcModule, s->RejectProcFunction);
    r.Procedure("ScanProc", s->ScanProcSet, s->ScanProcModule, s->ScanProcFunction);
    r.Procedure("AcceptMPProc", s->AcceptMPProcSet, s->AcceptMPProcModule, s->AcceptMPProcFunction);
    r.Procedure("RejectMPProc", s->RejectMPProcSet, s->RejectMPProcModule, s->RejectMPProcFunction);
    r.Text("ImagePath", "C:\\MIVORA\\MIVORA.EXE", s->ImagePath);
    s->ImageLoadWait = static_cast<uint16_t>(r.Number("ImageLoadWait", 30));
    s->ImageRun = r.Switch("ImageRun", false);
    s->ImageTerminate = r.Switch("ImageTerminate", false);
    char timeout[257];
    r.Text("DdeTimeout", "120", timeout);
    s->DdeTimeout = static_cast<uint32_t>(atol(timeout)) * 1000u;
    s->ImageIgnore = r.Switch("ImageIgnore", false);
    r.Text("ScannerType", "", s->ScannerType);
    char driver[129];
    r.Text("ScanDriver", "", driver);
    CopyText(s->ScanDriver, FilePartOf(driver));
    s->DialogTemplate = r.Number("DialogTemplate", 1);
    r.Text("LogFile", "", s->LogFile);
    r.Text("LogTypes", "", s->LogTypes);
    s->Debug = r.Switch("Debug", false);
    return 1;
}
