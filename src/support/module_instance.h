// The instance of this module, recorded when the process attaches.
#pragma once
#include <windows.h>

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);
