// Pages the driver delivers in blocks, in real scan runs: one header with the
// total, the module's block file and what becomes of it when the page is
// given up, kept for viewing, cannot be written or finds its name taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class PageBlocks : public ScanRunTest {};
class PageBlocksTiff : public TiffRunTest {};

TEST_F(PageBlocks, PageInBlocksGetsOneHeaderWithTheTotal) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=BLOCKS\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string a(1000, 'a'), b(2000, 'b'), c(500, 'c');
    QueuePage(kStatusBlock, a);
    QueuePage(kStatusBlock, b);
    QueuePage(kStatusPage, c);
    PressScan(dialog);
    std::string file = Bytes(dir_.File("BLOCKS.MIL"));
    ASSERT_EQ(file.size(), kCalsHeaderBytes + 3500u);
    EXPECT_EQ(file.substr(kCalsHeaderBytes), a + b + c);
    EXPECT_FALSE(FileExists(dir_.File("SCN.TMP")));
    EXPECT_EQ(Close(), 0);
    EXPECT_STRCASEEQ(result_.TempFileName, dir_.File("SCAN.TMP").c_str());
}

// A page in blocks that the run does not accept (it ends the document, or its changed
// settings are declined) takes its block file with it.
TEST_F(PageBlocks, AnAbandonedBlockPageLeavesNoBlockFile) {
    struct Case {
        const char* name;
        int32_t finalStatus;
    } cases[] = {{"end of the document", kStatusEndOfDocument}, {"settings changed, Rescan", kStatusSettingsChanged}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = Start("Multipage=ON\r\nAutoName=OFF\r\nFileName=BLOCKS\r\nReview=OFF\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, std::string(640, 'f'));
        QueuePage(kStatusBlock, std::string(320, 'a'));
        QueuePage(c.finalStatus, std::string(320, 'b'));
        if (c.finalStatus == kStatusSettingsChanged) QueuePage(kStatusEndOfDocument, std::string());
        {
            DialogAnswerer dialogs;
            if (c.finalStatus == kStatusSettingsChanged)
                dialogs.ExpectDialog(kChangedSettingsCaption, AnswerRescan, nullptr);
            PressScan(dialog);
            EXPECT_EQ(dialogs.Pending(), 0u);
        }
        EXPECT_FALSE(FileExists(dir_.File("SCN.TMP"))) << Joined(Listing(dir_.Path()));
        // Multipage documents are Group 4 TIFF: the first page is the document.
        EXPECT_TRUE(FileExists(dir_.File("BLOCKS.TIF"))) << Joined(Listing(dir_.Path()));
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("BLOCKS.TIF").c_str());
        ResetPageDriver();
    }
}

TEST_F(PageBlocksTiff, ABlockPageTheDriverGivesUpLeavesNothingAndASuccessfulScanLogsNoError) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=BLOCKS\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusBlock, std::string(1000, 'a'));
    QueuePage(-1, std::string(500, 'b'));
    PressScan(dialog);
    EXPECT_TRUE(Documents().empty()) << Joined(Documents());
    EXPECT_EQ(Close(), 0);
    DeleteFileA(log_.c_str());
    // Single pages whole and in blocks, then a multipage document: no Error line.
    dialog = Start("AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\nFileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    PressScan(dialog);
    Sheet(2);
    const std::string& g4 = g4_[1];
    QueuePage(kStatusBlock, g4.substr(0, g4.size() / 2), kKindInMemory, -1, Sheet(1).width, Sheet(1).height);
    QueuePage(kStatusPage, g4.substr(g4.size() / 2), kKindInMemory, -1, Sheet(1).width, Sheet(1).height);
    PressScan(dialog);
    EXPECT_EQ(Close(), 0);
    dialog = Start("Multipage=ON\r\nAutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0006\r\n"
                   "FileName=SCAN0006\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(2);
    QueueSheet(0);
    QueuePage(kStatusEndOfDocument, std::string());
    PressScan(dialog);
    ExpectSheets(dir_.File("SCAN0004.TIF"), {0});
    ExpectSheets(dir_.File("SCAN0005.TIF"), {1});
    ExpectSheets(dir_.File("SCAN0006.TIF"), {2, 0});
    EXPECT_EQ(ErrorLines(), "");
    EXPECT_EQ(Close(), 0);
}

TEST_F(PageBlocksTiff, ABlockPageKeptForViewingStillBecomesItsTargetInTheFormatAskedFor) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=VIEWED\r\nAutoViewRemote=ON\r\nBilevelFormat=1000\r\n"
                        "BilevelSaveExt=MIL\r\n");
    ASSERT_NE(dialog, nullptr);
    Sheet(0);
    const std::string& g4 = g4_[0];
    QueuePage(kStatusBlock, g4.substr(0, g4.size() / 3), kKindInMemory, -1, Sheet(0).width, Sheet(0).height);
    QueuePage(kStatusPage, g4.substr(g4.size() / 3), kKindInMemory, -1, Sheet(0).width, Sheet(0).height);
    PressScan(dialog);
    std::string file = Bytes(dir_.File("VIEWED.MIL"));
    ASSERT_GT(file.size(), kCalsHeaderBytes);
    EXPECT_EQ(file.substr(0, 9), "srcdocid:") << "a TIFF under a CALS name";
    EXPECT_EQ(file.substr(kCalsHeaderBytes), g4);
    ExpectSheets(dir_.File("VIEWED.MIL"), {0}, "cals:");
    // The viewing copy went with the accept step; the block file became the target.
    EXPECT_EQ(Documents(), std::vector<std::string>{"VIEWED.MIL"}) << Joined(Documents());
    EXPECT_EQ(Close(), 0);
}

// A page delivered in blocks that cannot be written is a failed page, not the
// end of the paper: the pages before it stay as they are and the host hears of
// no complete document.
TEST_F(PageBlocksTiff, ABlockPageThatCannotBeWrittenEndsItsDocumentIncomplete) {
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
        boxes.ExpectBox("Host Scan", kText97CouldNotWriteRasterData, IDOK);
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
    EXPECT_EQ(ControlText(dialog), kText7Scan);
    EXPECT_EQ(Close(), 0);
}

// The block file is the module's own: when its name is taken by a file that
// cannot go, the page fails with the name, and the user is never asked to name
// a work file.
TEST_F(PageBlocksTiff, ABlockFileNameThatIsTakenFailsThePageWithoutAskingForAName) {
    std::string blockFile = dir_.File("SCN.TMP");
    ASSERT_TRUE(WriteTextFile(blockFile, "someone else's"));
    ASSERT_TRUE(SetFileAttributesA(blockFile.c_str(), FILE_ATTRIBUTE_READONLY));
    HWND dialog = Start("AutoName=ON\r\nFileTemplate=PAGE##\r\nFileName=PAGE01\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusBlock, std::string(600, 'p'));
    QueuePage(kStatusPage, std::string(400, 'p'));
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", "File " + blockFile + kText92CannotOpenForOutput, IDOK);
        PressScan(dialog);
        EXPECT_EQ(boxes.Count(), 1u);
        for (size_t i = 0; i < boxes.Count(); ++i)
            EXPECT_EQ(boxes.Record(i).kind, DialogKind::MessageBox) << boxes.Record(i).caption;
    }
    SetFileAttributesA(blockFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Bytes(blockFile), "someone else's");
    EXPECT_FALSE(FileExists(dir_.File("PAGE01.TIF")));
    EXPECT_EQ(Host().NotifyCalls, 0);
    EXPECT_EQ(ControlText(dialog), kText7Scan);
    EXPECT_EQ(Close(), 0);
}

}  // namespace
}  // namespace testsupport
