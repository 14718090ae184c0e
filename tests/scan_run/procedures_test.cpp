// The custom procedures a real scan run calls (AcceptProc, ScanProc, RejectProc),
// with the test library and with the virtual scanner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

// The test library stands in SystemDir, records each call in calls.txt and answers
// what AnswerWith set.
class Procedures : public ScanRunTest {
protected:
    void SetUp() override {
        ScanRunTest::SetUp();
        ASSERT_TRUE(InstallCustomProc());
    }
    // The procedures answer `result` from now on; no call is recorded yet.
    void AnswerWith(int result) {
        answer_.reset();
        answer_.emplace("CUSTOMPROC_RESULT", std::to_string(result));
        DeleteFileA(dir_.File("calls.txt").c_str());
    }

    EnvVar record_{"CUSTOMPROC_RECORD", dir_.File("calls.txt")};
    std::optional<EnvVar> answer_;
};

TEST_F(Procedures, AcceptProcGetsTheDocumentAndItsRefusalKeepsTheFile) {
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        AnswerWith(result);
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
        EXPECT_EQ(Bytes(dir_.File(name + ".MIL")).substr(kCalsHeaderBytes), page);
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(Procedures, ScanProcGetsTheParameterListAndItsRefusalGivesNoPage) {
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        AnswerWith(result);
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
            EXPECT_EQ(Bytes(dir_.File(name + ".MIL")).substr(kCalsHeaderBytes), std::string(64, 's'));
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
TEST_F(Procedures, RejectProcRunsWhenTheOpenPageIsRejectedAndTheBlockFileGoes) {
    AnswerWith(1);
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
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlDriverControl, kNotifySelChange), 0);
    };
    DialogAnswerer dialogs;
    StepOnActivation trigger(kText38SaveAs, &run);
    ASSERT_TRUE(trigger.Ok());
    dialogs.ExpectFileDialog(kText38SaveAs, "", -1, IDCANCEL);
    PressScan(dialog);
    ASSERT_EQ(run.Runs(), 1);
    EXPECT_TRUE(blockFileBefore);
    auto calls = ProcCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], "OnReject");
    EXPECT_FALSE(FileExists(dir_.File("SCN.TMP"))) << "the rejected page's block file stayed";
    EXPECT_GT(driver_.CountCalls(kOrdReleasePage), releasesBefore);
    EXPECT_EQ(Bytes(dir_.File("KEEP.MIL")), "earlier document");
    EXPECT_EQ(Close(), 0);
}

// The procedures in a real run of the virtual scanner: a multipage document of
// the feeder's test pages, then a run whose ScanProc refuses every page.
TEST_F(Procedures, ProceduresSteerARunOfTheVirtualScanner) {
    HMODULE vscan = LoadLibraryA("vscan.dll");
    ASSERT_NE(vscan, nullptr);
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        AnswerWith(result);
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
        boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
        PressScan(dialog);
        std::vector<std::string> accepts, scans;
        for (const auto& call : ProcCalls()) {
            if (call[0] == "OnAccept") accepts.push_back(call.back());
            if (call[0] == "OnScan") scans.push_back(call[0]);
        }
        std::string doc = Bytes(dir_.File(name + ".TIF"));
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
}  // namespace testsupport
