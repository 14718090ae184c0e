#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "host/host_suite.h"
#include "format_list.h"
#include "ini_keys.h"
#include "settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
ScanSettings g_settings;

void CheckRotation(int32_t& rotation, FailureList& resets) {
    if (rotation % 90 == 0 && rotation / 90 >= 0 && rotation / 90 <= 3) return;
    resets.Add(MakeFailure(FailureCode::SettingReset, IDS_ROTATION_INCORRECT));
    rotation = 0;
}

// Reads one INI file; every key of section "Scan".
class IniReader {
public:
    explicit IniReader(const char* file) : file_(file) {}

    // The key's field of s from its row; text is the default of a text without one.
    // A value out of range takes the default and joins resets.
    void Load(const IniKey& k, ScanSettings* s, const char* text, FailureList& resets) {
        char* field = reinterpret_cast<char*>(s) + k.offset;
        if (k.kind == IniKind::Text) {
            char value[1025];
            size_t width = k.width ? k.width : k.bytes - 1;
            GetPrivateProfileStringA(kIniSection, k.key, k.text ? k.text : text, value, static_cast<DWORD>(width + 1),
                                     file_);
            CopyTextN(field, k.bytes, value);
            return;
        }
        int32_t n = k.kind == IniKind::Switch ? Switch(k.key, k.number != 0) : Number(k.key, k.number);
        if (k.kind == IniKind::Rotation) CheckRotation(n, resets);
        memcpy(field, &n, sizeof n);
    }

    // At most width characters of the value, the default when the key is absent.
    template <size_t N>
    void Text(const char* key, const char* def, char (&field)[N], size_t width = N - 1) {
        char value[1025];
        GetPrivateProfileStringA(kIniSection, key, def, value, static_cast<DWORD>(width + 1), file_);
        CopyText(field, value);
    }
    int32_t Number(const char* key, int def) {
        return static_cast<int32_t>(GetPrivateProfileIntA(kIniSection, key, def, file_));
    }
    // The default goes in as text, so an absent key and a written one take the same path. A
    // present value other than "ON", such as "1" or "yes", reads as off.
    int32_t Switch(const char* key, bool def) {
        char value[16];
        GetPrivateProfileStringA(kIniSection, key, def ? "ON" : "OFF", value, sizeof value, file_);
        return SwitchValue(value);
    }
    // A module and a function name, separated by commas, blanks or tabs.
    template <size_t N>
    void Procedure(const char* key, int32_t& set, char (&module)[N], char (&function)[N]) {
        char value[257];
        GetPrivateProfileStringA(kIniSection, key, "", value, sizeof value, file_);
        // This points into the ring of loaded strings and stays valid here because no further
        // string is loaded before the last use.
        const char* seps = LoadMessageString(IDS_SEPARATORS);
        const char* start = value + strspn(value, seps);
        size_t len = strcspn(start, seps);
        set = len ? 1 : 0;
        // Without a name only the flag is cleared; module and function keep their former contents.
        if (!set) return;
        // The size counts the terminator. For "HOST,Accept" len is 4, so a size of 5 copies
        // "HOST"; the separators are then skipped and the remainder, "Accept", becomes the
        // function. A module name too long for its field is cut at N - 1 characters.
        CopyTextN(module, len + 1 < N ? len + 1 : N, start);
        const char* rest = start + len;
        CopyText(function, rest + strspn(rest, seps));
    }

private:
    const char* file_;
};

}  // namespace

ScanSettings& Settings() { return g_settings; }

int SwitchValue(const char* text) { return text && lstrcmpiA(text, "ON") == 0 ? 1 : 0; }

bool DefaultIniFileName(char (&out)[129]) {
    out[0] = '\0';
    char module[kPathBytes];
    DWORD n = GetModuleFileNameA(ModuleInstance(), module, 129);
    // A return equal to the buffer size means the path was cut, and a cut path would name the
    // wrong file.
    if (n == 0 || n >= 129) return false;
    module[n] = '\0';
    *ExtensionOf(module) = '\0';
    char name[kPathBytes];
    CopyText(name, module);
    if (!AppendText(name, LoadMessageString(IDS_INI_EXT))) return false;

    OFSTRUCT found{};
    found.cBytes = sizeof found;
    // Only the file part is passed, which makes OpenFile go through its search directories;
    // OF_EXIST closes the file again at once. If the search finds nothing, the name beside the
    // module is used, even though no such file need exist yet.
    if (OpenFile(FilePartOf(name), &found, OF_EXIST) != HFILE_ERROR) return CopyText(out, found.szPathName);
    return CopyText(out, name);
}

namespace {
// The module's own folder, split by the host: the default of SavePath.
void DefaultSavePath(char (&out)[kPathBytes]) {
    char module[kPathBytes] = "";
    DWORD n = GetModuleFileNameA(ModuleInstance(), module, kPathBytes - 1);
    module[n < kPathBytes ? n : kPathBytes - 1] = '\0';
    char directory[kPathBytes] = "";
    FLR_SplitPath(module, directory, nullptr);
    directory[sizeof directory - 1] = '\0';
    // The host may keep the backslash on a split directory; the default save path has
    // none, but a root ("C:\\", "\\") keeps its own.
    size_t len = strlen(directory);
    if (len > 1 && directory[len - 1] == '\\' && directory[len - 2] != ':') directory[len - 1] = '\0';
    CopyText(out, directory);
}
}  // namespace

int LoadScanSettings(ScanSettings* s, const char* iniFileName, FailureList& resets) {
    // A name the record cannot hold whole would name another file: no file is touched.
    if (iniFileName && strlen(iniFileName) >= sizeof s->IniFileName) return 0;
    // A run under way may reload the record: the file must hold its last name first.
    WriteOwedNamingKeys();
    if (iniFileName) {
        CopyText(s->IniFileName, iniFileName);
    } else if (!DefaultIniFileName(s->IniFileName)) {
        return 0;
    }
    const char* ini = s->IniFileName;

    char moduleDir[kPathBytes] = "";
    DefaultSavePath(moduleDir);

    WritePrivateProfileStringA(kIniSection, "NeverUsed", nullptr, ini);

    CopyText(s->SystemDir, SEL_GetSystemPath());
    size_t len = strlen(s->SystemDir);
    if (len && s->SystemDir[len - 1] != '\\') AppendText(s->SystemDir, "\\");
    WritePrivateProfileStringA(kIniSection, "SystemDir", s->SystemDir, ini);

    IniReader r(ini);
    for (size_t i = 0; i < kIniKeyCount; ++i) {
        const IniKey& k = kIniKeys[i];
        char found[kPathBytes] = "";
        if (k.kind == IniKind::Text && !k.text) {
            if (!k.extensionOf) {
                CopyText(found, moduleDir);
            } else {
                int32_t code;
                memcpy(&code, reinterpret_cast<const char*>(s) + k.extensionOf, sizeof code);
                CopyTextN(found, 4, ExtensionOfFormat(code));
            }
        }
        r.Load(k, s, found, resets);
    }
    r.Procedure("AcceptProc", s->AcceptProcSet, s->AcceptProcModule, s->AcceptProcFunction);
    r.Procedure("RejectProc", s->RejectProcSet, s->RejectProcModule, s->RejectProcFunction);
    r.Procedure("ScanProc", s->ScanProcSet, s->ScanProcModule, s->ScanProcFunction);
    r.Procedure("AcceptMPProc", s->AcceptMPProcSet, s->AcceptMPProcModule, s->AcceptMPProcFunction);
    r.Procedure("RejectMPProc", s->RejectMPProcSet, s->RejectMPProcModule, s->RejectMPProcFunction);
    s->ImageLoadWait = static_cast<uint16_t>(r.Number("ImageLoadWait", 30));
    char timeout[257];
    r.Text("DdeTimeout", "120", timeout);
    s->DdeTimeout = static_cast<uint32_t>(atol(timeout)) * 1000u;
    char driver[129];
    r.Text("ScanDriver", "", driver);
    CopyText(s->ScanDriver, FilePartOf(driver));
    return 1;
}
