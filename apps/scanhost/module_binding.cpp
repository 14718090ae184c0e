/*
 * Loads libraries by name and fills a ScanServices table from their exports. The bound pointers
 * are usable only while the LoadedLibrary behind the module handle keeps it loaded, so the guard
 * must outlive the table's last call.
 */
#include "module_binding.h"

namespace {
template <typename Fn>
void Bind(HMODULE module, const char* name, Fn* slot, const char** missing) {
    // Through void (*)(): FARPROC to a typed entry point without a -Wextra warning.
    *slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    // The first missing name is kept; later failures still leave their slots null.
    if (!*slot && !*missing) *missing = name;
}
}  // namespace

bool LoadedLibrary::Load(const char* name) {
    // A guard holds one library, so loading again releases the earlier one first.
    Free();
    module_ = LoadLibraryA(name);
    return module_ != nullptr;
}

void LoadedLibrary::Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
}

bool BindScanServices(HMODULE module, ScanServices* out, const char** missing) {
    *missing = nullptr;
    // The number after @ is the stdcall argument size in bytes: 12 means three 4-byte arguments.
    Bind(module, "_SCN_OpenScanServices@12", &out->OpenScanServices, missing);
    Bind(module, "_SCN_CloseScanServices@0", &out->CloseScanServices, missing);
    Bind(module, "_SCN_OnScan@12", &out->OnScan, missing);
    Bind(module, "_SCN_GetCurrentScanVersion@4", &out->GetCurrentScanVersion, missing);
    Bind(module, "_SCN_SetInitialParamaters@4", &out->SetInitialParamaters, missing);
    Bind(module, "_SCN_GetInitialParamaters@0", &out->GetInitialParamaters, missing);
    Bind(module, "_SCN_Yield@4", &out->Yield, missing);
    Bind(module, "_SCN_SetScanParameter@8", &out->SetScanParameter, missing);
    Bind(module, "_SCN_GetScanParameter@8", &out->GetScanParameter, missing);
    return *missing == nullptr;
}
