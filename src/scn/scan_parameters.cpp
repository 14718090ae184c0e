#include "abi/scan_services.h"

#include "iscan/scan_parameters.h"

extern "C" {

int32_t WINAPI SCN_SetScanParameter(int32_t id, const char* value) { return SetScanParameter(id, value); }

int32_t WINAPI SCN_GetScanParameter(int32_t id, char* buffer) { return GetScanParameter(id, buffer); }

}  // extern "C"
