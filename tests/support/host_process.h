// The sample host (scanhost.exe beside the test program) run as a separate
// process with an INI file, a driver and a script, and what it left.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct HostRun {
    bool ran = false;
    DWORD exitCode = 0;
    std::string out;                 // scanhost's standard output
    std::vector<std::string> pages;  // files in the scans folder, by name
};

// Runs in `workDir` (script and output files go there); `during` runs while it does,
// with scanhost's process.
HostRun RunScanHost(const std::string& ini, const std::string& driver, const std::string& script,
                    const std::string& workDir, const std::string& scansDir,
                    const std::function<void(HANDLE process)>& during = {});

// The lines of scanhost's output that report a dialog, joined.
std::string DialogLines(const std::string& out);

}  // namespace testsupport
