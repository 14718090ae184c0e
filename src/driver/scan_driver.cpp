/*
 * Binds the driver's exports by ordinal into one shared table and looks up its scan dialog
 * template through that table, so a first binding must succeed before any lookup, or the GetInfo
 * slot is still null. One loaded template is held at a time, together with the module it came
 * from.
 */
#include "scan_driver.h"


#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
ScanDriverTable g_table;
HGLOBAL g_template;
HMODULE g_templateModule;

template <typename Fn>
bool BindEntry(HMODULE driver, int ordinal, Fn& slot) {
    // A null driver is logged like a missing ordinal.
    FARPROC entry = driver ? GetProcAddress(driver, MAKEINTRESOURCEA(ordinal)) : nullptr;
    if (!entry) {
        WriteLogLine(kLogError, StringId(IDS_NO_ORDINAL), ordinal, Settings().ScanDriver);
        return false;
    }
    slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(entry));
    return true;
}
}  // namespace

ScanDriverTable& DriverTable() { return g_table; }

int BindScanDriver(HMODULE driver, ScanDriverTable& table) {
    ChangeDirectory(Settings().SystemDir);
    // Works on a copy: if ordinal 20 is missing, the entries bound for 9 to 19 are discarded and
    // the caller's table stays as it was.
    ScanDriverTable bound = table;
    // In ordinal order, so the first missing ordinal is the one logged.
#define SCAN_DRIVER_BIND(ordinal, name, ...) \
    if (!BindEntry(driver, ordinal, bound.name)) return 0;
    SCAN_DRIVER_ENTRIES(SCAN_DRIVER_BIND)
#undef SCAN_DRIVER_BIND
    table = bound;
    return 1;
}

HGLOBAL FindScanDialogTemplate(const char* scannerType, int number, char* name, size_t nameBytes) {
    DriverInfo info{};
    DriverTable().GetInfo(&info);
    HMODULE resources = info.ResourceModule;

    char tried[kMessageBytes];
    wsprintfA(tried, LoadMessageString(IDS_NAME_NUMBER), LoadMessageString(IDS_SCANDLG), number);
    HRSRC found = FindResourceA(resources, tried, RT_DIALOG);
    if (!found) {
        char type[129];
        CopyText(type, scannerType);
        wsprintfA(tried, LoadMessageString(IDS_NAME_UNDERSCORE_NUMBER), type, number);
        found = FindResourceA(resources, tried, RT_DIALOG);
    }
    CopyTextN(name, nameBytes, tried);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(resources, found);
    if (!loaded) return nullptr;
    // Only now is the old template let go; a failed lookup leaves it held. The returned handle is
    // the held one, so the next successful lookup frees it.
    ReleaseScanDialogTemplate();
    g_template = loaded;
    g_templateModule = resources;
    return loaded;
}

const DLGTEMPLATE* ScanDialogTemplate() {
    return g_template ? static_cast<const DLGTEMPLATE*>(LockResource(g_template)) : nullptr;
}

HMODULE ScanDialogTemplateModule() { return g_templateModule; }

void ReleaseScanDialogTemplate() {
    if (g_template) FreeResource(g_template);
    g_template = nullptr;
}
