// The AcceptProc, RejectProc and ScanProc hooks: library functions or programs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/failure.h"

// Each returns the procedure's result, 1 when none is set, 0 on failure; why
// tells a module that did not load or a program that did not start, and stays
// as it was when the procedure itself answered 0.
int32_t RunAcceptProc(const char* fileName, uint16_t count, Failure& why);
int32_t RunRejectProc(Failure& why);
int32_t RunScanProc(void* request, Failure& why);

// module is a procedure module field (257 bytes); it is completed with SystemDir
// and made upper case in place. 1 when loaded and the function found, else 0 (logged).
int LoadCustomModule(char* module, const char* function);
int LoadCustomModule(char* module, size_t moduleBytes, const char* function);
void FreeCustomModule();
