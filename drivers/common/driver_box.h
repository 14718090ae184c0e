// A driver tells the operator of its own faults, as a real scanner's driver
// does: a warning box over the scan dialog, or ownerless when it is gone.
#pragma once
#include <windows.h>

void ShowDriverBox(HWND owner, const char* caption, const char* text);
