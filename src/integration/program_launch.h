// Starting a custom program and waiting, in an invisible modal dialog, until its
// main window has come and gone.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "support/failure.h"

constexpr int kWaitDialogTemplate = 118;

// Room for a quoted module name, a blank and a quoted path with its options.
constexpr size_t kCommandLineBytes = 1024;

// Puts SystemDir in front of a module name without a backslash, then makes the
// whole name upper case, both in place; false (name untouched) when it would not fit.
bool CompleteModuleName(char* module, size_t moduleBytes);

// Copies a path for a command line: in double quotes when it holds a blank or
// a tab, or always. False when it holds a double quote (no Windows path does) or is cut.
bool QuoteCommandPath(char* out, size_t outBytes, const char* path, bool always = false);

// True when the program is a batch file, which the command interpreter runs.
bool RunsThroughInterpreter(const char* module);

// Formats a string of the table (a command line form) with vsnprintf; false when cut.
bool FormatTableText(char* out, size_t outBytes, unsigned formatId, ...);

// 1 when the program was started and its window came and went; 0 otherwise,
// why saying so when it did not start (message 63 with the command line, for
// the box and the log). The module name is completed in the caller's buffer.
int32_t RunProgram(char* module, size_t moduleBytes, const char* arguments, const char* windowTitle, Failure& why);
template <size_t N>
int32_t RunProgram(char (&module)[N], const char* arguments, const char* windowTitle, Failure& why) {
    return RunProgram(module, N, arguments, windowTitle, why);
}

// A command line that is not run, refused as a failed start (why: message 63); 0.
// The module name is completed like RunProgram does, so the report names the same program.
int32_t RefuseProgram(char* module, size_t moduleBytes, const char* arguments, Failure& why);

// The first top-level window whose title begins with title, or 0.
HWND FindWindowByTitle(const char* title);

extern "C" {
INT_PTR CALLBACK ExecWaitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK cbEnumProc(HWND window, LPARAM title);
}
