// Strings from the module's string table and what the boxes are made of;
// the boxes themselves are the dialogs layer's (dialogs/message_boxes.h).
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
// The caption of every box, as the host gave it.
TextRef MessageCaption();
// The scan dialog owns error boxes while it exists.
void SetScanDialogWindow(HWND dialog);
HWND ScanDialogWindow();

const char* LoadMessageString(unsigned id);
// Resolves a reference: loads an identifier, or returns the text itself.
const char* ResolveText(TextRef ref);
// Formats like wvsprintf into out (kMessageBytes), cut to 255 characters.
void FormatMessageText(char* out, TextRef format, va_list args);
void FormatText(char (&out)[kMessageBytes], TextRef format, ...);

LONG CentreWindow(HWND window);
BOOL EnableControl(HWND dialog, int controlId, int enable);
