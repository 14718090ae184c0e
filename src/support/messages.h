// Message boxes and strings from the module's string table.
#pragma once
#include <windows.h>
#include <cstdint>

// A text reference: a value with the upper 16 bits zero is a string
// identifier, anything else the address of a text.
typedef const char* TextRef;
inline TextRef StringId(unsigned id) { return reinterpret_cast<TextRef>(static_cast<uintptr_t>(id)); }
inline bool IsStringId(TextRef ref) { return (reinterpret_cast<uintptr_t>(ref) >> 16) == 0; }

constexpr size_t kMessageBytes = 256;

void SetMessageContext(HINSTANCE instance, HWND owner, TextRef caption);
HINSTANCE MessageInstance();
HWND MessageOwner();
// The scan dialog owns error boxes while it exists.
void SetScanDialogWindow(HWND dialog);
HWND ScanDialogWindow();

const char* LoadMessageString(unsigned id);
// Resolves a reference: loads an identifier, or returns the text itself.
const char* ResolveText(TextRef ref);
// Formats like wvsprintf into out (kMessageBytes), cut to 255 characters.
void FormatMessageText(char* out, TextRef format, va_list args);
void FormatText(char (&out)[kMessageBytes], TextRef format, ...);

void ShowError(TextRef message, ...);
void ShowWarning(TextRef message, ...);
// A question with Yes and No; true for Yes.
bool AskYesNo(HWND owner, TextRef message, ...);

LONG CentreWindow(HWND window);
BOOL EnableControl(HWND dialog, int controlId, int enable);
