// A dialog's control by its number, found once: under Wine each GetDlgItem lists
// the dialog's children in a round trip to the server, and a scan run asks for
// the same few controls on every page.
#pragma once
#include <windows.h>

// GetDlgItem's answer; a control that has gone since is looked up again.
HWND DialogItem(HWND dialog, int id);
