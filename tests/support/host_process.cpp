#include "host_process.h"

#include <algorithm>
#include <sstream>

#include "program_run.h"
#include "temp_files.h"

namespace testsupport {
namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

HostRun RunScanHost(const std::string& ini, const std::string& driver, const std::string& script,
                    const std::string& workDir, const std::string& scansDir,
                    const std::function<void(HANDLE process)>& during) {
    HostRun run;
    std::string scriptFile = workDir + "\\run.script";
    if (!WriteTextFile(scriptFile, script)) return run;
    std::string command = "\"" + ProgramFolder() + "\\scanhost.exe\" --ini \"" + ini + "\" --driver " + driver +
                          " --timeout 90 --script \"" + scriptFile + "\"";
    // Beyond scanhost's own watchdog: a hang fails here instead of stalling the suite.
    ProgramRun program = RunProgram(command, workDir, workDir + "\\run.out", 150000, during);
    run.ran = program.ran;
    run.exitCode = program.exitCode;
    run.out = program.out;
    run.pages = FilesIn(scansDir);
    return run;
}

std::string DialogLines(const std::string& out) {
    std::string lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 7, "dialog:") == 0) lines += line + "\n";
    return lines;
}

}  // namespace testsupport
