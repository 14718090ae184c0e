// The script language of --script: one step a line.
//
//   open                     the opening SCN_OnScan call (as Scan > Scan...)
//   close                    click Cancel (2) in the scan dialog
//   click <id>               click a button of the dialog in front
//   set <id> <text>          type into a control (edits also report losing the focus)
//   check <id> on|off        bring a check box to that state with a click
//   select <id> <text>       pick a list item (exact text, else the first that starts so)
//   param set <id> <value>   SCN_SetScanParameter; fails unless it returns 0
//   param get <id> [value]   SCN_GetScanParameter; with a value, fails unless it matches
//   version                  SCN_GetCurrentScanVersion
//   answer <button>          the next modal dialog or message box gets this button
//                            (a number, or ok, cancel, yes, no, abort, retry, ignore)
//   wait <ms>                let the program run that long
//   wait-file <path>         wait until the file exists (a handshake with a caller)
//   wait-idle                wait until a scan run has ended (Scan reads "&Scan" again)
//   hold                     the next click is followed by a hold: the first message pump
//                            that runs after the click (a scan run's, after its first page
//                            request) waits until `release`; the steps go on meanwhile
//   release                  end the hold
//   expect-window [caption]  a dialog is in front; prints its caption and rectangle
//   expect-modal [caption]   the same for a dialog other than the scan dialog
//   expect-closed            the closing call has been made and no dialog is left
//   echo <text>              print the text
//   quit                     end the script here
//
// Blank lines and lines starting with # are skipped. A text may be put in double
// quotes to keep blanks at its ends or to give an empty text.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum class Verb {
    Open, Close, Click, Set, Check, Select, ParamSet, ParamGet, Version, Answer,
    Wait, WaitFile, WaitIdle, Hold, Release, ExpectWindow, ExpectModal, ExpectClosed, Echo, Quit
};

struct Step {
    int line = 0;
    Verb verb = Verb::Quit;
    int id = 0;            // control, parameter or button
    bool on = false;       // check
    bool hasText = false;  // param get with an expected value; expect-* with a caption
    std::string text;
    DWORD ms = 0;          // wait
    std::string source;    // the line as written, for the report
};

// The whole script, or false with "line N: why" in *error.
bool ParseScript(const std::string& text, std::vector<Step>* steps, std::string* error);
// The script file's text ("-": standard input); false when it cannot be read.
bool ReadScriptText(const char* path, std::string* text);
