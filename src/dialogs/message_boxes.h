// The module's message boxes, built from its string table and the caption the
// host gave. Only the dialogs layer and those above it show a box: the layers
// below return a Failure instead (support/failure.h).
#pragma once
#include <windows.h>

#include "support/messages.h"

// An error box: the scan dialog owns it while it exists, else the message owner.
void ShowError(TextRef message, ...);
void ShowWarning(TextRef message, ...);
// A question with Yes and No; true for Yes.
bool AskYesNo(HWND owner, TextRef message, ...);
