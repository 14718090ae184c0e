// Shared set-up of the custom procedure and program launch suites: a host window
// handed to the module, a per-test system and save directory, the log, and the
// fixture library and program with the records they write.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "dialogs/failure_report.h"
#include "host_control.h"
#include "scn/service.h"
#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "temp_files.h"
#include "host_reading.h"

namespace procs {

// A file built beside the test executable.
inline std::string BesideExe(const char* name) {
    char exe[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe, n < MAX_PATH ? n : 0);
    return path.substr(0, path.rfind('\\') + 1) + name;
}

inline std::string Upper(std::string text) {
    if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

inline std::vector<std::string> Lines(const std::string& file) {
    std::string text;
    std::vector<std::string> lines;
    if (!testsupport::ReadWholeFile(file, &text)) return lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// Sets an environment variable of this process (and so of the programs it starts)
// and restores the old value when it ends.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        char old[1024];
        DWORD n = GetEnvironmentVariableA(name, old, sizeof old);
        had_ = n > 0 && n < sizeof old;
        if (had_) old_.assign(old, n);
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedEnv() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// The host's frame window, made once: the module keeps it as the owner of its boxes
// for the rest of the process. It counts the posted kPing messages it was served
// and notes what it saw of the module's wait at that moment.
constexpr UINT kPing = WM_APP + 17;
struct HostSeen {
    int pings = 0;
    bool enabled = true;   // the host window, at the last ping
    int waitDialogs = 0;   // the host's #32770 dialogs at the last ping
    bool dialogVisible = false;
    bool dialogHasChild = false;
    LONG dialogStyle = 0;
};
HostSeen& Seen();
HWND HostFrame();

class ProcsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Ok());
        ASSERT_NE(HostFrame(), nullptr);
        HST_Reset();
        testsupport::ApplyHostReading();
        memset(&Settings(), 0, sizeof(ScanSettings));
        testsupport::WriteTextFile(ini_, "[Scan]\r\n");
        testsupport::FlushProfileCache(ini_);
        // Hands the host window to the module, as the host does first.
        ASSERT_EQ(SCN_OpenScanServices(HostFrame(), ini_.c_str(), nullptr), 0);
        ASSERT_EQ(HostWindow(), HostFrame());
        ASSERT_TRUE(CreateDirectoryA(systemDir_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(saveDir_.c_str(), nullptr));
        UseDirectories(systemDir_, saveDir_);
        CopyText(Settings().CurrentSaveExt, "TIF");
        ConfigureLog(log_.c_str(), "E", 0);
        Seen() = HostSeen();
    }
    void TearDown() override { ConfigureLog("", "", 0); }

    // SystemDir gets its trailing backslash, as the loader stores it.
    void UseDirectories(const std::string& system, const std::string& save) {
        CopyText(Settings().SystemDir, (system + "\\").c_str());
        CopyText(Settings().SavePath, save.c_str());
    }
    // A copy of a fixture under the name the settings give.
    void Install(const char* fixture, const std::string& directory, const std::string& name) {
        ASSERT_TRUE(CopyFileA(BesideExe(fixture).c_str(), (directory + "\\" + name).c_str(), FALSE))
            << fixture << " to " << directory << ", error " << GetLastError();
    }
    std::vector<std::string> LogEntries() {
        std::vector<std::string> entries;
        std::string text;
        if (!testsupport::ReadWholeFile(log_, &text)) return entries;
        size_t at = 0;
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            std::string line = text.substr(at, end - at);
            size_t mark = line.find(" E ");
            entries.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
        }
        return entries;
    }
    // A procedure or program that did not run tells no one itself: the scan
    // sequence reports the reason it returned. Checks the reason, then reports it
    // so: one box, answered here, and the log as it stands afterwards.
    void ExpectReportOf(const Failure& why, FailureCode code, const std::string& text,
                        const std::vector<std::string>& logAfter) {
        EXPECT_EQ(static_cast<int>(why.code), static_cast<int>(code));
        size_t before = boxes_.Count();
        boxes_.ExpectBox("Mivora Scan", text, IDOK);
        ReportFailure(why);
        EXPECT_EQ(boxes_.Count(), before + 1);
        EXPECT_EQ(boxes_.Pending(), 0u);
        EXPECT_EQ(LogEntries(), logAfter);
    }
    // Lets a started program run to its end, so no test leaves one behind.
    void AwaitExit(const std::string& record, DWORD timeoutMs = 10000) {
        DWORD start = GetTickCount();
        while (!HasLine(Lines(record), "exit")) {
            if (GetTickCount() - start > timeoutMs) {
                ADD_FAILURE() << "the program did not end within " << timeoutMs << " ms";
                return;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            testsupport::PumpMessages();
        }
    }

    testsupport::DialogAnswerer boxes_;
    testsupport::TempDir dir_;
    std::string ini_ = dir_.File("scan.ini");
    std::string log_ = dir_.File("scan.log");
    std::string systemDir_ = dir_.File("SYS");
    std::string saveDir_ = dir_.File("SAVE");
    std::string procRecord_ = dir_.File("customproc.txt");
    std::string winRecord_ = dir_.File("titlewin.txt");
};

}  // namespace procs
