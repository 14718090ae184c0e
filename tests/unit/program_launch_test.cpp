#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/program_launch.h"
#include "procs_fixture.h"

using procs::HasLine;
using procs::Lines;
using procs::ScopedEnv;
using procs::Upper;
using testsupport::TestWindow;

namespace {

class ProgramLaunch : public procs::ProcsTest {
protected:
    void SetUp() override {
        procs::ProcsTest::SetUp();
        if (HasFatalFailure()) return;
        Install("titlewin.exe", systemDir_, "VIEWER.EXE");
    }
    // RunProgram on a module field, as the custom procedures call it; why_ takes its reason.
    int32_t Run(const char* module, const char* arguments, const char* title) {
        CopyText(module_, module);
        return RunProgram(module_, arguments, title, why_);
    }
    char module_[257];
    Failure why_;
    ScopedEnv record_{"TITLEWIN_RECORD", winRecord_};
};

TEST_F(ProgramLaunch, TitleMatchesByItsBeginning) {
    // Longer than the 78 characters that are read of a title.
    std::string longTitle = "Report " + std::string(93, 'x');
    // The long title has 7 + 93 = 100 characters. Its first 78 match, but a search text of 79
    // cannot, as the title read for comparison is shorter.
    TestWindow document("Viewer - DOC1"), report(longTitle.c_str());
    struct Case {
        std::string title;
        HWND expected;
    } const cases[] = {
        {"Viewer", document.Handle()},
        {"Viewer - DOC1", document.Handle()},
        {"Viewer - DOC12", nullptr},
        {"viewer", nullptr},  // case counts
        {"iewer", nullptr},
        {longTitle.substr(0, 78), report.Handle()},
        {longTitle.substr(0, 79), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(FindWindowByTitle(c.title.c_str()), c.expected);
    }
    // FALSE ends the enumeration because the window was found; TRUE lets it go on to the next one.
    EXPECT_EQ(cbEnumProc(document.Handle(), reinterpret_cast<LPARAM>("Viewer")), FALSE);
    EXPECT_EQ(cbEnumProc(document.Handle(), reinterpret_cast<LPARAM>("Viewer - DOC12")), TRUE);
    // An empty search text is the beginning of any title, yet a window without a title must still
    // be passed over.
    TestWindow untitled("");
    EXPECT_EQ(cbEnumProc(untitled.Handle(), reinterpret_cast<LPARAM>("")), TRUE);
}

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> all;
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&all));
    return all;
}

TEST_F(ProgramLaunch, EmptyTitleMatchesTheFirstTitledWindow) {
    TestWindow untitled(""), titled("Some title");
    // Suites running beside this one open windows on the same desktop: the
    // search counts only when the window list stood still around it.
    HWND found = nullptr;
    std::vector<HWND> before, all;
    // Both lists start empty and so equal, which is why the first attempt is forced; later ones
    // run only while the lists differ, up to 20 in all.
    for (int attempt = 0; attempt < 20 && (attempt == 0 || before != all); ++attempt) {
        before = TopLevelWindows();
        found = FindWindowByTitle("");
        all = TopLevelWindows();
    }
    ASSERT_EQ(before, all) << "the window list kept changing";
    ASSERT_NE(found, nullptr);
    bool reached = false;
    for (HWND w : all) {
        if (w == found) {
            reached = true;
            break;
        }
        EXPECT_EQ(GetWindowTextLengthA(w), 0) << "a titled window comes first";
    }
    EXPECT_TRUE(reached);
    EXPECT_GT(GetWindowTextLengthA(found), 0);
}

TEST_F(ProgramLaunch, WindowThatComesAfterThreeSecondsIsGivenUp) {
    ScopedEnv title("TITLEWIN_TITLE", "Viewer - LATE");
    ScopedEnv delay("TITLEWIN_DELAY_MS", "3000");
    ScopedEnv show("TITLEWIN_SHOW_MS", "100");
    EXPECT_EQ(Run("VIEWER.EXE", "", "Viewer"), 0);
    // Read before AwaitExit, while the program is still in its 3000 ms delay; a later read could
    // already contain the shown line.
    std::vector<std::string> seen = Lines(winRecord_);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{"Timeout waiting for program to load"});
    AwaitExit(winRecord_);
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(HasLine(seen, "shown"));
    // The program itself was left running and showed its window later.
    EXPECT_TRUE(HasLine(Lines(winRecord_), "shown"));
}

// Pings the host while the program's window is up, as the host's own traffic would.
const char kStayingTitle[] = "Viewer - DOC1";
void CALLBACK PingWhileWindowIsUp(HWND, UINT, UINT_PTR, DWORD) {
    if (FindWindowA(nullptr, kStayingTitle)) PostMessageA(procs::HostFrame(), procs::kPing, 0, 0);
}

TEST_F(ProgramLaunch, WaitLastsUntilTheWindowIsClosed) {
    ScopedEnv title("TITLEWIN_TITLE", kStayingTitle);
    ScopedEnv delay("TITLEWIN_DELAY_MS", "200");
    ScopedEnv show("TITLEWIN_SHOW_MS", "1500");
    // With no window given, the system picks the timer id, so the returned value is the one to
    // pass to KillTimer.
    UINT_PTR pinger = SetTimer(nullptr, 0, 100, PingWhileWindowIsUp);
    ASSERT_NE(pinger, 0u);
    int32_t result = Run("VIEWER.EXE", "", "Viewer");
    KillTimer(nullptr, pinger);
    // Taken right after the return: a closing line already present here shows that the wait did
    // not end before the window did.
    std::vector<std::string> seen = Lines(winRecord_);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FindWindowA(nullptr, kStayingTitle), nullptr);
    EXPECT_TRUE(HasLine(seen, "shown"));
    EXPECT_TRUE(HasLine(seen, "activated"));  // shown without activation: the module did it
    EXPECT_TRUE(HasLine(seen, "closing"));
    AwaitExit(winRecord_);

    // The host was served while the module waited, with its window disabled by
    // the wait dialog it owns, which never showed.
    const procs::HostSeen& host = procs::Seen();
    // Without a ping the other fields would still hold their defaults, so this check gives the
    // following ones their meaning.
    EXPECT_GT(host.pings, 0);
    EXPECT_FALSE(host.enabled);
    EXPECT_EQ(host.waitDialogs, 1);
    EXPECT_FALSE(host.dialogVisible);
    EXPECT_FALSE(host.dialogHasChild);
    EXPECT_EQ(host.dialogStyle & WS_VISIBLE, 0);
    EXPECT_TRUE(IsWindowEnabled(procs::HostFrame()));
    EXPECT_FALSE(testsupport::FileExists(log_));
}

// A second program asked for from the host while the first one's window is up.
struct NestedRun {
    char module[257];
    bool asked;
    int32_t result;
    Failure why;
} g_nested;
void CALLBACK AskForASecondProgram(HWND, UINT, UINT_PTR, DWORD) {
    if (g_nested.asked || !FindWindowA(nullptr, kStayingTitle)) return;
    g_nested.asked = true;
    g_nested.result = RunProgram(g_nested.module, "", "Viewer", g_nested.why);
}

TEST_F(ProgramLaunch, SecondProgramIsRefusedWhileAWaitRuns) {
    ScopedEnv title("TITLEWIN_TITLE", kStayingTitle);
    ScopedEnv delay("TITLEWIN_DELAY_MS", "200");
    ScopedEnv show("TITLEWIN_SHOW_MS", "1000");
    g_nested = NestedRun{"VIEWER.EXE", false, -1, Failure()};
    std::string message = "Could not execute command:\n   " + Upper(systemDir_) + "\\VIEWER.EXE .";
    UINT_PTR asker = SetTimer(nullptr, 0, 100, AskForASecondProgram);
    ASSERT_NE(asker, 0u);
    EXPECT_EQ(Run("VIEWER.EXE", "", "Viewer"), 1);
    KillTimer(nullptr, asker);
    AwaitExit(winRecord_);
    EXPECT_TRUE(g_nested.asked);
    EXPECT_EQ(g_nested.result, 0);
    int started = 0;
    for (const std::string& line : Lines(winRecord_)) started += line.compare(0, 8, "cmdline=") == 0;
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(LogEntries().empty());
    ExpectReportOf(g_nested.why, FailureCode::NotStarted, message, {message});
}

TEST_F(ProgramLaunch, ProgramThatCannotStartIsReportedAndLogged) {
    std::string commandLine = Upper(systemDir_) + "\\MISSING.EXE abc0de";
    std::string message = "Could not execute command:\n   " + commandLine + ".";
    EXPECT_EQ(Run("missing.exe", "abc0de", "Viewer"), 0);
    EXPECT_EQ(std::string(module_), Upper(systemDir_) + "\\MISSING.EXE");
    EXPECT_TRUE(LogEntries().empty());
    ExpectReportOf(why_, FailureCode::NotStarted, message, {message});
}

TEST_F(ProgramLaunch, ExportedUnderTheirDecoratedNamesAndOrdinals) {
    HMODULE module = LoadLibraryA(procs::BesideExe("mivora20.dll").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    struct Export {
        const char* name;
        WORD ordinal;
    } const exports[] = {{"_ExecWaitProc@16", 22}, {"_cbEnumProc@8", 23}};
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = GetProcAddress(module, e.name);
        EXPECT_NE(byName, nullptr);
        // The ordinal travels in place of the name pointer; equal addresses prove that both lead
        // to the same function.
        EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal)));
    }
    EXPECT_EQ(GetProcAddress(module, "ExecWaitProc"), nullptr);  // no undecorated twin
    FreeLibrary(module);
}

}  // namespace
