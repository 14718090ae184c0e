#include "setup_options_launch.h"

#include "abi/driver_records.h"

namespace {
HMODULE ModuleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}
}  // namespace

void ShowSetupOptions(HWND scanDialog, const void* inDriver) {
    constexpr int kSetupOptionsProcOrdinal = 17;
    HMODULE driver = ModuleOf(inDriver);
    HMODULE module = ModuleOf(reinterpret_cast<const void*>(GetWindowLongPtrA(scanDialog, DWLP_DLGPROC)));
    if (!driver || !module || module == driver) return;
    FARPROC proc = GetProcAddress(module, MAKEINTRESOURCEA(kSetupOptionsProcOrdinal));
    HRSRC found = FindResourceA(driver, "SETUPOPTIONS", MAKEINTRESOURCEA(5));
    HGLOBAL loaded = found ? LoadResource(driver, found) : nullptr;
    const DLGTEMPLATE* layout = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!proc || !layout) return;
    // The dialog holds the table's address while it is open.
    static FARPROC table[kDriverSlots + 1];
    for (int k = 1; k <= kDriverSlots; ++k)
        table[k] = GetProcAddress(driver, MAKEINTRESOURCEA(kFirstDriverOrdinal + k - 1));
    DialogBoxIndirectParamA(module, layout, scanDialog, reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(proc)),
                            reinterpret_cast<LPARAM>(table));
}
