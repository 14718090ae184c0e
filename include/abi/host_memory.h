// The host's memory manager (Mivora22). Blocks cross in both directions: the
// host allocates the InitialParameters block, the module the file name of
// message 2224; whoever receives a block frees it with RMM_Free.
#pragma once
#include <windows.h>

#include "contract.h"

ABI_BEGIN
void* WINAPI RMM_CallocName(UINT count, UINT size, const char* source, int line);
void* WINAPI RMM_AllocName(UINT count, UINT size, const char* source, int line);
int WINAPI RMM_Free(void* block);
ABI_END
