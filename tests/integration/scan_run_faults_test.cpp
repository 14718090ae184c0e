// Real scan runs that meet faults and interruptions: Stop and close from inside
// the run, driver page files on Rescan, a full or read-only disk, the custom
// procedures, the keep-file format at the closing call, and documents whose
// placement fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/scan_result.h"
#include "host/host_suite.h"
#include "native_command.h"
#include "scan_run_fixture.h"
#include "scan_run_steps.h"
#include "service/service_state.h"

using namespace testsupport;

namespace {

// Posts one step when a top-level window with this caption activates on the
// thread, ahead of the answer the DialogAnswerer posts to it.
class StepOnActivation {
public:
    StepOnActivation(const char* caption, InRun* run) {
        g_caption = caption;
        g_run = run;
        g_hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~StepOnActivation() {
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        g_run = nullptr;
    }
    StepOnActivation(const StepOnActivation&) = delete;
    StepOnActivation& operator=(const StepOnActivation&) = delete;
    bool Ok() const { return g_hook != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        if (code == HCBT_ACTIVATE && g_run) {
            char text[64] = "";
            GetWindowTextA(reinterpret_cast<HWND>(wp), text, sizeof text);
            if (g_caption == text) {
                g_run->Post();
                g_run = nullptr;  // once
            }
        }
        return CallNextHookEx(g_hook, code, wp, lp);
    }
    static inline HHOOK g_hook = nullptr;
    static inline InRun* g_run = nullptr;
    static inline std::string g_caption;
};

// An environment variable set while the guard lives.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) { SetEnvironmentVariableA(name, value.c_str()); }
    ~EnvVar() { SetEnvironmentVariableA(name_, nullptr); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

class ScanRunFaults : public ScanRunTest {
protected:
    void TearDown() override {
        // Review blocks the frame received belong to the host, that is to the test.
        for (const FrameMessage& m : frame_.Seen(kReviewMessage)) RMM_Free(reinterpret_cast<void*>(m.lParam));
        HostTest::TearDown();
    }
    // A driver page file (Kind 3): Data names the file the driver wrote.
    void QueueDriverFile(int32_t status, const std::string& path) { QueuePage(status, path + '\0', kKindDriverFile); }
    // The test's own lines go first: the profile reader takes a key's first line.
    HWND Start(const std::string& ini, const std::string& savePath = "", bool imageIgnore = true,
               const char* bilevelFormat = "1000") {
        WriteIni(ini + "SavePath=" + (savePath.empty() ? dir_.Path() : savePath) + "\r\nImageIgnore=" +
                 (imageIgnore ? "ON" : "OFF") + "\r\nBilevelFormat=" + bilevelFormat + "\r\n");
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(300, "VISIBLE");
        return dialog;
    }
    std::string Read(const std::string& path) {
        std::string b;
        ReadWholeFile(path, &b);
        return b;
    }
    std::string ControlText(HWND dialog, int id) {
        char text[260] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    std::vector<FrameMessage> CloseRequests() {
        std::vector<FrameMessage> out;
        for (const FrameMessage& m : frame_.Seen(WM_COMMAND))
            if (m.wParam == kHostCloseCommand) out.push_back(m);
        return out;
    }
    // The position in the driver's call log of the n-th call (from 0) of an ordinal; -1 when absent.
    int CallIndex(int ordinal, int n) {
        for (int i = 0, seen = 0; i < driver_.CallCount(); ++i) {
            TdcCall c{};
            if (driver_.GetCall(i, &c) && c.Ordinal == ordinal && seen++ == n) return i;
        }
        return -1;
    }
    // The custom-procedure library under the name the module loads as a library, in SystemDir.
    bool InstallCustomProc() {
        char exe[MAX_PATH + 1] = "";
        DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return false;
        exe[n] = '\0';
        std::string dll = exe;
        dll = dll.substr(0, dll.find_last_of('\\') + 1) + "customproc.dll";
        return CopyFileA(dll.c_str(), dir_.File("CUSTOMPROC.DLL").c_str(), FALSE) != 0;
    }
    // The procedure calls recorded so far, one field list per call.
    std::vector<std::vector<std::string>> ProcCalls() {
        std::vector<std::vector<std::string>> calls;
        for (const std::string& line : Split(Read(dir_.File("calls.txt")), '\n'))
            if (!line.empty()) calls.push_back(Split(line, '|'));
        return calls;
    }

};

TEST_F(ScanRunFaults, StopDuringABatchRunAbortsTheRequestAndKeepsTheDocuments) {
    InRun run;
    ASSERT_TRUE(run.Ok());
    HWND dialog = Start("Review=ON\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\n"
                        "FileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string first(800, 'A'), second(800, 'B');
    QueuePage(kStatusPage, first);
    QueuePage(kStatusPage, second);
    std::string labelDuring;
    int abortsBefore = -1;
    // After the first document, while the second page's request is under way: Stop.
    run.step = [&] {
        if (run.Runs() > 1) return;
        labelDuring = ControlText(dialog, kCtlScan);
        abortsBefore = driver_.CountCalls(kOrdAbortScan);
        PressScan(dialog);
    };
    {
        StepAfterReview trigger(frame_.Handle(), &run);
        DialogAnswerer boxes;  // Stop ends the run: no "Out of Paper" question
        PressScan(dialog);
    }
    ASSERT_GE(run.Runs(), 1);
    EXPECT_EQ(labelDuring, "&Stop");
    EXPECT_EQ(abortsBefore, 0);
    EXPECT_EQ(driver_.CountCalls(kOrdAbortScan), 1);
    // The abort reached the driver during the second request, before that page was released.
    int abort = CallIndex(kOrdAbortScan, 0), secondScan = CallIndex(kOrdScanPage, 1), secondRelease = CallIndex(kOrdReleasePage, 1);
    EXPECT_GT(abort, secondScan) << driver_.CallSequence();
    EXPECT_LT(abort, secondRelease) << driver_.CallSequence();
    // No request after Stop; the scanner is let go.
    EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 2) << driver_.CallSequence();
    EXPECT_GT(CallIndex(kOrdCloseScanner, 0), secondRelease) << driver_.CallSequence();
    EXPECT_GE(driver_.CountCalls(kOrdSaveSettings), 2) << "Stop saves the settings through the driver";
    EXPECT_EQ(Read(dir_.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), first);
    EXPECT_EQ(Read(dir_.File("SCAN0005.MIL")).substr(kCalsHeaderBytes), second);
    EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
    // The run is over and the dialog ready for the next one.
    EXPECT_EQ(ControlText(dialog, kCtlScan), "&Scan");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kCtlScan)));
    QueuePage(kStatusPage, std::string(80, 'C'));
    DialogAnswerer again;
    again.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
    PressScan(dialog);
    EXPECT_EQ(Read(dir_.File("SCAN0006.MIL")).substr(kCalsHeaderBytes), std::string(80, 'C'));
    EXPECT_EQ(Close(), 0);
}

// Stop between two documents: the page was released after its accept step, so the
// run ends at the driver with abort and close, and no second release.
TEST_F(ScanRunFaults, StopBetweenDocumentsReleasesEachPageOnce) {
    InRun run;
    ASSERT_TRUE(run.Ok());
    HWND dialog = Start("Review=ON\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\n"
                        "FileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string first(800, 'A');
    QueuePage(kStatusPage, first);
    QueuePage(kStatusPage, std::string(800, 'B'));
    run.step = [&] { PressScan(dialog); };
    int callsBefore = driver_.CallCount();
    {
        StepAfterReview trigger(frame_.Handle(), &run, true);
        DialogAnswerer boxes;
        PressScan(dialog);
    }
    ASSERT_EQ(run.Runs(), 1);
    std::string calls = driver_.CallSequence();
    EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 1) << calls;
    EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 1) << calls;
    EXPECT_EQ(driver_.CountCalls(kOrdAbortScan), 1) << calls;
    // The page was released before Stop: abort and close follow, no release.
    EXPECT_GT(CallIndex(kOrdAbortScan, 0), CallIndex(kOrdReleasePage, 0)) << calls;
    EXPECT_EQ(calls.substr(calls.size() - 5), "19 12") << calls;
    EXPECT_GT(driver_.CallCount(), callsBefore);
    EXPECT_EQ(Read(dir_.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), first);
    EXPECT_EQ(Host().NotifyCalls, 1);
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRunFaults, CloseBoxAndCancelAreRefusedDuringARunAndAskTheHostAfterIt) {
    InRun run;
    ASSERT_TRUE(run.Ok());
    struct Way {
        const char* name;
        bool closeBox;
    } ways[] = {{"close box", true}, {"Cancel", false}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND dialog = Start("AutoName=OFF\r\nFileName=RUN\r\n");
        ASSERT_NE(dialog, nullptr);
        DeleteFileA(dir_.File("RUN.MIL").c_str());
        QueuePage(kStatusPage, std::string(64, 'r'));
        auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
        ASSERT_NE(proc, nullptr);
        INT_PTR during = -1;
        bool cancelEnabled = true;
        run.step = [&] {
            cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != 0;
            if (way.closeBox) {
                // The procedure's own answer, then the close box as the system delivers it.
                during = proc(dialog, WM_CLOSE, 0, 0);
                SendMessageA(dialog, WM_CLOSE, 0, 0);
            }
            // A disabled Cancel button cannot be pressed; its state is what refuses it.
        };
        frame_.Clear();
        run.Post();
        PressScan(dialog);
        run.step = nullptr;
        ASSERT_GT(run.Runs(), 0);
        if (way.closeBox) {
            EXPECT_EQ(during, FALSE);
        }
        EXPECT_FALSE(cancelEnabled);
        EXPECT_TRUE(CloseRequests().empty())
            << "the close box asked the host to close (WM_COMMAND 1030) while the run was under way: the "
               "refused WM_CLOSE (FALSE) falls through to the default dialog handling, which posts IDCANCEL, "
               "and the Cancel command does not refuse during a run";
        EXPECT_EQ(Read(dir_.File("RUN.MIL")).substr(kCalsHeaderBytes), std::string(64, 'r'));
        frame_.Clear();
        // After the run the same action asks the host to close, once.
        if (way.closeBox) {
            EXPECT_EQ(proc(dialog, WM_CLOSE, 0, 0), TRUE);
        } else {
            SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        }
        auto requests = CloseRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].lParam, 0);
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(ScanRunFaults, RescanDeletesTheDriversPageFileAndContinueKeepsIt) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=DRVPAGE\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string firstFile = dir_.File("DRV1.PAG"), secondFile = dir_.File("DRV2.PAG");
    std::string secondBytes = "driver's own page file " + std::string(300, 'd');
    ASSERT_TRUE(WriteTextFile(firstFile, "stale scan"));
    ASSERT_TRUE(WriteTextFile(secondFile, secondBytes));
    QueueDriverFile(kStatusSettingsChanged, firstFile);
    QueueDriverFile(kStatusSettingsChanged, secondFile);
    DialogAnswerer dialogs;
    dialogs.ExpectDialog("Warning", [](HWND d, void*) { PostMessageA(d, WM_COMMAND, kCmdRescan, 0); }, nullptr);  // Rescan
    dialogs.ExpectDialog("Warning", [](HWND d, void*) { PostMessageA(d, WM_COMMAND, kCmdContinue, 0); }, nullptr);  // Continue
    PressScan(dialog);
    EXPECT_EQ(dialogs.Count(), 2u);
    EXPECT_FALSE(FileExists(firstFile)) << "Rescan leaves the driver's page file behind";
    // The kept page is the driver's file, placed under the target name.
    EXPECT_EQ(Read(dir_.File("DRVPAGE.MIL")), secondBytes);
    EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRunFaults, FullOrReadOnlyDiskLosesNoEarlierDocumentAndLeavesNoPartialFile) {
    struct Case {
        const char* name;
        bool readOnly;
        size_t pageBytes;
        bool textNamesPath;  // message 92 names the full path; the write failure names nothing
        const char* text;
        bool blocks;  // the driver delivers the page in two blocks
    } cases[] = {
        {"full disk", false, 400 * 1024, false, "Could not write raster data.", false},
        {"full disk, page in blocks", false, 400 * 1024, false, "Could not write raster data.", true},
        {"read-only directory", true, 800, true, " cannot be opened for output.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpfsMount disk(256);
        if (!disk.Ok()) GTEST_SKIP() << disk.Why();
        std::string earlier(100 * 1024, '\0');
        for (size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 7 + 3);
        ASSERT_TRUE(WriteTextFile(disk.File("EARLIER.MIL"), earlier));
        if (c.readOnly) { ASSERT_TRUE(disk.RemountReadOnly()); }
        HWND dialog = Start("Review=ON\r\nAutoName=OFF\r\nFileName=NEWPAGE\r\n", disk.WindowsPath());
        ASSERT_NE(dialog, nullptr);
        int notified = Host().NotifyCalls;
        if (c.blocks) QueuePage(kStatusBlock, std::string(c.pageBytes / 2, 'p'));
        QueuePage(kStatusPage, std::string(c.blocks ? c.pageBytes / 2 : c.pageBytes, 'p'));
        {
            DialogAnswerer boxes;
            boxes.ExpectBox("Host Scan", "", IDOK);
            PressScan(dialog);
            ASSERT_EQ(boxes.Count(), 1u);
            std::string expected = c.text;
            if (c.textNamesPath) expected = "File " + disk.File("NEWPAGE.MIL") + expected;
            EXPECT_STRCASEEQ(boxes.Record(0).text.c_str(), expected.c_str());
        }
        EXPECT_EQ(Read(disk.File("EARLIER.MIL")), earlier);
        std::vector<std::string> left = Listing(disk.WindowsPath());
        EXPECT_EQ(left.size(), 1u) << Joined(left);
        // The run ended normally: the driver released the page and the dialog is idle.
        EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 1);
        EXPECT_EQ(ControlText(dialog, kCtlScan), "&Scan");
        // No page reached the disk: none is counted, notified or offered for review.
        EXPECT_EQ(Host().NotifyCalls, notified);
        EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
        EXPECT_EQ(Close(), 0);
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
}

TEST_F(ScanRunFaults, AcceptProcGetsTheDocumentAndItsRefusalKeepsTheFile) {
    ASSERT_TRUE(InstallCustomProc());
    EnvVar record("CUSTOMPROC_RECORD", dir_.File("calls.txt"));
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        EnvVar answer("CUSTOMPROC_RESULT", std::to_string(result));
        DeleteFileA(dir_.File("calls.txt").c_str());
        std::string name = "ACC" + std::to_string(result);
        HWND dialog = Start("AcceptProc=CUSTOMPROC.DLL, OnAccept\r\nAutoName=OFF\r\nFileName=" + name + "\r\n");
        ASSERT_NE(dialog, nullptr);
        std::string page(64, static_cast<char>('0' + result));
        QueuePage(kStatusPage, page);
        PressScan(dialog);
        auto calls = ProcCalls();
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(calls[0].size(), 4u);
        EXPECT_EQ(calls[0][0], "OnAccept");
        EXPECT_STRCASEEQ(calls[0][1].c_str(), dir_.File("CUSTOMPROC.DLL").c_str());
        EXPECT_STRCASEEQ(calls[0][2].c_str(), dir_.File(name + ".MIL").c_str());
        EXPECT_EQ(calls[0][3], "0");  // no multipage document was opened
        EXPECT_EQ(Read(dir_.File(name + ".MIL")).substr(kCalsHeaderBytes), page);
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(ScanRunFaults, ScanProcGetsTheParameterListAndItsRefusalGivesNoPage) {
    ASSERT_TRUE(InstallCustomProc());
    EnvVar record("CUSTOMPROC_RECORD", dir_.File("calls.txt"));
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        EnvVar answer("CUSTOMPROC_RESULT", std::to_string(result));
        DeleteFileA(dir_.File("calls.txt").c_str());
        std::string name = "SCP" + std::to_string(result);
        HWND dialog = Start("ScanProc=CUSTOMPROC.DLL, OnScan\r\nAcceptProc=CUSTOMPROC.DLL, OnAccept\r\n"
                            "AutoName=OFF\r\nFileName=" + name + "\r\n");
        ASSERT_NE(dialog, nullptr);
        int scansBefore = driver_.CountCalls(kOrdScanPage), releasesBefore = driver_.CountCalls(kOrdReleasePage);
        if (result) QueuePage(kStatusPage, std::string(64, 's'));
        PressScan(dialog);
        auto calls = ProcCalls();
        ASSERT_GE(calls.size(), 1u);
        ASSERT_EQ(calls[0].size(), 3u);
        EXPECT_EQ(calls[0][0], "OnScan");
        // The address of the list the driver's prepare entry has just filled.
        int prepare = CallIndex(kOrdPreparePage, driver_.CountCalls(kOrdPreparePage) - 1);
        TdcCall call{};
        ASSERT_TRUE(driver_.GetCall(prepare, &call));
        EXPECT_EQ(strtoul(calls[0][2].c_str(), nullptr, 16), call.Args[0]) << calls[0][2];
        EXPECT_EQ(calls[0][2].find_first_not_of("0123456789abcdef"), std::string::npos) << calls[0][2];
        if (result) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1][0], "OnAccept");
            EXPECT_EQ(driver_.CountCalls(kOrdScanPage), scansBefore + 1);
            EXPECT_EQ(Read(dir_.File(name + ".MIL")).substr(kCalsHeaderBytes), std::string(64, 's'));
        } else {
            // A refusal is no page: the scan entry is not asked, nothing is accepted, no file.
            EXPECT_EQ(calls.size(), 1u) << "a refused request reached the accept step";
            EXPECT_EQ(driver_.CountCalls(kOrdScanPage), scansBefore);
            EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), releasesBefore + 1);
            EXPECT_GT(CallIndex(kOrdReleasePage, releasesBefore), prepare);
            EXPECT_FALSE(FileExists(dir_.File(name + ".MIL")));
            EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
            EXPECT_EQ(Host().NotifyCalls, 1) << "the host was told of a page that was refused";
        }
        EXPECT_EQ(Close(), 0);
    }
}

// The driver's control 10010 with notification 1 rejects the page that is
// being accepted; the accept step waits in the Save As dialog for an existing name.
TEST_F(ScanRunFaults, RejectProcRunsWhenTheOpenPageIsRejectedAndTheBlockFileGoes) {
    ASSERT_TRUE(InstallCustomProc());
    EnvVar record("CUSTOMPROC_RECORD", dir_.File("calls.txt"));
    EnvVar answer("CUSTOMPROC_RESULT", "1");
    ASSERT_TRUE(WriteTextFile(dir_.File("KEEP.MIL"), "earlier document"));
    HWND dialog = Start("RejectProc=CUSTOMPROC.DLL, OnReject\r\nAutoName=OFF\r\nFileName=KEEP\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusBlock, std::string(1000, 'a'));
    QueuePage(kStatusPage, std::string(500, 'b'));
    InRun run;
    ASSERT_TRUE(run.Ok());
    bool blockFileBefore = false;
    int releasesBefore = -1;
    run.step = [&] {
        blockFileBefore = FileExists(dir_.File("SCN.TMP"));
        releasesBefore = driver_.CountCalls(kOrdReleasePage);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlDriverControl, 1), 0);
    };
    DialogAnswerer dialogs;
    StepOnActivation trigger("Save As", &run);
    ASSERT_TRUE(trigger.Ok());
    dialogs.ExpectFileDialog("Save As", "", -1, IDCANCEL);
    PressScan(dialog);
    ASSERT_EQ(run.Runs(), 1);
    EXPECT_TRUE(blockFileBefore);
    auto calls = ProcCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], "OnReject");
    EXPECT_FALSE(FileExists(dir_.File("SCN.TMP"))) << "the rejected page's block file stayed";
    EXPECT_GT(driver_.CountCalls(kOrdReleasePage), releasesBefore);
    EXPECT_EQ(Read(dir_.File("KEEP.MIL")), "earlier document");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRunFaults, ClosingCallWithTheKeepFileFormatPlacesOnlyAWrittenTemporaryFile) {
    struct Case {
        const char* name;
        bool outsideTempFile;  // something outside the module wrote SCAN.TMP
        bool targetGone;       // and the document the run saved is gone
        bool showHost;
        int32_t result;
    } cases[] = {
        {"no temporary file", false, false, false, 0},
        {"no temporary file, show host", false, false, true, 1},
        {"temporary file written outside, target gone", true, true, false, 0},
        {"temporary file written outside, show host", true, false, true, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "KEPT" + std::to_string(++n);
        if (c.showHost) {
            auto* block = static_cast<uint32_t*>(RMM_CallocName(1, kInitialParameterWords * 4, "host", 1));
            ASSERT_NE(block, nullptr);
            block[kInitShowHost] = 1;
            ASSERT_EQ(mod_.SetInitialParamaters(block), 0);
        }
        HWND dialog = Start("AutoName=OFF\r\nFileName=" + name + "\r\n", "", false, "-2");
        ASSERT_NE(dialog, nullptr);
        std::string page(1000, 'k');
        QueuePage(kStatusBlock, page.substr(0, 600));
        QueuePage(kStatusPage, page.substr(600));
        PressScan(dialog);
        std::string target = dir_.File(ControlText(dialog, kCtlFileName));
        std::string saved = Read(target);
        ASSERT_EQ(saved.size(), kCalsHeaderBytes + page.size()) << target;
        EXPECT_EQ(saved.substr(kCalsHeaderBytes), page);
        if (c.targetGone) { ASSERT_TRUE(DeleteFileA(target.c_str())); }
        if (c.outsideTempFile) { ASSERT_TRUE(WriteTextFile(dir_.File("SCAN.TMP"), "written outside")); }
        int showsBefore = Host().ShowMivoraCalls;
        int32_t closing;
        {
            DialogAnswerer none;  // no Save As question for a file that was never written
            closing = Close();
            EXPECT_EQ(none.Count(), 0u);
        }
        EXPECT_EQ(closing, c.result);
        EXPECT_EQ(result_.RasterFormat, -2);
        EXPECT_STRCASEEQ(result_.TempFileName, dir_.File("SCAN.TMP").c_str());
        EXPECT_STRCASEEQ(result_.TargetFileName, target.c_str());
        // Only what the run wrote is the scan: a stray SCAN.TMP is neither placed nor
        // copied over the document, and stays as it was.
        EXPECT_EQ(FileExists(target), !c.targetGone);
        if (!c.targetGone) { EXPECT_EQ(Read(target), saved); }
        EXPECT_EQ(Read(dir_.File("SCAN.TMP")), c.outsideTempFile ? "written outside" : "");
        DeleteFileA(dir_.File("SCAN.TMP").c_str());
        HST_Record host = Host();
        EXPECT_EQ(host.ShowMivoraCalls - showsBefore, c.showHost ? 1 : 0);
        if (c.showHost) { EXPECT_EQ(host.ShowMivoraLast, 6); }
        EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    }
}

// A multipage document whose target is blocked when it ends stays in the work
// file with a log line; the next run sets it aside before its own document starts.
struct Blocker {
    HWND scanDialog;
    std::string directory;
    std::string target;
};

// Inside the run, between the first page and the end of the document.
void BlockTargetAndRescan(HWND warning, void* context) {
    auto* b = static_cast<Blocker*>(context);
    char name[260] = "";
    GetDlgItemTextA(b->scanDialog, 10006, name, sizeof name);
    b->target = b->directory + "\\" + name;
    CreateDirectoryA(b->target.c_str(), nullptr);
    PostMessageA(warning, WM_COMMAND, kCmdRescan, 0);
}

TEST_F(ScanRunFaults, ADocumentThatCannotReachItsTargetIsKeptAndSetAside) {
    HWND dialog = Start("Multipage=ON\r\nAutoName=OFF\r\nFileName=MULTI\r\n");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(IsDlgButtonChecked(dialog, kCtlMultipage), BST_CHECKED);
    std::string page(640, 'm');
    QueuePage(kStatusPage, page);
    QueuePage(kStatusSettingsChanged, std::string(64, 'x'));  // settings changed: the warning runs the step, then Rescan
    QueuePage(kStatusEndOfDocument, std::string());         // the driver ends the document
    Blocker blocker{dialog, dir_.Path(), ""};
    {
        DialogAnswerer dialogs;
        dialogs.ExpectDialog("Warning", BlockTargetAndRescan, &blocker);
        PressScan(dialog);
    }
    ASSERT_FALSE(blocker.target.empty());
    std::string work = dir_.File("mpscan.tmp");
    std::string kept = Read(work);
    EXPECT_NE(kept.find(page), std::string::npos) << "the page is not in " << work;
    std::string log = Log();
    EXPECT_NE(Upper(log).find(Upper(work)), std::string::npos) << log;
    ASSERT_TRUE(RemoveDirectoryA(blocker.target.c_str()));
    EXPECT_EQ(Close(), 0);

    // The next document: the earlier one moves aside, named in the log.
    dialog = Start("Multipage=OFF\r\nAutoName=OFF\r\nFileName=NEXT\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(64, 'n'));
    PressScan(dialog);
    EXPECT_EQ(Read(dir_.File("NEXT.MIL")).substr(kCalsHeaderBytes), std::string(64, 'n'));
    EXPECT_FALSE(FileExists(work));
    std::string aside;
    if (!kept.empty())
        for (const std::string& name : Listing(dir_.Path()))
            if (Read(dir_.File(name)) == kept) aside = dir_.File(name);
    ASSERT_FALSE(aside.empty()) << "the earlier document is gone: " << Joined(Listing(dir_.Path()));
    EXPECT_NE(Upper(Log()).find(Upper(aside)), std::string::npos) << Log();
    EXPECT_EQ(Close(), 0);
}

}  // namespace

namespace {

// The procedures in a real run of the virtual scanner: a multipage document of
// the feeder's test pages, then a run whose ScanProc refuses every page.
TEST_F(ScanRunFaults, ProceduresSteerARunOfTheVirtualScanner) {
    ASSERT_TRUE(InstallCustomProc());
    HMODULE vscan = LoadLibraryA("vscan.dll");
    ASSERT_NE(vscan, nullptr);
    EnvVar record("CUSTOMPROC_RECORD", dir_.File("calls.txt"));
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        EnvVar answer("CUSTOMPROC_RESULT", std::to_string(result));
        DeleteFileA(dir_.File("calls.txt").c_str());
        std::string name = "VS" + std::to_string(result);
        WriteIni("SavePath=" + dir_.Path() + "\r\nImageIgnore=ON\r\nBilevelFormat=1001\r\nBilevelSaveExt=TIF\r\n"
                 "AutoName=OFF\r\nMultipage=ON\r\nReview=OFF\r\nFileName=" + name + "\r\n"
                 "AcceptProc=CUSTOMPROC.DLL, OnAccept\r\nScanProc=CUSTOMPROC.DLL, OnScan\r\n",
                 "vscan.dll");
        std::string vs = "[VirtualScanner]\r\nSource=TestPage\r\nTestPages=3\r\nResolution=100\r\nColor=Bilevel\r\n";
        std::string text;
        ReadWholeFile(ini_, &text);
        WriteTextFile(ini_, text + vs);
        FlushProfileCache(ini_);
        ASSERT_EQ(Open(), 0);
        ASSERT_EQ(mod_.OnScan(&result_, vscan, nullptr), 1);
        HWND dialog = FindScanDialog(frame_.Handle());
        ASSERT_NE(dialog, nullptr);
        DialogAnswerer boxes;
        boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
        PressScan(dialog);
        std::vector<std::string> accepts, scans;
        for (const auto& call : ProcCalls()) {
            if (call[0] == "OnAccept") accepts.push_back(call.back());
            if (call[0] == "OnScan") scans.push_back(call[0]);
        }
        std::string doc = Read(dir_.File(name + ".TIF"));
        if (result) {
            // Every page was asked for, accepted with a rising page number, and gathered.
            EXPECT_EQ(scans.size(), 4u);  // three pages, then the empty feeder
            ASSERT_EQ(accepts.size(), 3u);
            EXPECT_LT(std::stoi(accepts[0]), std::stoi(accepts[1]));
            EXPECT_LT(std::stoi(accepts[1]), std::stoi(accepts[2]));
            EXPECT_EQ(doc.substr(0, 4), std::string("II*\0", 4));
        } else {
            // Each refusal is no page: nothing accepted, nothing written.
            EXPECT_GE(scans.size(), 1u);
            EXPECT_TRUE(accepts.empty());
            EXPECT_TRUE(doc.empty());
        }
        EXPECT_EQ(mod_.OnScan(&result_, vscan, nullptr), 0);
    }
    FreeLibrary(vscan);
}

}  // namespace

namespace {

// Error lines of a log text, each with its line end.
std::vector<std::string> ErrorLinesOf(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : Split(log, '\n'))
        if (line.find(" E ") != std::string::npos) lines.push_back(line);
    return lines;
}

// A status the driver table does not give is a failure of the request: it is
// logged with its value and never taken for a page the module itself lost.
TEST_F(ScanRunFaults, DriverStatusOutsideTheTableIsAFailedRequest) {
    for (int status : {-2, 9}) {
        SCOPED_TRACE(status);
        DeleteFileA(log_.c_str());
        HWND dialog = Start("Review=OFF\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\n"
                            "TemplateValues=0004\r\nFileName=SCAN0004\r\n");
        ASSERT_NE(dialog, nullptr);
        std::string first(64, 'f');
        QueuePage(kStatusPage, first);
        for (int i = 0; i < 4; ++i) QueuePage(status, std::string(64, 'x'));
        {
            DialogAnswerer boxes;
            boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
            PressScan(dialog);
            EXPECT_EQ(boxes.Count(), 1u);
        }
        EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 2) << driver_.CallSequence();
        EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 2) << driver_.CallSequence();
        std::vector<std::string> errors = ErrorLinesOf(Log());
        ASSERT_EQ(errors.size(), 1u) << Log();
        EXPECT_NE(errors[0].find("status " + std::to_string(status) + ","), std::string::npos) << errors[0];
        EXPECT_EQ(Read(dir_.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), first);
        EXPECT_FALSE(FileExists(dir_.File("SCAN0005.MIL")));
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("SCAN0004.MIL").c_str());
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
}

// A batch onto a disk that fills: the first page that cannot be saved ends the run
// at the driver; one box and one log line name the cause, the page and the last
// page saved; nothing is fed after it.
TEST_F(ScanRunFaults, BatchOntoAFullDiskStopsAtTheFirstPageNotSaved) {
    struct Case {
        const char* name;
        bool blocks;
    } cases[] = {{"whole pages", false}, {"pages in blocks", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpfsMount disk(256);
        if (!disk.Ok()) GTEST_SKIP() << disk.Why();
        DeleteFileA(log_.c_str());
        HWND dialog = Start("Review=OFF\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\n"
                            "TemplateValues=0004\r\nFileName=SCAN0004\r\n", disk.WindowsPath());
        ASSERT_NE(dialog, nullptr);
        const size_t pageBytes = 90 * 1024;
        for (int i = 0; i < 6; ++i) {
            std::string bytes(pageBytes, static_cast<char>('a' + i));
            if (c.blocks) {
                QueuePage(kStatusBlock, bytes.substr(0, pageBytes / 2));
                QueuePage(kStatusPage, bytes.substr(pageBytes / 2));
            } else {
                QueuePage(kStatusPage, bytes);
            }
        }
        int scansPerPage = c.blocks ? 2 : 1;
        int notified = Host().NotifyCalls;
        {
            DialogAnswerer boxes;
            boxes.ExpectBox("Host Scan", "", IDOK);
            PressScan(dialog);
            ASSERT_EQ(boxes.Count(), 1u);
            std::string text = boxes.Record(0).text;
            EXPECT_NE(text.find("The disk is full."), std::string::npos) << text;
            EXPECT_NE(text.find("page 3;"), std::string::npos) << text;
            EXPECT_NE(Upper(text).find(Upper(disk.File("SCAN0005.MIL"))), std::string::npos) << text;
        }
        EXPECT_EQ(Read(disk.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), std::string(pageBytes, 'a'));
        EXPECT_EQ(Read(disk.File("SCAN0005.MIL")).substr(kCalsHeaderBytes), std::string(pageBytes, 'b'));
        std::vector<std::string> left = Listing(disk.WindowsPath());
        EXPECT_EQ(left.size(), 2u) << Joined(left);
        // The third page ended the run: nothing requested after it; the driver let go.
        EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 3 * scansPerPage) << driver_.CallSequence();
        EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 3) << driver_.CallSequence();
        // Stopped once, the scanner closed last.
        std::string calls = driver_.CallSequence();
        EXPECT_EQ(driver_.CountCalls(kOrdAbortScan), 1) << calls;
        EXPECT_GT(CallIndex(kOrdAbortScan, 0), CallIndex(kOrdScanPage, 3 * scansPerPage - 1)) << calls;
        EXPECT_EQ(CallIndex(kOrdCloseScanner, 0), driver_.CallCount() - 1) << calls;
        EXPECT_EQ(Host().NotifyCalls, notified + 2);
        std::vector<std::string> errors = ErrorLinesOf(Log());
        ASSERT_EQ(errors.size(), 1u) << Log();
        EXPECT_NE(errors[0].find("The disk is full."), std::string::npos) << errors[0];
        EXPECT_EQ(ControlText(dialog, kCtlScan), "&Scan");
        EXPECT_EQ(Close(), 0);
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
}

}  // namespace

namespace {

// A page in blocks that the run does not accept (it ends the document, or its changed
// settings are declined) takes its block file with it.
TEST_F(ScanRunFaults, AnAbandonedBlockPageLeavesNoBlockFile) {
    struct Case {
        const char* name;
        int32_t finalStatus;
    } cases[] = {{"end of the document", 7}, {"settings changed, Rescan", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = Start("Multipage=ON\r\nAutoName=OFF\r\nFileName=BLOCKS\r\nReview=OFF\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, std::string(640, 'f'));
        QueuePage(kStatusBlock, std::string(320, 'a'));
        QueuePage(c.finalStatus, std::string(320, 'b'));
        if (c.finalStatus == 5) QueuePage(kStatusEndOfDocument, std::string());
        {
            DialogAnswerer dialogs;
            if (c.finalStatus == 5)
                dialogs.ExpectDialog("Warning", [](HWND d, void*) { PostMessageA(d, WM_COMMAND, kCmdRescan, 0); }, nullptr);
            PressScan(dialog);
            EXPECT_EQ(dialogs.Pending(), 0u);
        }
        EXPECT_FALSE(FileExists(dir_.File("SCN.TMP"))) << Joined(Listing(dir_.Path()));
        // Multipage documents are Group 4 TIFF: the first page is the document.
        EXPECT_TRUE(FileExists(dir_.File("BLOCKS.TIF"))) << Joined(Listing(dir_.Path()));
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("BLOCKS.TIF").c_str());
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
}

}  // namespace

namespace {

// What the Warning of page 2 holds open, without sharing, so that the page cannot join.
struct Holder {
    std::string path;
    bool create;  // the file is made first (the target of a host format's append)
    HANDLE handle = INVALID_HANDLE_VALUE;
};

void HoldAndContinue(HWND warning, void* context) {
    auto* h = static_cast<Holder*>(context);
    h->handle = CreateFileA(h->path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            h->create ? CREATE_NEW : OPEN_EXISTING, 0, nullptr);
    PostMessageA(warning, WM_COMMAND, kCmdContinue, 0);  // Continue: the page is kept
}

// A page that cannot join its multipage document is kept under a name that tells what
// it is, and one box and one log line say where it and the pages before it are, for the
// module's own format and a host format alike.
TEST_F(ScanRunFaults, APageKeptApartIsNamedAndReportedAlikeForEveryFormat) {
    struct Case {
        const char* name;
        const char* ini;
        bool imageIgnore;
        const char* format;
        const char* held;  // the file held while page 2 is saved
        bool create;
    } cases[] = {
        {"built-in Group 4", "", true, "1000", "mpscan.tmp", false},
        {"host Group 4", "DialogTemplate=2\r\n", false, "1", "APART.TIF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(log_.c_str());
        HWND dialog = Start(std::string(c.ini) + "Multipage=ON\r\nAutoName=OFF\r\nFileName=APART\r\nReview=OFF\r\n",
                            "", c.imageIgnore, c.format);
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, std::string(640, 'a'));
        QueuePage(kStatusSettingsChanged, std::string(640, 'b'));  // the Warning holds the file, then Continue
        QueuePage(kStatusEndOfDocument, std::string());
        Holder holder{dir_.File(c.held), c.create};
        std::string text;
        {
            DialogAnswerer dialogs;
            dialogs.ExpectDialog("Warning", HoldAndContinue, &holder);
            dialogs.ExpectBox("Host Scan", "", IDOK);
            PressScan(dialog);
            EXPECT_EQ(dialogs.Pending(), 0u);
            ASSERT_EQ(dialogs.Count(), 2u);
            text = dialogs.Record(1).text;
        }
        ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
        CloseHandle(holder.handle);
        // Named for the document and the page, with the extension of what it holds.
        std::string kept;
        for (const std::string& name : Listing(dir_.Path()))
            if (Upper(name).rfind("APART_PAGE2.", 0) == 0) kept = dir_.File(name);
        ASSERT_FALSE(kept.empty()) << Joined(Listing(dir_.Path()));
        EXPECT_EQ(text.rfind("Page 2 could not join the scanned document; it lies in ", 0), 0u) << text;
        EXPECT_NE(Upper(text).find(Upper(kept)), std::string::npos) << text;
        // The held file fails the placement too (its own lines); the report is one line.
        std::vector<std::string> reports;
        for (const std::string& line : ErrorLinesOf(Log()))
            if (line.find(" E Page 2 ") != std::string::npos) reports.push_back(line);
        ASSERT_EQ(reports.size(), 1u) << Log();
        std::string body = reports[0].substr(reports[0].find(" E ") + 3);
        while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
        EXPECT_EQ(text.substr(0, body.size()), body) << "the log line is not the box's text";
        EXPECT_EQ(Host().NotifyCalls, 0);
        EXPECT_EQ(Close(), 0);
        for (const std::string& name : Listing(dir_.Path()))
            if (Upper(name) != "HOST.INI") DeleteFileA(dir_.File(name).c_str());
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
}

}  // namespace
