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

// While one lives, the first error box is kept back, so that its owner can tell
// it in one box with what followed; a kept text nobody took is shown at the end.
class HeldError {
public:
    explicit HeldError(bool hold);
    ~HeldError();
    HeldError(const HeldError&) = delete;
    HeldError& operator=(const HeldError&) = delete;
    bool Held() const { return held_; }
    const char* Text() const { return text_; }
    // The thread's last error when the box was asked for.
    DWORD Error() const { return error_; }
    // The owner tells the text itself.
    void Take() { held_ = false; }
    void Keep(const char* text, DWORD error);

private:
    HeldError* previous_;
    bool active_;
    bool held_ = false;
    char text_[kMessageBytes] = "";
    DWORD error_ = 0;
};
void ShowWarning(TextRef message, ...);
// A question with Yes and No; true for Yes.
bool AskYesNo(HWND owner, TextRef message, ...);

LONG CentreWindow(HWND window);
BOOL EnableControl(HWND dialog, int controlId, int enable);
