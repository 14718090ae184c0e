// Service state that is not user interface: the host's window, the last error
// code and the host's InitialParameters block.
#pragma once
#include <windows.h>
#include <cstdint>

#include "abi/initial_parameters.h"
#include "abi/last_error.h"

// The window the host opened the services with.
HWND HostWindow();
void SetHostWindow(HWND window);

int32_t LastError();
void SetLastErrorCode(int32_t code);

// Word of the InitialParameters copy, 0 when there is none.
uint32_t InitialParameterWord(int word);
// Text a word of the copy points to, or null.
const char* InitialParameterText(int word);
// The copy in force (a host memory block), or null.
uint32_t* InitialParameters();
// Takes over copy (or null), releasing the one before.
void ReplaceInitialParameters(uint32_t* copy);
void ReleaseInitialParameters();
