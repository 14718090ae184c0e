#include "native_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "temp_files.h"

namespace testsupport {
namespace {
// Where the scratch directory of each command lives; left in place only when removal fails.
std::string NativeScratchDir() {
    char base[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n >= sizeof base) return std::string();
    return CreateFreshDirectory(std::string(base) + "mvt_native");
}

// Scratch files removed on every return.
class ScratchGuard {
public:
    explicit ScratchGuard(std::string dir) : dir_(std::move(dir)) {}
    ~ScratchGuard() {
        if (!dir_.empty()) RemoveTree(dir_);
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;

private:
    std::string dir_;
};

class ChangeWatch {
public:
    explicit ChangeWatch(const std::string& dir)
        : handle_(FindFirstChangeNotificationA(dir.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME)) {}
    ~ChangeWatch() {
        if (handle_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(handle_);
    }
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;
    // Waits for a change, at most `ms`; a missing watch just waits out the time.
    void Wait(DWORD ms) {
        if (handle_ == INVALID_HANDLE_VALUE) {
            Sleep(ms);
            return;
        }
        if (WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0) FindNextChangeNotification(handle_);
    }

private:
    HANDLE handle_;
};
}  // namespace

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

NativeResult RunNative(const std::string& command, DWORD timeoutMs) {
    NativeResult result;
    std::string dir = NativeScratchDir();
    if (dir.empty()) {
        result.why = "no scratch directory";
        return result;
    }
    ScratchGuard guard(dir);
    std::string unixDir = UnixPathOf(dir);
    std::string shell = WindowsPathOf("/bin/sh");
    if (unixDir.empty() || shell.empty()) {
        result.why = "no Unix path mapping (not running under Wine?)";
        return result;
    }
    std::string q = ShellQuote(unixDir);
    unsigned seconds = timeoutMs / 1000 + 1;
    // Nothing of the test's own output pipes stays open in the native side.
    std::string runner = "exec </dev/null >/dev/null 2>&1\n"
                         "cd " + q + " || exit 1\n"
                         "timeout -k 5 " + std::to_string(seconds) + " /bin/sh ./command.sh >out 2>err\n"
                         "echo $? >status.part && mv status.part status\n";
    if (!WriteTextFile(dir + "\\command.sh", command + "\n") || !WriteTextFile(dir + "\\runner.sh", runner)) {
        result.why = "scratch files not written";
        return result;
    }

    std::string line = "\"" + shell + "\" \"" + unixDir + "/runner.sh\"";
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ChangeWatch watch(dir);
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
        result.why = "CreateProcess of " + shell + " failed, error " + std::to_string(GetLastError());
        return result;
    }
    // Wine returns no usable handles for a Unix program; close only real ones.
    if (process.hProcess) CloseHandle(process.hProcess);

    std::string statusPath = dir + "\\status";
    DWORD start = GetTickCount();
    // The runner's own timeout ends the command; this margin covers its kill delay.
    DWORD limitMs = seconds * 1000 + 10000;
    while (!FileExists(statusPath)) {
        if (GetTickCount() - start > limitMs) {
            result.why = "no status from the shell within " + std::to_string(limitMs) + " ms";
            return result;
        }
        watch.Wait(50);
    }
    std::string status;
    ReadWholeFile(statusPath, &status);
    result.ran = true;
    result.exitCode = atoi(status.c_str());
    ReadWholeFile(dir + "\\out", &result.out);
    ReadWholeFile(dir + "\\err", &result.err);
    return result;
}

namespace {
const char kMountStem[] = "mvt_mount_";

// The Unix pid of this process's Wine server, which opens files for its
// processes, so that its /proc/self is the server's; 0 when it cannot be read.
unsigned long WineServerPid() {
    std::string stat;
    if (!ReadWholeFile("Z:\\proc\\self\\stat", &stat)) return 0;
    return strtoul(stat.c_str(), nullptr, 10);
}

// A mount folder's owner from its name: mvt_mount_<server pid>_<process id>_...
bool ParseOwner(const char* name, unsigned long* server, unsigned long* process) {
    size_t stem = sizeof kMountStem - 1;
    if (strncmp(name, kMountStem, stem) != 0) return false;
    const char* at = name + stem;
    for (unsigned long* field : {server, process}) {
        if (*at < '1' || *at > '9') return false;
        char* end = nullptr;
        *field = strtoul(at, &end, 10);
        if (*end != '_') return false;
        at = end + 1;
    }
    return *at != '\0';
}

// Another Wine server's processes cannot be asked for: its folders are stale
// once that server has ended. This server's are stale once their process is.
bool OwnerGone(unsigned long server, unsigned long process, unsigned long ourServer) {
    if (server != ourServer) return !FileExists("Z:\\proc\\" + std::to_string(server));
    if (process == GetCurrentProcessId()) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    CloseHandle(h);
    return ended;
}

// A suite that was killed left its mounts: those whose owner is gone go, as
// far as they can; the folders of running suites stay.
void RemoveStaleMounts(unsigned long ourServer) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((std::string("Z:\\tmp\\") + kMountStem + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    std::string script;
    do {
        unsigned long server = 0, process = 0;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !ParseOwner(found.cFileName, &server, &process) ||
            !OwnerGone(server, process, ourServer))
            continue;
        script += "stale " + ShellQuote(std::string("/tmp/") + found.cFileName) + "\n";
    } while (FindNextFileA(h, &found));
    FindClose(h);
    // Anyone may put a name into /tmp: a link is never followed, and only a tmpfs
    // mounted on that very folder is unmounted. Another suite may be removing the
    // same ones: what is left is not this guard's affair.
    if (!script.empty())
        RunNative("stale() {\n"
                  "  [ -d \"$1\" ] && [ ! -L \"$1\" ] || return 0\n"
                  "  if awk -v p=\"$1\" '$2 == p && $3 == \"tmpfs\" { f = 1 } END { exit !f }' /proc/mounts; then\n"
                  "    umount \"$1\" 2>/dev/null || umount -l \"$1\" 2>/dev/null\n"
                  "  fi\n"
                  "  rmdir \"$1\" 2>/dev/null\n"
                  "}\n" +
                  script + "exit 0");
}
}  // namespace

TmpfsMount::TmpfsMount(unsigned kilobytes) {
    // Outside the prefix, so Windows reaches it through Z:. Named after the
    // owning process and its Wine server (process ids are each server's own, and
    // other servers' suites share /tmp), so that a later guard can tell when the
    // owner is gone; mktemp makes it unique.
    unsigned long server = WineServerPid();
    std::string stem = std::string("/tmp/") + kMountStem;
    if (server) {
        RemoveStaleMounts(server);
        stem += std::to_string(server) + "_" + std::to_string(GetCurrentProcessId()) + "_";
    }
    std::string size = "size=" + std::to_string(kilobytes) + "k";
    NativeResult mounted = RunNative("d=$(mktemp -d " + ShellQuote(stem) + "XXXXXXXX) || exit 1\n"
                                     "mount -t tmpfs -o " + size + " tmpfs \"$d\" || { rc=$?; rmdir \"$d\"; exit $rc; }\n"
                                     "echo \"$d\"");
    if (!mounted.ran || mounted.exitCode != 0) {
        why_ = "mounting a tmpfs is not permitted here: " + (mounted.ran ? mounted.err : mounted.why);
        return;
    }
    std::string dir = mounted.out.substr(0, mounted.out.find('\n'));
    unixPath_ = dir;
    windowsPath_ = WindowsPathOf(dir);
    if (windowsPath_.empty()) why_ = "mounted, but no Windows path for " + dir;
}

TmpfsMount::~TmpfsMount() {
    if (unixPath_.empty()) return;
    // Wine may still hold a handle there; a lazy unmount detaches it anyway.
    std::string q = ShellQuote(unixPath_);
    NativeResult done = RunNative("umount " + q + " 2>/dev/null || umount -l " + q + "; rmdir " + q);
    if (!done.ran || done.exitCode != 0)
        ADD_FAILURE() << "tmpfs at " << unixPath_ << " not removed: " << (done.ran ? done.err : done.why);
}

bool TmpfsMount::RemountReadOnly() {
    if (unixPath_.empty()) return false;
    NativeResult done = RunNative("mount -o remount,ro " + ShellQuote(unixPath_));
    return done.ran && done.exitCode == 0;
}

}  // namespace testsupport
