#include "host_process.h"

#include <algorithm>
#include <sstream>

#include "temp_files.h"

namespace testsupport {
namespace {

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n < sizeof path ? n : 0);
    return p.substr(0, p.find_last_of('\\'));
}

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
    std::string scriptFile = workDir + "\\run.script", outFile = workDir + "\\run.out";
    if (!WriteTextFile(scriptFile, script)) return run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = "\"" + ProgramFolder() + "\\scanhost.exe\" --ini \"" + ini + "\" --driver " + driver +
                          " --timeout 90 --script \"" + scriptFile + "\"";
    PROCESS_INFORMATION pi{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, workDir.c_str(), &si, &pi);
    CloseHandle(out);
    if (!started) return run;
    if (during) during(pi.hProcess);
    // Beyond scanhost's own watchdog: a hang fails here instead of stalling the suite.
    if (WaitForSingleObject(pi.hProcess, 150000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine may close the ended program's handles a moment after it reports the end.
    for (int i = 0; i < 100; ++i) {
        HANDLE alone = CreateFileA(outFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (alone != INVALID_HANDLE_VALUE) {
            CloseHandle(alone);
            break;
        }
        Sleep(50);
    }
    run.ran = ReadWholeFile(outFile, &run.out);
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
