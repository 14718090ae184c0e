// A Windows program of the build started from a test, its standard output and
// error caught in a file, waited for with a limit.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace testsupport {

struct ProgramRun {
    bool ran = false;    // started and its output read back
    DWORD exitCode = 0;  // 99 when the limit ended it
    std::string out;     // standard output and error together
};

// Runs `commandLine` in `directory`, its output into `outFile`; a program that
// outlives `limitMs` is ended, so a hang fails the test instead of the suite.
// `during` runs once the program has started, with its process.
ProgramRun RunProgram(const std::string& commandLine, const std::string& directory, const std::string& outFile,
                      DWORD limitMs, const std::function<void(HANDLE process)>& during = {});

// The folder of the running test program (the build's bin folder).
std::string ProgramFolder();

}  // namespace testsupport
