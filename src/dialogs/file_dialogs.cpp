#include "file_dialogs.h"

#include <commdlg.h>
#include <dlgs.h>

#include <cstdio>
#include <cstring>

#include "naming/format_settings.h"
#include "dialogs/failure_report.h"
#include "dialogs/format_combos.h"
#include "dialogs/message_boxes.h"
#include "documents/document_page.h"
#include "settings/format_list.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/mem_blocks.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
// Splits path into directory and file parts; an empty directory becomes SavePath.
void SplitForDialog(const char* path, char* directory, char* file) {
    CopyTextN(directory, kPathBytes, Settings().SavePath);
    SplitPath(path, directory, file, nullptr, nullptr);
}
// Fills the common parts, shows the dialog and releases the filter; false
// without a name (message 33 when no filter could be made).
bool RunSaveDialog(OPENFILENAMEA& ofn, char* chosen, DWORD chosenBytes) {
    DWORD index = 0;
    char extension[4];
    char* filter = BuildFormatFilter(&index, extension, sizeof extension);
    if (!filter) {
        ShowError(StringId(IDS_NO_FILTER));
        return false;
    }
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hInstance = ModuleInstance();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = index;
    ofn.lpstrFile = chosen;
    // Room for any name the user types: one that does not fit a name field is refused whole.
    ofn.nMaxFile = chosenBytes;
    ofn.lpstrDefExt = extension;
    BOOL ok = GetSaveFileNameA(&ofn);
    FreeBlock(filter);
    if (!ok) return false;
    if (strlen(chosen) < 129) return true;
    ShowError(StringId(IDS_CANNOT_OPEN_OUTPUT), chosen);
    return false;
}
}  // namespace

char* BuildFormatFilter(DWORD* index, char* extension, size_t extensionBytes) {
    *index = 0;
    CopyTextN(extension, extensionBytes, "");
    int n = 0;
    const RasterFormatEntry* list = GetRasterFormatList(&n);
    if (!list) return nullptr;
    const ScanSettings& s = Settings();
    size_t bytes = 0;
    for (int i = 0; i < n; ++i)
        if (list[i].RasterType == static_cast<uint32_t>(s.CurrentRasterType))
            bytes += strlen(list[i].Name) + 1 + strlen(list[i].Extension) + 3;
    if (n == 0 || bytes == 0) {
        ShowError(StringId(IDS_NO_FORMATS));
        return nullptr;
    }
    char* filter = static_cast<char*>(AllocBlock(bytes + 1));
    if (!filter) {
        ShowError(StringId(IDS_NO_MEMORY));
        return nullptr;
    }
    char* at = filter;
    DWORD pair = 0;
    for (int i = 0; i < n; ++i) {
        const RasterFormatEntry& e = list[i];
        if (e.RasterType != static_cast<uint32_t>(s.CurrentRasterType)) continue;
        ++pair;
        size_t name = strlen(e.Name) + 1;
        memcpy(at, e.Name, name);
        at += name;
        at += snprintf(at, strlen(e.Extension) + 3, "*.%s", e.Extension) + 1;
        if (e.Code == s.CurrentRasterFormat && !*index) {
            *index = pair;
            CopyTextN(extension, extensionBytes, e.Extension);
        }
    }
    *at = '\0';
    return filter;
}

int ShowSaveAsDialog(char* path, int force, int prompt) {
    ScanSettings& s = Settings();
    if (!force && s.AutoName) return 1;
    char directory[kPathBytes], file[kPathBytes] = "";
    SplitForDialog(path, directory, file);
    char chosen[2 * kPathBytes];
    CopyText(chosen, file);
    OPENFILENAMEA ofn{};
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrInitialDir = directory;
    ofn.lpstrTitle = LoadMessageString(IDS_SAVE_AS_TITLE);
    // The overwrite question is the module's own: the 3.1-style dialog of some platforms
    // ignores OFN_OVERWRITEPROMPT where others ask, so the flag would ask once or never.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    ofn.lpfnHook = SaveAsDlgProc;
    ofn.lpTemplateName = MAKEINTRESOURCEA(kSaveAsTemplate);
    if (!RunSaveDialog(ofn, chosen, sizeof chosen)) {
        if (ofn.lpstrFilter && CommDlgExtendedError()) ShowError(StringId(IDS_SAVE_DIALOG_FAILED));
        return 0;
    }
    // No keeps the file: the name is refused as a cancelled dialog refuses it.
    if (prompt && PathExists(chosen) && !AskYesNo(ofn.hwndOwner, StringId(IDS_FILE_EXISTS_OVERWRITE), chosen))
        return 0;
    if (path == s.FileName) SplitPathIntoSettings(chosen);
    else CopyTextN(path, 129, chosen);
    if (ofn.hwndOwner) SetFocus(ofn.hwndOwner);
    return 1;
}

int AskForOtherName(const RasterPage* page, char* path, int32_t* format) {
    const int32_t inForce = Settings().CurrentRasterFormat;
    if (!ShowSaveAsDialog(path, 1, 1)) return 0;
    const int32_t picked = Settings().CurrentRasterFormat;
    // When the format in force was to be written, a built-in type picked is the one
    // written, if the page can take it; otherwise the one asked for.
    if (!format || *format != inForce || picked == inForce || picked < kFormatCals) return 1;
    Failure refused;
    if (CheckRasterFormat(page, picked, refused)) *format = picked;
    else ReportFailure(refused);
    return 1;
}

int ShowBrowseDialog(HWND owner) {
    ScanSettings& s = Settings();
    char chosen[2 * kPathBytes] = "";
    char name[kPathBytes];
    JoinPath(name, nullptr, s.FileName, s.CurrentSaveExt[0] ? s.CurrentSaveExt : nullptr);
    if (name[0] != '.') CopyText(chosen, name);
    OPENFILENAMEA ofn{};
    ofn.hwndOwner = owner;
    ofn.lpstrInitialDir = s.SavePath;
    ofn.lpstrTitle = LoadMessageString(IDS_BROWSE_TITLE);
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
    ofn.lpfnHook = BrowseDlgProc;
    if (!RunSaveDialog(ofn, chosen, sizeof chosen)) {
        DWORD error = ofn.lpstrFilter ? CommDlgExtendedError() : 0;
        if (error) {
            ShowError(StringId(IDS_BROWSE_FAILED));
            WriteLogLine(kLogError, StringId(IDS_COMMON_DIALOG_ERROR), error);
        }
        return 0;
    }
    SplitPathIntoSettings(chosen);
    SaveNaming(&s);
    if (owner) SetFocus(owner);
    return 1;
}

extern "C" UINT_PTR CALLBACK SaveAsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // An old-style hook gets the dialog itself.
    if (message == WM_INITDIALOG) {
        CentreWindow(dialog);
        OnFormatSelected(dialog, cmb1, edt1);
        SetFocus(GetDlgItem(dialog, edt1));
    } else if (message == WM_COMMAND) {
        if (LOWORD(wParam) == IDOK) ApplySelectedFormat(dialog, cmb1);
        else if (LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) OnFormatSelected(dialog, cmb1, edt1);
    }
    return 0;
}

extern "C" UINT_PTR CALLBACK BrowseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) CentreWindow(dialog);
    else if (message == WM_COMMAND && LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE)
        OnFormatSelected(dialog, cmb1, edt1);
    return 0;
}
