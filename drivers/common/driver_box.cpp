/*
 * Holds the caller until the operator dismisses the warning box.
 */
#include "driver_box.h"

void ShowDriverBox(HWND owner, const char* caption, const char* text) {
    MessageBoxA(owner && IsWindow(owner) ? owner : nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
}
