#include "native_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TmpfsMount::TmpfsMount(unsigned kilobytes) {
    // Outside the prefix, so Windows reaches it through Z:. Named by mktemp:
    // process ids are Wine's own, and other Wine servers' suites share /tmp.
    std::string size = "size=" + std::to_string(kilobytes) + "k";
    NativeResult mounted = RunNative("d=$(mktemp -d /tmp/mvt_mount_XXXXXXXX) || exit 1\n"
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
