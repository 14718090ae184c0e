// What Cancel and the closing call hand the host after real scan runs: the
// document offered for review, the keep-file format's temporary file, and the
// hand-over the initial parameters ask for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class ClosingCall : public ScanRunTest {};
class ClosingCallTiff : public TiffRunTest {};

// Cancel with Multipage on offers the host for review the document this dialog
// wrote last and announced, while it is there; never the name the automatic
// naming has moved on to, nor a file of an earlier dialog.
TEST_F(ClosingCallTiff, CancelOffersOnlyADocumentThatLiesOnDisk) {
    struct Case {
        const char* name;
        const char* modes;
        int documents;        // one sheet each, written in a first dialog
        bool deleted;         // the host deleted the documents again before Cancel
        bool laterDialog;     // Cancel in a dialog opened after the first one closed
        const char* offered;  // the name message 2224 carries; null: no message
    } cases[] = {
        {"AutoName on", "AutoName=ON\r\n", 1, false, false, "SCAN0004.TIF"},
        {"AutoName on, a batch of two", "AutoName=ON\r\nBatchScan=ON\r\n", 2, false, false, "SCAN0005.TIF"},
        {"AutoName on, the document deleted", "AutoName=ON\r\n", 1, true, false, nullptr},
        {"AutoName on, a later dialog", "AutoName=ON\r\n", 1, false, true, nullptr},
        {"AutoName off", "AutoName=OFF\r\n", 1, false, false, "SCAN0004.TIF"},
        {"AutoName off, the document deleted", "AutoName=OFF\r\n", 1, true, false, nullptr},
        {"AutoName off, a later dialog", "AutoName=OFF\r\n", 1, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ini = std::string(kMultipageAt4) + c.modes;
        HWND dialog = Start(ini);
        ASSERT_NE(dialog, nullptr);
        for (int d = 0; d < c.documents; ++d) {
            QueueSheet(d);
            QueuePage(kStatusEndOfDocument, std::string());
        }
        bool batch = std::string(c.modes).find("BatchScan=ON") != std::string::npos;
        if (batch) QueuePage(kStatusNoPage, std::string());  // the feeder runs empty after the last one
        {
            DialogAnswerer boxes;
            if (batch) boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
            PressScan(dialog);
        }
        ASSERT_EQ(Host().NotifyCalls, c.documents);
        if (c.deleted) {
            for (const std::string& name : Documents()) ASSERT_TRUE(DeleteFileA(dir_.File(name).c_str()));
        }
        if (c.laterDialog) {
            EXPECT_EQ(Close(), 0);
            dialog = Start(ini);
            ASSERT_NE(dialog, nullptr);
        }
        ResetHost();
        long blocks = HST_LiveBlocks();
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        auto review = frame_.Seen(kReviewMessage);
        auto commands = frame_.Seen(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, kHostCloseCommand);
        if (c.offered) {
            ASSERT_EQ(review.size(), 1u);
            EXPECT_EQ(review[0].wParam, 110u);
            const char* named = reinterpret_cast<const char*>(review[0].lParam);
            EXPECT_STRCASEEQ(named, dir_.File(c.offered).c_str());
            EXPECT_TRUE(FileExists(named)) << named;
            EXPECT_EQ(HST_LiveBlocks(), blocks + 1);  // the block is the host's now
        } else {
            EXPECT_TRUE(review.empty()) << (review.empty() ? "" : reinterpret_cast<const char*>(review[0].lParam));
            EXPECT_EQ(HST_LiveBlocks(), blocks);
        }
        EXPECT_EQ(Close(), 0);
        for (const std::string& name : Documents()) DeleteFileA(dir_.File(name).c_str());
        NextCase();
    }
}

// A document of this dialog that a later run replaced and could not complete is
// offered to no one: the file no longer holds what the host was told of.
TEST_F(ClosingCallTiff, CancelOffersNoDocumentALaterRunReplacedAndLeftIncomplete) {
    HWND dialog = Start(std::string(kMultipageAt4) + "AutoName=OFF\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    QueuePage(kStatusEndOfDocument, std::string());
    PressScan(dialog);
    ASSERT_EQ(Host().NotifyCalls, 1);
    // The same name again: replaced with consent, then page 2, which comes in
    // blocks, finds its block file's name taken and is lost.
    ASSERT_TRUE(CreateDirectoryA(dir_.File("SCN.TMP").c_str(), nullptr));
    QueueSheet(1);
    QueuePage(kStatusBlock, std::string(512, 'b'));
    {
        DialogAnswerer dialogs;
        dialogs.ExpectFileDialog(kText38SaveAs, dir_.File("SCAN0004.TIF"), -1, IDOK);
        dialogs.ExpectBox("Host Scan", OverwriteQuestion(dir_.File("SCAN0004.TIF")), IDYES);
        dialogs.ExpectBox("Host Scan", "", IDOK);  // the block file cannot be opened
        dialogs.ExpectBox("Host Scan", "", IDOK);  // the document is incomplete
        PressScan(dialog);
        ASSERT_EQ(dialogs.Pending(), 0u);
    }
    ExpectSheets(dir_.File("SCAN0004.TIF"), {1});
    EXPECT_EQ(Host().NotifyCalls, 1);
    ResetHost();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    auto review = frame_.Seen(kReviewMessage);
    EXPECT_TRUE(review.empty()) << (review.empty() ? "" : reinterpret_cast<const char*>(review[0].lParam));
    EXPECT_EQ(Close(), 0);
    RemoveDirectoryA(dir_.File("SCN.TMP").c_str());
}

TEST_F(ClosingCall, ClosingCallWithTheKeepFileFormatPlacesOnlyAWrittenTemporaryFile) {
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
            auto* block = static_cast<uint32_t*>(RMM_CallocName(1, kInitialWords * 4, "host", 1));
            ASSERT_NE(block, nullptr);
            block[kWordShowHost] = 1;
            ASSERT_EQ(mod_.SetInitialParamaters(block), 0);
        }
        HWND dialog = Start("AutoName=OFF\r\nFileName=" + name + "\r\n", "", false, "-2");
        ASSERT_NE(dialog, nullptr);
        std::string page(1000, 'k');
        QueuePage(kStatusBlock, page.substr(0, 600));
        QueuePage(kStatusPage, page.substr(600));
        PressScan(dialog);
        std::string target = dir_.File(ControlText(dialog, kCtlFileName));
        std::string saved = Bytes(target);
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
        EXPECT_EQ(result_.RasterFormat, kFormatKeepFile);
        EXPECT_STRCASEEQ(result_.TempFileName, dir_.File("SCAN.TMP").c_str());
        EXPECT_STRCASEEQ(result_.TargetFileName, target.c_str());
        // Only what the run wrote is the scan: a stray SCAN.TMP is neither placed nor
        // copied over the document, and stays as it was.
        EXPECT_EQ(FileExists(target), !c.targetGone);
        if (!c.targetGone) { EXPECT_EQ(Bytes(target), saved); }
        EXPECT_EQ(Bytes(dir_.File("SCAN.TMP")), c.outsideTempFile ? "written outside" : "");
        DeleteFileA(dir_.File("SCAN.TMP").c_str());
        HST_Record host = Host();
        EXPECT_EQ(host.ShowMivoraCalls - showsBefore, c.showHost ? 1 : 0);
        if (c.showHost) { EXPECT_EQ(host.ShowMivoraLast, kShowHostValue); }
        EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    }
}

// At the closing call with the keep-file format and InitShowHost, a temporary page
// file the run did not write meets the document: nobody is asked, the document stays
// as the run saved it and is what the host gets, and the stray file stays as it is.
TEST_F(ClosingCallTiff, AStrayTemporaryFileAtTheClosingCallNeverReplacesTheDocument) {
    auto* block = static_cast<uint32_t*>(RMM_CallocName(1, kInitialWords * 4, "host", 1));
    ASSERT_NE(block, nullptr);
    block[kWordShowHost] = 1;
    ASSERT_EQ(mod_.SetInitialParamaters(block), 0);
    WriteIni("AutoName=OFF\r\nFileName=KEEPME\r\nSavePath=" + dir_.Path() +
             "\r\nImageIgnore=OFF\r\nBilevelFormat=-2\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    mod_.SetScanParameter(kParamVisibility, "VISIBLE");
    QueuePage(kStatusBlock, std::string(600, 'k'));
    QueuePage(kStatusPage, std::string(400, 'k'));
    {
        DialogAnswerer none;
        PressScan(dialog);
        EXPECT_EQ(none.Count(), 0u);
    }
    std::string target = dir_.File(ControlText(dialog, kCtlFileName));
    std::string saved = Bytes(target);
    ASSERT_FALSE(saved.empty()) << target;
    ASSERT_TRUE(WriteTextFile(dir_.File("SCAN.TMP"), "another page"));
    {
        DialogAnswerer none;
        EXPECT_EQ(Close(), 1);
        EXPECT_EQ(none.Count(), 0u);
    }
    EXPECT_EQ(Bytes(target), saved);
    EXPECT_STRCASEEQ(result_.TargetFileName, target.c_str());
    EXPECT_EQ(Bytes(dir_.File("SCAN.TMP")), "another page");
}

}  // namespace
}  // namespace testsupport
