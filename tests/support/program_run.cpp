/*
 * Sends a child process's output to a file, waits for the process up to a limit, then reads the
 * file back once no other handle holds it. The result's ran flag turns true only at that last
 * read, so a file that cannot be made, a failed start and an unreadable file look alike to the
 * caller.
 */
#include "program_run.h"

#include <vector>

#include "temp_files.h"

namespace testsupport {

ProgramRun RunProgram(const std::string& commandLine, const std::string& directory, const std::string& outFile,
                      DWORD limitMs, const std::function<void(HANDLE process)>& during) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    // CreateProcess may write into its command line, so it gets a mutable, terminated copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(), &si, &pi);
    // The child has its own inherited handle; this one would make the exclusive open below fail
    // every time.
    CloseHandle(out);
    if (!started) return run;
    if (during) during(pi.hProcess);
    if (WaitForSingleObject(pi.hProcess, limitMs) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine may close the ended program's handles a moment after it reports the end.
    for (int i = 0; i < 100; ++i) {
        // Share mode 0 fails while another handle is open; 100 tries of 50 ms wait about 5
        // seconds.
        HANDLE alone = CreateFileA(outFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (alone != INVALID_HANDLE_VALUE) {
            CloseHandle(alone);
            break;
        }
        Sleep(50);
    }
    run.ran = ReadWholeFile(outFile, &run.out);
    return run;
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n < sizeof path ? n : 0);
    return p.substr(0, p.find_last_of('\\'));
}

}  // namespace testsupport
