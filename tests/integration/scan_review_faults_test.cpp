// Scan runs whose pages fail in the module's own files: a block page that
// cannot be written, internal names already taken, and documents whose pages
// are named one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/raster_page.h"
#include "host/host_suite.h"
#include "native_command.h"
#include "scan_run_fixture.h"
#include "scan_run_steps.h"
#include "service/service_state.h"
#include "tiff_run_fixture.h"

using namespace testsupport;

namespace {

class ScanReviewFaults : public TiffRunTest {
protected:
    // The number of pages libtiff finds in a file; -1 when it cannot read it.
    int TiffPages(const std::string& path) {
        NativeResult info = RunNative("tiffinfo " + ShellQuote(UnixPathOf(path)));
        if (!info.ran || info.exitCode != 0) return -1;
        int dirs = 0;
        for (size_t at = info.out.find("TIFF Directory"); at != std::string::npos;
             at = info.out.find("TIFF Directory", at + 1))
            ++dirs;
        return dirs;
    }
    std::string ControlText(HWND dialog, int id = 10000) {
        char text[260] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    std::string Bytes(const std::string& path) {
        std::string b;
        ReadWholeFile(path, &b);
        return b;
    }
};

// A page delivered in blocks that cannot be written is a failed page, not the
// end of the paper: the pages before it stay as they are and the host hears of
// no complete document.
TEST_F(ScanReviewFaults, ABlockPageThatCannotBeWrittenEndsItsDocumentIncomplete) {
    TmpfsMount disk(256);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why();
    HWND dialog = Start("Multipage=ON\r\nAutoName=OFF\r\nFileName=BOOK\r\n", disk.WindowsPath());
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(8 * 1024, 'a'));
    QueuePage(kStatusBlock, std::string(200 * 1024, 'p'));
    QueuePage(kStatusPage, std::string(200 * 1024, 'p'));
    QueuePage(kStatusPage, std::string(8 * 1024, 'c'));
    QueuePage(kStatusEndOfDocument, std::string());
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", "Could not write raster data.", IDOK);
        boxes.ExpectBox("Host Scan", "", IDOK);
        PressScan(dialog);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Record(1).caption, "Host Scan");
        std::string text = Upper(boxes.Record(1).text);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("PAGE 2"), std::string::npos);
        EXPECT_NE(text.find(Upper(disk.File("BOOK.TIF"))), std::string::npos);
        EXPECT_NE(Upper(Log()).find(text), std::string::npos) << Log();
    }
    EXPECT_EQ(TiffPages(disk.File("BOOK.TIF")), 1);
    std::vector<std::string> left = Listing(disk.WindowsPath());
    EXPECT_EQ(left.size(), 1u) << Joined(left);
    // No complete document is announced; the driver stops before the next page.
    EXPECT_EQ(Host().NotifyCalls, 0);
    EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
    EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 3);
    EXPECT_EQ(ControlText(dialog), "&Scan");
    EXPECT_EQ(Close(), 0);
}

// At the closing call with the keep-file format and InitShowHost, a temporary page
// file the run did not write meets the document: nobody is asked, the document stays
// as the run saved it and is what the host gets, and the stray file stays as it is.
TEST_F(ScanReviewFaults, AStrayTemporaryFileAtTheClosingCallNeverReplacesTheDocument) {
    auto* block = static_cast<uint32_t*>(RMM_CallocName(1, kInitialParameterWords * 4, "host", 1));
    ASSERT_NE(block, nullptr);
    block[kInitShowHost] = 1;
    ASSERT_EQ(mod_.SetInitialParamaters(block), 0);
    WriteIni("AutoName=OFF\r\nFileName=KEEPME\r\nSavePath=" + dir_.Path() +
             "\r\nImageIgnore=OFF\r\nBilevelFormat=-2\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    mod_.SetScanParameter(300, "VISIBLE");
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

// The block file is the module's own: when its name is taken by a file that
// cannot go, the page fails with the name, and the user is never asked to name
// a work file.
TEST_F(ScanReviewFaults, ABlockFileNameThatIsTakenFailsThePageWithoutAskingForAName) {
    std::string blockFile = dir_.File("SCN.TMP");
    ASSERT_TRUE(WriteTextFile(blockFile, "someone else's"));
    ASSERT_TRUE(SetFileAttributesA(blockFile.c_str(), FILE_ATTRIBUTE_READONLY));
    HWND dialog = Start("AutoName=ON\r\nFileTemplate=PAGE##\r\nFileName=PAGE01\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusBlock, std::string(600, 'p'));
    QueuePage(kStatusPage, std::string(400, 'p'));
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", "File " + blockFile + " cannot be opened for output.", IDOK);
        PressScan(dialog);
        EXPECT_EQ(boxes.Count(), 1u);
        for (size_t i = 0; i < boxes.Count(); ++i)
            EXPECT_EQ(boxes.Record(i).kind, DialogKind::MessageBox) << boxes.Record(i).caption;
    }
    SetFileAttributesA(blockFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Bytes(blockFile), "someone else's");
    EXPECT_FALSE(FileExists(dir_.File("PAGE01.TIF")));
    EXPECT_EQ(Host().NotifyCalls, 0);
    EXPECT_EQ(ControlText(dialog), "&Scan");
    EXPECT_EQ(Close(), 0);
}

// Batch multipage runs without automatic naming: the first page's Save As names
// the document; its later pages join it without a dialog of their own, so no
// other file can be chosen for them, taken into the document and deleted.
TEST_F(ScanReviewFaults, APageAfterTheFirstJoinsItsDocumentWithoutADialog) {
    ASSERT_TRUE(WriteTextFile(dir_.File("OTHER.TIF"), "another document"));
    HWND dialog = Start("BatchScan=ON\r\nMultipage=ON\r\nAutoName=OFF\r\nFileName=BOOK\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(8 * 1024, 'a'));
    QueuePage(kStatusPage, std::string(8 * 1024, 'b'));
    QueuePage(kStatusEndOfDocument, std::string());
    {
        DialogAnswerer dialogs;
        dialogs.ExpectFileDialog("Save As", dir_.File("BOOK.TIF"), -1, IDOK);
        dialogs.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
        PressScan(dialog);
        ASSERT_EQ(dialogs.Count(), 2u);
        EXPECT_EQ(dialogs.Record(1).caption, "Out of Paper");
    }
    EXPECT_EQ(Bytes(dir_.File("OTHER.TIF")), "another document");
    EXPECT_EQ(TiffPages(dir_.File("BOOK.TIF")), 2);
    EXPECT_EQ(Host().NotifyCalls, 1);
    EXPECT_EQ(Close(), 0);
}

}  // namespace
