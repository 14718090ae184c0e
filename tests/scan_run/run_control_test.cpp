// A real scan run from Scan to its end: the name moving on, batch runs, review
// while the dialog is visible, remembered driver values, changed settings, the
// driver's statuses, and Stop, Cancel and the close box while a run is under way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class RunControl : public ScanRunTest {};

// A batch run from SCAN0004 whose documents are offered for review.
const char kReviewedBatchAt4[] =
    "Review=ON\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\nFileName=SCAN0004\r\n";
class RunControlTiff : public TiffRunTest {};

TEST_F(RunControl, OnePageWithAutoNameBecomesOneFileAndTheNameMovesOn) {
    HWND dialog = Start("AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\nFileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string page(800, '\x55');
    QueuePage(kStatusPage, page);
    PressScan(dialog);
    std::string file = Bytes(dir_.File("SCAN0004.MIL"));
    ASSERT_EQ(file.size(), kCalsHeaderBytes + 800u);
    EXPECT_EQ(file.substr(kCalsHeaderBytes), page);
    EXPECT_EQ(file.substr(1024, 23), "rpelcnt: 000064, 000100");
    EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
    HST_Record host = Host();
    EXPECT_EQ(host.NotifyCalls, 1);
    EXPECT_EQ(host.NotifyPages, 1);
    EXPECT_EQ(IniValue("FileName"), "scan0005");
    EXPECT_EQ(IniValue("TemplateValues"), "0005");
    char name[64];
    GetDlgItemTextA(dialog, kCtlFileName, name, sizeof name);
    EXPECT_STREQ(name, "scan0005.MIL");
    // The driver was asked for a page, released it and the run ended.
    std::string calls = driver_.CallSequence();
    EXPECT_NE(calls.find("10 20 11"), std::string::npos) << calls;
    EXPECT_NE(calls.find("11 18"), std::string::npos) << calls;
    EXPECT_EQ(Close(), 0);
    EXPECT_STRCASEEQ(result_.TargetFileName, dir_.File("scan0005.MIL").c_str());
}

// A run writes FileName when it ends: one that died left it behind TemplateValues,
// which every step writes. The next dialog names the next page from the values and
// brings the file level at once, so that a load before its first run (here the
// version call's) reads that name too.
TEST_F(RunControl, ADialogAfterARunThatDiedNamesTheNextPage) {
    ASSERT_TRUE(WriteTextFile(dir_.File("SCAN0004.MIL"), "an earlier document"));
    HWND dialog = Start("AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0007\r\nFileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IniValue("FileName"), "SCAN0007");
    std::string version(kVersionBufferBytes, '\0');
    mod_.GetCurrentScanVersion(&version[0]);
    std::string page(800, '\x33');
    QueuePage(kStatusPage, page);
    {
        DialogAnswerer none;  // an existing target would bring Save As: it must not come
        PressScan(dialog);
        EXPECT_EQ(none.Count(), 0u);
    }
    EXPECT_EQ(Bytes(dir_.File("SCAN0007.MIL")).substr(kCalsHeaderBytes), page);
    EXPECT_EQ(Bytes(dir_.File("SCAN0004.MIL")), "an earlier document");
    EXPECT_EQ(IniValue("FileName"), "scan0008");
    EXPECT_EQ(IniValue("TemplateValues"), "0008");
    EXPECT_EQ(Close(), 0);
}

TEST_F(RunControl, BatchMakesOneDocumentPerPageUntilTheFeederIsEmpty) {
    HWND dialog = Start("AutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\n"
                        "FileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 3; ++i) QueuePage(kStatusPage, std::string(80, static_cast<char>('a' + i)));
    DialogAnswerer boxes;
    boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
    PressScan(dialog);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Record(0).owner, nullptr);
    EXPECT_EQ(boxes.Record(0).icon, BoxIcon::Question);
    for (int i = 0; i < 3; ++i) {
        std::string name = "SCAN000" + std::to_string(4 + i) + ".MIL";
        SCOPED_TRACE(name);
        EXPECT_EQ(Bytes(dir_.File(name)).substr(kCalsHeaderBytes), std::string(80, static_cast<char>('a' + i)));
    }
    EXPECT_FALSE(FileExists(dir_.File("SCAN0007.MIL")));
    EXPECT_EQ(Host().NotifyCalls, 3);  // three documents; the empty feeder is none
    // The run has ended: both naming keys give the next page's name.
    EXPECT_EQ(IniValue("FileName"), "scan0007");
    EXPECT_EQ(IniValue("TemplateValues"), "0007");
    EXPECT_EQ(Close(), 0);
}

TEST_F(RunControl, ReviewOnlyWhileTheDialogIsVisible) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        HWND dialog = Start("AutoName=OFF\r\nReview=ON\r\nFileName=PAGE" + std::to_string(visible) + "\r\n");
        ASSERT_NE(dialog, nullptr);
        if (!visible) mod_.SetScanParameter(kParamVisibility, "INVISIBLE");
        QueuePage(kStatusPage, std::string(64, 'r'));
        frame_.Clear();
        PressScan(dialog);
        auto review = frame_.Seen(kReviewMessage);
        ASSERT_EQ(review.size(), visible ? 1u : 0u);
        if (visible) {
            EXPECT_STRCASEEQ(reinterpret_cast<const char*>(review[0].lParam),
                             dir_.File("PAGE1.MIL").c_str());
            RMM_Free(reinterpret_cast<void*>(review[0].lParam));
        }
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(RunControl, RememberedDriverValueTravels) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=P\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(64, 'x'), kKindInMemory, 2500);
    PressScan(dialog);
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("", kNoScanReturnedText, IDOK);
        PressScan(dialog);  // no page this time: the list still goes out
    }
    DriverParameter list[kParameterListEntries];
    ASSERT_GT(driver_.GetParameterList(20, list, sizeof list), 0);
    EXPECT_EQ(list[0].Id, kParamIdPreviousValue);
    EXPECT_EQ(list[0].Value, 2500);
    for (int i = 1; i < kParameterListEntries; ++i) ASSERT_EQ(list[i].Id, 0) << i;
    // In batch mode the entry's value is 0, whatever was remembered.
    SendDlgItemMessageA(dialog, kCtlBatchScan, BM_CLICK, 0, 0);
    DialogAnswerer boxes;
    boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
    PressScan(dialog);
    ASSERT_GT(driver_.GetParameterList(20, list, sizeof list), 0);
    EXPECT_EQ(list[0].Id, kParamIdPreviousValue);
    EXPECT_EQ(list[0].Value, 0);
    EXPECT_EQ(Close(), 0);
}

TEST_F(RunControl, ChangedSettingsRescanAndContinue) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=CHANGED\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusSettingsChanged, std::string(64, '1'));  // settings changed: Rescan
    QueuePage(kStatusSettingsChanged, std::string(64, '2'));  // again: Continue keeps this page
    DialogAnswerer dialogs;
    dialogs.ExpectDialog(kChangedSettingsCaption, AnswerRescan, nullptr);
    dialogs.ExpectDialog(kChangedSettingsCaption, AnswerContinue, nullptr);
    PressScan(dialog);
    EXPECT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(Bytes(dir_.File("CHANGED.MIL")).substr(kCalsHeaderBytes), std::string(64, '2'));
    EXPECT_EQ(Close(), 0);
}

TEST_F(RunControl, FailedRequestsAndStatusCodes) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=NONE\r\n");
    ASSERT_NE(dialog, nullptr);
    for (int status : {kStatusNoPage, kStatusFailed, kStatusFailedToo, 8, -1}) {  // 8 and -1: outside the table
        SCOPED_TRACE(status);
        QueuePage(status, std::string(64, 'z'));
        // "No page" is told; a failure is the driver's to tell.
        DialogAnswerer boxes;
        if (status == kStatusNoPage) boxes.ExpectBox("", kNoScanReturnedText, IDOK);
        PressScan(dialog);
        EXPECT_EQ(boxes.Count(), status == kStatusNoPage ? 1u : 0u);
        EXPECT_FALSE(FileExists(dir_.File("NONE.MIL")));
    }
    // The scanner cannot be opened: no page, no crash.
    EXPECT_EQ(Close(), 0);
    driver_.SetResult(kOrdOpenScanner, 0);
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    PressScan(dialog);
    EXPECT_FALSE(FileExists(dir_.File("NONE.MIL")));
    EXPECT_EQ(Close(), 0);
}

TEST_F(RunControl, StopDuringABatchRunAbortsTheRequestAndKeepsTheDocuments) {
    InRun run;
    ASSERT_TRUE(run.Ok());
    HWND dialog = Start(kReviewedBatchAt4);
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
    EXPECT_EQ(labelDuring, kText8Stop);
    EXPECT_EQ(abortsBefore, 0);
    EXPECT_EQ(driver_.CountCalls(kOrdAbortScan), 1);
    // The abort reached the driver during the second request, before that page was released.
    int abort = CallIndex(kOrdAbortScan, 0), secondScan = CallIndex(kOrdScanPage, 1),
        secondRelease = CallIndex(kOrdReleasePage, 1);
    EXPECT_GT(abort, secondScan) << driver_.CallSequence();
    EXPECT_LT(abort, secondRelease) << driver_.CallSequence();
    // No request after Stop; the scanner is let go.
    EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 2) << driver_.CallSequence();
    EXPECT_GT(CallIndex(kOrdCloseScanner, 0), secondRelease) << driver_.CallSequence();
    EXPECT_GE(driver_.CountCalls(kOrdSaveSettings), 2) << "Stop saves the settings through the driver";
    EXPECT_EQ(Bytes(dir_.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), first);
    EXPECT_EQ(Bytes(dir_.File("SCAN0005.MIL")).substr(kCalsHeaderBytes), second);
    EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
    // The run is over and the dialog ready for the next one.
    EXPECT_EQ(ControlText(dialog, kCtlScan), kText7Scan);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kCtlScan)));
    QueuePage(kStatusPage, std::string(80, 'C'));
    DialogAnswerer again;
    again.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
    PressScan(dialog);
    EXPECT_EQ(Bytes(dir_.File("SCAN0006.MIL")).substr(kCalsHeaderBytes), std::string(80, 'C'));
    EXPECT_EQ(Close(), 0);
}

// Stop between two documents: the page was released after its accept step, so the
// run ends at the driver with abort and close, and no second release.
TEST_F(RunControl, StopBetweenDocumentsReleasesEachPageOnce) {
    InRun run;
    ASSERT_TRUE(run.Ok());
    HWND dialog = Start(kReviewedBatchAt4);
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
    EXPECT_EQ(Bytes(dir_.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), first);
    EXPECT_EQ(Host().NotifyCalls, 1);
    EXPECT_EQ(Close(), 0);
}

TEST_F(RunControl, CloseBoxAndCancelAreRefusedDuringARunAndAskTheHostAfterIt) {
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
        EXPECT_EQ(Bytes(dir_.File("RUN.MIL")).substr(kCalsHeaderBytes), std::string(64, 'r'));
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

TEST_F(RunControl, RescanDeletesTheDriversPageFileAndContinueKeepsIt) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=DRVPAGE\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string firstFile = dir_.File("DRV1.PAG"), secondFile = dir_.File("DRV2.PAG");
    std::string secondBytes = "driver's own page file " + std::string(300, 'd');
    ASSERT_TRUE(WriteTextFile(firstFile, "stale scan"));
    ASSERT_TRUE(WriteTextFile(secondFile, secondBytes));
    QueueDriverFile(kStatusSettingsChanged, firstFile);
    QueueDriverFile(kStatusSettingsChanged, secondFile);
    DialogAnswerer dialogs;
    dialogs.ExpectDialog(kChangedSettingsCaption, AnswerRescan, nullptr);  // Rescan
    dialogs.ExpectDialog(kChangedSettingsCaption, AnswerContinue, nullptr);  // Continue
    PressScan(dialog);
    EXPECT_EQ(dialogs.Count(), 2u);
    EXPECT_FALSE(FileExists(firstFile)) << "Rescan leaves the driver's page file behind";
    // The kept page is the driver's file, placed under the target name.
    EXPECT_EQ(Bytes(dir_.File("DRVPAGE.MIL")), secondBytes);
    EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
    EXPECT_EQ(Close(), 0);
}

// A status the driver table does not give is a failure of the request: it is
// logged with its value and never taken for a page the module itself lost.
TEST_F(RunControl, DriverStatusOutsideTheTableIsAFailedRequest) {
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
            boxes.ExpectBox(kScannerFailureCaption, kOutOfPaperText, IDCANCEL);
            PressScan(dialog);
            EXPECT_EQ(boxes.Count(), 1u);
        }
        EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 2) << driver_.CallSequence();
        EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 2) << driver_.CallSequence();
        std::vector<std::string> errors = ErrorLinesOf(Log());
        ASSERT_EQ(errors.size(), 1u) << Log();
        EXPECT_NE(errors[0].find("status " + std::to_string(status) + ","), std::string::npos) << errors[0];
        EXPECT_EQ(Bytes(dir_.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), first);
        EXPECT_FALSE(FileExists(dir_.File("SCAN0005.MIL")));
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("SCAN0004.MIL").c_str());
        ResetPageDriver();
    }
}

void StopAndContinue(HWND warning, void* scanDialog) {
    SendMessageA(static_cast<HWND>(scanDialog), WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0);
    PostMessageA(warning, WM_COMMAND, kCmdContinue, 0);
}

TEST_F(RunControlTiff, StopEndsABatchOrMultipageRunBeforeTheNextRequest) {
    enum How { DuringReview, DuringRequest, DuringChangedSettings };
    struct Case {
        const char* name;
        const char* modes;
        How how;
        const char* document;
    } cases[] = {
        {"batch, Stop in the first review", "BatchScan=ON\r\n", DuringReview, "SCAN0004.TIF"},
        {"multipage, Stop during the first request", "Multipage=ON\r\n", DuringRequest, "SCAN0004.TIF"},
        {"batch, settings changed on every page", "BatchScan=ON\r\n", DuringChangedSettings, "SCAN0004.TIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(dir_.File(c.document).c_str());
        ResetHost();
        HWND dialog = Start(std::string(c.modes) + "AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\n"
                            "FileName=SCAN0004\r\n");
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 8; ++i) QueueSheet(i % 3, c.how == DuringChangedSettings ? 5 : 0);
        InRun run;
        ASSERT_TRUE(run.Ok());
        run.step = [&] {
            if (run.Runs() == 1) PressScan(dialog);
        };
        {
            StepAfterReview trigger(frame_.Handle(), c.how == DuringReview ? &run : nullptr, true);
            DialogAnswerer dialogs;
            if (c.how == DuringRequest) run.Post();
            if (c.how == DuringChangedSettings) dialogs.ExpectDialog(kChangedSettingsCaption, StopAndContinue, dialog);
            PressScan(dialog);
        }
        EXPECT_EQ(Documents(), std::vector<std::string>{c.document}) << Joined(Documents());
        ExpectSheets(dir_.File(c.document), {0});
        EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 1) << driver_.CallSequence();
        EXPECT_EQ(driver_.CountCalls(kOrdAbortScan), 1) << driver_.CallSequence();
        // Released and closed after the abort.
        int abort = -1, close = -1, lastRelease = -1;
        for (int i = 0; i < driver_.CallCount(); ++i) {
            TdcCall call{};
            driver_.GetCall(i, &call);
            if (call.Ordinal == kOrdAbortScan) abort = i;
            if (call.Ordinal == kOrdCloseScanner) close = i;
            if (call.Ordinal == kOrdReleasePage) lastRelease = i;
        }
        EXPECT_GT(close, abort) << driver_.CallSequence();
        // Each page is released once: after the abort when Stop came during its request,
        // before it when the page had been handled already.
        EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 1) << driver_.CallSequence();
        if (c.how == DuringReview) {
            EXPECT_LT(lastRelease, abort) << driver_.CallSequence();
        } else {
            EXPECT_GT(lastRelease, abort) << driver_.CallSequence();
        }
        EXPECT_EQ(Host().NotifyCalls, 1);
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(ControlText(dialog), kText7Scan);
        EXPECT_EQ(Close(), 0);
        NextCase();
    }
}

// The operator sees the page under way and its document in the caption, then
// what the run saved and where; the log says the same, and the caption comes
// back once the operator acts on the idle dialog.
TEST_F(RunControl, TheCaptionFollowsTheRunAndSumsItUp) {
    HWND dialog = Start("Review=OFF\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\n"
                        "TemplateValues=0004\r\nFileName=SCAN0004\r\nLogTypes=EI\r\n");
    ASSERT_NE(dialog, nullptr);
    char base[300] = "";
    GetWindowTextA(dialog, base, sizeof base);
    QueuePage(kStatusPage, std::string(64, 'a'));
    QueuePage(kStatusPage, std::string(64, 'b'));
    {
        DialogAnswerer boxes;
        boxes.WatchCaption(dialog);
        boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
        PressScan(dialog);
        ASSERT_EQ(boxes.Count(), 1u);
        // The empty feeder's question comes while the third document's first page is under way.
        EXPECT_EQ(boxes.Record(0).watchedCaption, std::string(base) + " - page 1 of scan0006.MIL");
    }
    char after[300] = "";
    GetWindowTextA(dialog, after, sizeof after);
    const std::string summary = std::string(base) + " - 2 page(s) in 2 document(s) saved in " + dir_.Path();
    EXPECT_EQ(after, summary);
    std::string log = Log();
    EXPECT_NE(log.find(" I " + summary + "\r\n"), std::string::npos) << log;
    SendDlgItemMessageA(dialog, kCtlBatchScan, BM_CLICK, 0, 0);
    GetWindowTextA(dialog, after, sizeof after);
    EXPECT_STREQ(after, base);
    EXPECT_EQ(Close(), 0);
}

// What the run puts on the screen, seen from a hook on the test thread; a
// scanner's pace is a pause, without messages, after each page's caption is up:
// the page request that follows it.
struct ScreenLog {
    HWND dialog = nullptr, field = nullptr;
    DWORD pauseMs = 0;
    TestDriver* driver = nullptr;
    std::vector<std::string> captions, names;
    std::vector<int> requestsAtCaption;  // the driver's page requests when each caption came
};
ScreenLog* g_screen;

LRESULT CALLBACK WatchTexts(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_screen && m->message == WM_SETTEXT && m->lParam) {
        const char* text = reinterpret_cast<const char*>(m->lParam);
        if (m->hwnd == g_screen->dialog && strstr(text, " - page ")) {
            g_screen->captions.push_back(text);
            g_screen->requestsAtCaption.push_back(g_screen->driver->CountCalls(kOrdScanPage));
            if (g_screen->pauseMs) Sleep(g_screen->pauseMs);
        }
        if (m->hwnd == g_screen->field) g_screen->names.push_back(text);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// At a scanner's pace every page is shown as it comes; pages faster than an
// operator can read change the screen a few times a second. Either way the name
// field holds each next name at once, and the run's end is shown whole.
TEST_F(RunControl, EachPageIsShownAtAScannersPaceAndAFastRunShowsAFewASecond) {
    constexpr int kPages = 12;
    constexpr DWORD kInterval = 250;  // the showing interval the operator cannot read past
    for (DWORD pause : {kInterval + 60, DWORD{0}}) {
        SCOPED_TRACE(pause);
        const int first = pause ? 1 : 101;  // the second run's documents beside the first's
        char values[8];
        wsprintfA(values, "%04d", first);
        HWND dialog = Start(std::string("Review=OFF\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\n"
                                        "TemplateValues=") + values + "\r\nFileName=SCAN" + values + "\r\n");
        ASSERT_NE(dialog, nullptr);
        char base[300] = "";
        GetWindowTextA(dialog, base, sizeof base);
        for (int i = 0; i < kPages; ++i) QueuePage(kStatusPage, std::string(64, static_cast<char>('a' + i)));
        ScreenLog screen{dialog, GetDlgItem(dialog, kCtlFileName), pause, &driver_, {}, {}, {}};
        const int requestsBefore = driver_.CountCalls(kOrdScanPage);
        g_screen = &screen;
        HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchTexts, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        DWORD began = GetTickCount();
        {
            DialogAnswerer boxes;
            boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
            PressScan(dialog);
        }
        DWORD took = GetTickCount() - began;
        UnhookWindowsHookEx(hook);
        g_screen = nullptr;
        const std::vector<std::string>& pages = screen.captions;
        if (pause) {
            ASSERT_EQ(pages.size(), static_cast<size_t>(kPages + 1)) << took;  // and the empty feeder's request
            for (int i = 0; i <= kPages; ++i)  // each up before its page is asked for
                EXPECT_EQ(screen.requestsAtCaption[i], requestsBefore + i) << i;
            for (int i = 0; i < kPages; ++i) {
                char want[300];
                wsprintfA(want, i ? "%s - page 1 of scan%04d.MIL" : "%s - page 1 of SCAN%04d.MIL", base, first + i);
                EXPECT_EQ(pages[i], want);
            }
        } else {
            // A showing opens each interval at the most, and the question's caption is shown before it.
            EXPECT_LE(pages.size(), static_cast<size_t>(took / kInterval + 2)) << took;
            EXPECT_GE(pages.size(), 1u);
        }
        // Each next name reached the field as its page was saved, whatever was painted.
        std::string names;
        for (const std::string& n : screen.names) names += n + " ";
        ASSERT_GE(screen.names.size(), static_cast<size_t>(kPages)) << names;
        for (int i = 0; i < kPages; ++i) {
            char want[32];
            wsprintfA(want, "scan%04d.MIL", first + i + 1);
            EXPECT_EQ(screen.names[screen.names.size() - kPages + i], want) << names;
        }
        char after[300] = "";
        GetWindowTextA(dialog, after, sizeof after);
        EXPECT_EQ(std::string(after), std::string(base) + " - " + std::to_string(kPages) + " page(s) in " +
                                          std::to_string(kPages) + " document(s) saved in " + dir_.Path());
        EXPECT_EQ(Close(), 0);
    }
}

// Each dialog opens the scanner for its first page and lets it go when it closes,
// so no device stays held between sessions and every opening has its closing.
TEST_F(RunControl, TheScannerIsClosedWithItsDialog) {
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        HWND dialog = Start("Review=OFF\r\nAutoName=OFF\r\nFileName=S" + std::to_string(session) + "\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, std::string(64, 'a'));
        PressScan(dialog);
        EXPECT_EQ(driver_.CountCalls(kOrdOpenScanner), session);
        EXPECT_EQ(driver_.CountCalls(kOrdCloseScanner), session - 1);  // open while the dialog is
        EXPECT_EQ(Close(), 0);
        EXPECT_EQ(driver_.CountCalls(kOrdCloseScanner), session) << driver_.CallSequence();
        EXPECT_GT(CallIndex(kOrdCloseScanner, session - 1), CallIndex(kOrdReleasePage, session - 1));
    }
}

// A driver that passes over blank sheets says how many; the summary names them.
TEST_F(RunControl, TheSummaryCountsTheBlankSheetsTheDriverLeftOut) {
    HMODULE vscan = LoadLibraryA("vscan.dll");
    ASSERT_NE(vscan, nullptr);
    const std::string stack = dir_.File("stack"), header = "P5\n8 8\n255\n";
    ASSERT_TRUE(CreateDirectoryA(stack.c_str(), nullptr));
    for (const char* name : {"1.pgm", "3.pgm"}) WriteTextFile(stack + "\\" + name, header + std::string(64, '\xff'));
    for (const char* name : {"2.pgm", "4.pgm"}) WriteTextFile(stack + "\\" + name, header + std::string(64, '\0'));
    WriteIni("SavePath=" + dir_.Path() + "\r\nImageIgnore=ON\r\nBilevelFormat=1001\r\nBilevelSaveExt=TIF\r\n"
             "Review=OFF\r\nAutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0001\r\n"
             "FileName=SCAN0001\r\nLogTypes=EI\r\n",
             "vscan.dll");
    std::string text;
    ReadWholeFile(ini_, &text);
    WriteTextFile(ini_, text + "[VirtualScanner]\r\nScanner=1\r\nSource=Folder\r\nPageFolder=" + stack +
                            "\r\nSkipBlank=ON\r\nResolution=100\r\nColor=Bilevel\r\n");
    FlushProfileCache(ini_);
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(mod_.OnScan(&result_, vscan, nullptr), 1);
    HWND dialog = FindScanDialog(frame_.Handle());
    ASSERT_NE(dialog, nullptr);
    char base[300] = "";
    GetWindowTextA(dialog, base, sizeof base);
    {
        DialogAnswerer boxes;
        boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
        PressScan(dialog);
    }
    EXPECT_FALSE(Bytes(dir_.File("SCAN0001.TIF")).empty());
    EXPECT_FALSE(Bytes(dir_.File("SCAN0002.TIF")).empty());
    char after[300] = "";
    GetWindowTextA(dialog, after, sizeof after);
    const std::string summary =
        std::string(base) + " - 2 page(s) in 2 document(s) saved in " + dir_.Path() + "; 2 blank sheet(s) skipped";
    EXPECT_EQ(after, summary);
    std::string log = Log();
    EXPECT_NE(log.find(" I " + summary + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(mod_.OnScan(&result_, vscan, nullptr), 0);
    FreeLibrary(vscan);
}

}  // namespace
}  // namespace testsupport
