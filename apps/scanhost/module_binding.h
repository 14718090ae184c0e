// The scan services module as the host uses it: loaded by file name, its exports
// bound by their decorated names.
#pragma once
#include <windows.h>

#include "abi/scan_services.h"

// A library loaded by name, freed exactly once when the guard ends.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    ~LoadedLibrary() { Free(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // False with GetLastError() telling why.
    bool Load(const char* name);
    void Free();
    HMODULE Handle() const { return module_; }

private:
    HMODULE module_ = nullptr;
};

// The module's exports, typed from the module's own declarations.
struct ScanServices {
    decltype(&SCN_OpenScanServices) OpenScanServices = nullptr;
    decltype(&SCN_CloseScanServices) CloseScanServices = nullptr;
    decltype(&SCN_OnScan) OnScan = nullptr;
    decltype(&SCN_GetCurrentScanVersion) GetCurrentScanVersion = nullptr;
    decltype(&SCN_SetInitialParamaters) SetInitialParamaters = nullptr;
    decltype(&SCN_GetInitialParamaters) GetInitialParamaters = nullptr;
    decltype(&SCN_Yield) Yield = nullptr;
    decltype(&SCN_SetScanParameter) SetScanParameter = nullptr;
    decltype(&SCN_GetScanParameter) GetScanParameter = nullptr;
};

// Binds every export; false with the first decorated name that is missing in *missing.
bool BindScanServices(HMODULE module, ScanServices* out, const char** missing);
