// Saving pages in real scan runs: existing documents replaced only with consent,
// full and read-only disks, names that do not fit, and only pages that reached
// the disk counted, notified and reviewed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class Saving : public ScanRunTest {};
class SavingTiff : public TiffRunTest {};

TEST_F(Saving, ExistingDocumentIsReplacedOnlyWithConsent) {
    WriteTextFile(dir_.File("KEEP.MIL"), "earlier document");
    HWND dialog = Start("AutoName=OFF\r\nFileName=KEEP\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(64, 'n'));
    DialogAnswerer dialogs;
    dialogs.ExpectFileDialog(kText38SaveAs, dir_.File("OTHER.MIL"), -1, IDOK);
    PressScan(dialog);
    EXPECT_EQ(Bytes(dir_.File("KEEP.MIL")), "earlier document");
    EXPECT_EQ(Bytes(dir_.File("OTHER.MIL")).substr(kCalsHeaderBytes), std::string(64, 'n'));
    char shown[64];
    GetDlgItemTextA(dialog, kCtlFileName, shown, sizeof shown);
    EXPECT_STREQ(shown, "OTHER.MIL");
    EXPECT_EQ(Close(), 0);
}

// Save As on the name of an existing document asks once, under this platform's
// 3.1-style dialog too: No keeps the file as it was, Yes replaces it whole.
TEST_F(Saving, SaveAsOnAnExistingDocumentAsksOnceBeforeReplacingIt) {
    std::string earlier(3 * 4096, '\0');
    for (size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 13 + 1);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        ASSERT_TRUE(WriteTextFile(dir_.File("KEEP.MIL"), earlier));
        HWND dialog = Start("AutoName=OFF\r\nFileName=KEEP\r\n");
        ASSERT_NE(dialog, nullptr);
        std::string page(64, 'n');
        QueuePage(kStatusPage, page);
        {
            DialogAnswerer dialogs;
            dialogs.ExpectFileDialog(kText38SaveAs, dir_.File("KEEP.MIL"), -1, IDOK);
            dialogs.ExpectBox("Host Scan",
                              "File " + dir_.File("KEEP.MIL") + " already exists.  Overwrite existing file?", answer);
            PressScan(dialog);
            EXPECT_EQ(dialogs.Pending(), 0u);
            EXPECT_EQ(dialogs.Count(), 2u);
        }
        std::string after = Bytes(dir_.File("KEEP.MIL"));
        if (answer == IDNO) {
            EXPECT_EQ(after, earlier);
        } else {
            ASSERT_EQ(after.size(), kCalsHeaderBytes + page.size());
            EXPECT_EQ(after.substr(kCalsHeaderBytes), page);
        }
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(Saving, FullOrReadOnlyDiskLosesNoEarlierDocumentAndLeavesNoPartialFile) {
    struct Case {
        const char* name;
        bool readOnly;
        size_t pageBytes;
        bool textNamesPath;  // message 92 names the full path; the write failure names nothing
        const char* text;
        bool blocks;  // the driver delivers the page in two blocks
    } cases[] = {
        {"full disk", false, 400 * 1024, false, kText97CouldNotWriteRasterData, false},
        {"full disk, page in blocks", false, 400 * 1024, false, kText97CouldNotWriteRasterData, true},
        {"read-only directory", true, 800, true, kText92CannotOpenForOutput, false},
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
        QueueWholeOrInBlocks(std::string(c.pageBytes, 'p'), c.blocks);
        {
            DialogAnswerer boxes;
            boxes.ExpectBox("Host Scan", "", IDOK);
            PressScan(dialog);
            ASSERT_EQ(boxes.Count(), 1u);
            std::string expected = c.text;
            if (c.textNamesPath) expected = "File " + disk.File("NEWPAGE.MIL") + expected;
            EXPECT_STRCASEEQ(boxes.Record(0).text.c_str(), expected.c_str());
        }
        EXPECT_EQ(Bytes(disk.File("EARLIER.MIL")), earlier);
        std::vector<std::string> left = Listing(disk.WindowsPath());
        EXPECT_EQ(left.size(), 1u) << Joined(left);
        // The run ended normally: the driver released the page and the dialog is idle.
        EXPECT_EQ(driver_.CountCalls(kOrdReleasePage), 1);
        EXPECT_EQ(ControlText(dialog, kCtlScan), kText7Scan);
        // No page reached the disk: none is counted, notified or offered for review.
        EXPECT_EQ(Host().NotifyCalls, notified);
        EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
        EXPECT_EQ(Close(), 0);
        ResetPageDriver();
    }
}

// A batch onto a disk that fills: the first page that cannot be saved ends the run
// at the driver; one box and one log line name the cause, the page and the last
// page saved; nothing is fed after it.
TEST_F(Saving, BatchOntoAFullDiskStopsAtTheFirstPageNotSaved) {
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
        for (int i = 0; i < 6; ++i) QueueWholeOrInBlocks(std::string(pageBytes, static_cast<char>('a' + i)), c.blocks);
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
        EXPECT_EQ(Bytes(disk.File("SCAN0004.MIL")).substr(kCalsHeaderBytes), std::string(pageBytes, 'a'));
        EXPECT_EQ(Bytes(disk.File("SCAN0005.MIL")).substr(kCalsHeaderBytes), std::string(pageBytes, 'b'));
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
        EXPECT_EQ(ControlText(dialog, kCtlScan), kText7Scan);
        EXPECT_EQ(Close(), 0);
        ResetPageDriver();
    }
}

TEST_F(SavingTiff, OnlyPagesThatReachedTheDiskAreCountedNotifiedAndReviewed) {
    struct Case {
        const char* name;
        int32_t status;      // the driver's answer
        bool missingFolder;  // SavePath names no folder
        bool existing;       // the target exists and Save As is cancelled
        const char* box;     // the error box text, or null
        const char* ini = "";
    } cases[] = {
        {"driver failure", kStatusFailed, false, false, nullptr},
        {"driver failure, negative", -1, false, false, nullptr},
        {"SavePath missing", kStatusPage, true, false, kText92CannotOpenForOutput},
        {"existing name kept", kStatusPage, false, true, nullptr},
        // The save itself asks, and its Cancel fails the save.
        {"existing name kept, AutoName on", kStatusPage, false, true, nullptr, "AutoName=ON\r\nFileTemplate=PAGE\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = c.missingFolder ? dir_.File("GONE") : dir_.Path();
        if (c.existing) { ASSERT_TRUE(WriteTextFile(dir_.File("PAGE.TIF"), "earlier document")); }
        ResetHost();
        HWND dialog = Start(std::string(c.ini) + "AutoName=OFF\r\nFileName=PAGE\r\n", folder);
        ASSERT_NE(dialog, nullptr);
        QueueSheet(0, c.status);
        {
            DialogAnswerer dialogs;
            if (c.box) dialogs.ExpectBox("Host Scan", "File " + folder + "\\PAGE.TIF" + c.box, IDOK);
            if (c.existing) dialogs.ExpectFileDialog(kText38SaveAs, "", -1, IDCANCEL);
            PressScan(dialog);
        }
        HST_Record host = Host();
        EXPECT_EQ(host.NotifyCalls, 0);
        EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
        EXPECT_EQ(Documents(), c.existing ? std::vector<std::string>{"PAGE.TIF"} : std::vector<std::string>{})
            << Joined(Documents());
        if (c.existing) { EXPECT_EQ(Bytes(dir_.File("PAGE.TIF")), "earlier document"); }
        DeleteFileA(dir_.File("PAGE.TIF").c_str());
        EXPECT_EQ(Close(), 0);
        // The closing call names no earlier document as the scan.
        if (c.existing) { EXPECT_STREQ(result_.TargetFileName, ""); }
    }
}

// A SavePath of `length` characters: a real folder nested in the test's own.
std::string FolderOfLength(const std::string& base, size_t length) {
    std::string path = base;
    while (path.size() < length) {
        size_t room = length - path.size() - 1;
        path += "\\" + std::string(room < 60 ? room : 60, 'd');
        CreateDirectoryA(path.c_str(), nullptr);
    }
    return path;
}

TEST_F(SavingTiff, NamesThatDoNotFitAreRefusedWholeAndNothingIsWritten) {
    struct Case {
        size_t length;
        const char* modes;
        const char* refused;  // the name the box gives after SavePath
        bool requested;       // the run reached the driver
    } cases[] = {
        {116, "", "\\SCAN0001.TIF", true},
        {117, "", "\\SCAN0001.TIF", true},
        {118, "", "\\mpscan.tmp", false},
        {120, "BatchScan=ON\r\nMultipage=ON\r\n", "\\mpscan.tmp", false},
        {128, "", "\\mpscan.tmp", false},
        {116, "BatchScan=ON\r\nMultipage=ON\r\n", "\\SCAN0001.TIF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + c.modes);
        std::string folder = FolderOfLength(dir_.Path(), c.length);
        ASSERT_EQ(folder.size(), c.length);
        HWND dialog = Start(std::string(c.modes) + "AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0001\r\n"
                            "FileName=SCAN0001\r\n", folder);
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 3; ++i) QueueSheet(i);
        int scans = driver_.CountCalls(kOrdScanPage);
        {
            DialogAnswerer boxes;
            boxes.ExpectBox("Host Scan", "File " + folder + c.refused + kText92CannotOpenForOutput, IDOK);
            PressScan(dialog);
        }
        EXPECT_TRUE(Listing(folder).empty()) << Joined(Listing(folder));
        EXPECT_EQ(driver_.CountCalls(kOrdScanPage) > scans, c.requested);
        EXPECT_EQ(Host().NotifyCalls, 0);
        EXPECT_EQ(IniValue("FileName"), "SCAN0001");
        EXPECT_EQ(Close(), 0);
        NextCase();
    }
}

TEST_F(SavingTiff, ANameTypedInSaveAsThatDoesNotFitIsRefusedWhole) {
    ASSERT_TRUE(WriteTextFile(dir_.File("KEEP.TIF"), "earlier document"));
    std::string folder = FolderOfLength(dir_.Path(), 130), typed = folder + "\\NEW.TIF";
    HWND dialog = Start("AutoName=OFF\r\nFileName=KEEP\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    {
        DialogAnswerer dialogs;
        dialogs.ExpectFileDialog(kText38SaveAs, typed, -1, IDOK);
        dialogs.ExpectBox("Host Scan", "File " + typed + kText92CannotOpenForOutput, IDOK);
        PressScan(dialog);
    }
    EXPECT_EQ(Bytes(dir_.File("KEEP.TIF")), "earlier document");
    EXPECT_TRUE(Listing(folder).empty()) << Joined(Listing(folder));
    EXPECT_EQ(Host().NotifyCalls, 0);
    EXPECT_EQ(Close(), 0);
}

}  // namespace
}  // namespace testsupport
