// Native Linux commands run from a test under Wine, and real faults made
// with small tmpfs mounts.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

struct NativeResult {
    bool ran = false;      // the shell started and reported back
    int exitCode = -1;     // 124 when the command was stopped by the timeout
    std::string out, err;  // its whole standard output and error
    std::string why;       // when !ran: what went wrong
};

// Runs `command` with /bin/sh outside Wine (arguments are Unix paths: see
// UnixPathOf) and waits for it. Wine starts Unix programs from CreateProcess
// but hands back no process handle, so the shell reports its end through a
// status file that is renamed into place when complete.
NativeResult RunNative(const std::string& command, DWORD timeoutMs = 60000);

// Single-quotes text for the shell.
std::string ShellQuote(const std::string& text);

// A tmpfs of `kilobytes` mounted on a fresh directory while the guard lives,
// reached from Windows as Z:\...; unmounted and removed at the end, also when
// the test fails. A suite that was killed cannot do that: each new guard first
// removes the mounts whose owning process is gone. Where mounting is not
// permitted Ok() is false and Why() says why: `if (!m.Ok()) GTEST_SKIP() << m.Why();`
class TmpfsMount {
public:
    explicit TmpfsMount(unsigned kilobytes = 256);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Ok() const { return !windowsPath_.empty(); }
    const std::string& Why() const { return why_; }
    const std::string& WindowsPath() const { return windowsPath_; }  // no trailing backslash
    const std::string& UnixPath() const { return unixPath_; }
    std::string File(const std::string& name) const { return windowsPath_ + "\\" + name; }

    // Later creations and renames there fail with ERROR_ACCESS_DENIED.
    bool RemountReadOnly();

private:
    std::string unixPath_;
    std::string windowsPath_;
    std::string why_;
};

}  // namespace testsupport
