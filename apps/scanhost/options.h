// The command line of scanhost.
#pragma once
#include <windows.h>

struct Options {
    char ini[MAX_PATH] = "";           // full path; beside the program when not given
    char driver[MAX_PATH] = "vscan.dll";
    char script[MAX_PATH] = "";        // empty: no script; "-": standard input
    bool open = false;                 // open the scan dialog at start
    DWORD timeoutMs = 60000;           // watchdog of a script run
};

extern const char kUsage[];

// False with the reason printed; *help set when --help was asked for.
bool ParseOptions(int argc, char** argv, Options* out, bool* help);

// Directory (no final backslash) and file name of a full path; false when it has no directory.
bool SplitFullPath(const char* path, char (&directory)[MAX_PATH], char (&name)[MAX_PATH]);
// The directory of the program file, no final backslash.
bool ProgramDirectory(char (&out)[MAX_PATH]);
