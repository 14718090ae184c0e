// A driver's Setup... button: the module's Setup Options procedure (its
// export 17) run on the driver's SETUPOPTIONS template, with a table of the
// driver's own entry points as the module keeps one.
#pragma once
#include <windows.h>

// `inDriver` is any address inside the driver DLL; nothing happens when the
// scan dialog's procedure is not the module's or the template is missing.
void ShowSetupOptions(HWND scanDialog, const void* inDriver);
