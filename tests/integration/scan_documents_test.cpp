// Scan runs in which an operator's documents could end up merged, split or
// misnamed, or the host told of pages that never reached the disk: existing
// targets, a page that cannot join its document, failures in single-page mode,
// names too long for their fields, Stop between documents, block pages and the
// page file list. Pages are real Group 4 data, read back by libtiff/ImageMagick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "../unit/raster_fixture.h"
#include "abi/raster_page.h"
#include "deskew.h"
#include "host/host_suite.h"
#include "native_command.h"
#include "scan_run_fixture.h"
#include "scan_run_steps.h"
#include "tiff_run_fixture.h"

using namespace testsupport;

namespace {

class ScanDocuments : public TiffRunTest {
protected:
    // Page n of the test's stack and its Group 4 data (most significant bit first).
    const Image& Sheet(int n) {
        while (static_cast<int>(sheets_.size()) <= n) {
            sheets_.push_back(MakeBilevel(800, 300 + 8 * static_cast<uint32_t>(sheets_.size()),
                                          static_cast<unsigned>(sheets_.size()) + 3));
            std::string why;
            g4_.push_back(NativeG4(sheets_.back(), dir_, &why));
            EXPECT_FALSE(g4_.back().empty()) << why;
        }
        return sheets_[n];
    }
    void QueueSheet(int n, int32_t status = 0) {
        const Image& im = Sheet(n);
        QueuePage(status, g4_[n], kKindInMemory, -1, im.width, im.height);
    }
    // The pixels of page `index` of a file, as ImageMagick decodes them.
    std::string PagePixels(const std::string& path, int index, const char* coder = "") {
        std::string out = dir_.File("decoded.pbm");
        NativeResult r = RunNative("convert " + ShellQuote(coder + UnixPathOf(path) + "[" + std::to_string(index) + "]") +
                                   " " + ShellQuote("pbm:" + UnixPathOf(out)));
        std::string bytes;
        if (r.ran && r.exitCode == 0) ReadWholeFile(out, &bytes);
        DeleteFileA(out.c_str());
        return bytes;
    }
    // The file holds exactly these sheets, in order.
    void ExpectSheets(const std::string& path, const std::vector<int>& sheets, const char* coder = "") {
        SCOPED_TRACE(path);
        std::string file;
        ASSERT_TRUE(ReadWholeFile(path, &file));
        if (!*coder) {
            NativeResult info = RunNative("tiffinfo " + ShellQuote(UnixPathOf(path)));
            ASSERT_TRUE(info.ran);
            EXPECT_EQ(info.exitCode, 0) << info.err;
            size_t dirs = 0;
            for (size_t at = info.out.find("TIFF Directory"); at != std::string::npos;
                 at = info.out.find("TIFF Directory", at + 1))
                ++dirs;
            EXPECT_EQ(dirs, sheets.size()) << info.out;
        }
        for (size_t i = 0; i < sheets.size(); ++i)
            EXPECT_TRUE(PagePixels(path, static_cast<int>(i), coder) == NetpbmOf(Sheet(sheets[i]))) << "page " << i;
    }
    // What is in the folder besides the test's own files.
    std::vector<std::string> Documents(const std::string& folder = "") {
        std::vector<std::string> out;
        for (const std::string& n : Listing(folder.empty() ? dir_.Path() : folder)) {
            std::string u = Upper(n);
            if (u != "HOST.INI" && u != "SCAN.LOG" && u != "NATIVE.PBM" && u != "NATIVE.TIF") out.push_back(u);
        }
        return out;
    }
    std::string ControlText(HWND dialog, int id = 10000) {
        char text[260] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    // The host's records start again, as for a new host session.
    void ResetHost() {
        ResetHostRecords();
        for (const FrameMessage& m : frame_.Seen(kReviewMessage)) RMM_Free(reinterpret_cast<void*>(m.lParam));
        frame_.Clear();
    }
    // The host and the driver as a new case finds them.
    void NextCase() {
        ResetHost();
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
    std::string Bytes(const std::string& path) {
        std::string b;
        ReadWholeFile(path, &b);
        return b;
    }
    std::string ErrorLines() {
        std::string lines;
        for (size_t at = 0; at < Log().size();) {
            size_t end = Log().find('\n', at);
            std::string line = Log().substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            if (line.find(" E ") != std::string::npos) lines += line;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }
    // A first run makes the earlier document: one page, sheet 0.
    std::string MakeEarlierDocument(const std::string& ini) {
        HWND dialog = Start(ini);
        EXPECT_NE(dialog, nullptr);
        QueueSheet(0);
        QueuePage(kStatusEndOfDocument, std::string());
        PressScan(dialog);
        EXPECT_EQ(Close(), 0);
        return Bytes(dir_.File("SCAN0004.TIF"));
    }

    std::vector<Image> sheets_;
    std::vector<std::string> g4_;
};

// The module's own question before a chosen name replaces a file (string 91).
std::string OverwriteQuestion(const std::string& path) {
    return "File " + path + " already exists.  Overwrite existing file?";
}

const char kMultipageAt4[] = "Multipage=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\nFileName=SCAN0004\r\n";

TEST_F(ScanDocuments, TheFirstPageOfANewDocumentNeverJoinsAnExistingFile) {
    struct Case {
        const char* name;
        const char* autoName;
        const char* chosen;  // typed in Save As; null: Cancel
        const char* result;  // where the new document lands; null: nowhere
        int overwrite;       // the answer to the overwrite question; 0: none asked
    } cases[] = {
        {"AutoName on, Save As cancelled", "ON", nullptr, nullptr, 0},
        {"AutoName off, Save As cancelled", "OFF", nullptr, nullptr, 0},
        {"AutoName on, another name", "ON", "SCAN0009.TIF", "SCAN0009.TIF", 0},
        {"AutoName off, the same name replaced", "OFF", "SCAN0004.TIF", "SCAN0004.TIF", IDYES},
        {"AutoName off, the same name kept", "OFF", "SCAN0004.TIF", nullptr, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(dir_.File("SCAN0004.TIF").c_str());
        DeleteFileA(dir_.File("SCAN0009.TIF").c_str());
        std::string ini = std::string(kMultipageAt4) + "AutoName=" + c.autoName + "\r\n";
        std::string earlier = MakeEarlierDocument(ini);
        ExpectSheets(dir_.File("SCAN0004.TIF"), {0});
        ResetHost();

        // A second run from the same FileName: two new pages.
        HWND dialog = Start(ini);
        ASSERT_NE(dialog, nullptr);
        QueueSheet(1);
        QueueSheet(2);
        QueuePage(kStatusEndOfDocument, std::string());
        {
            DialogAnswerer dialogs;
            if (c.chosen) {
                dialogs.ExpectFileDialog("Save As", dir_.File(c.chosen), -1, IDOK);
            } else {
                dialogs.ExpectFileDialog("Save As", "", -1, IDCANCEL);
            }
            if (c.overwrite) dialogs.ExpectBox("Host Scan", OverwriteQuestion(dir_.File(c.chosen)), c.overwrite);
            PressScan(dialog);
            ASSERT_EQ(dialogs.Pending(), 0u);
        }
        bool replaced = c.result && std::string(c.result) == "SCAN0004.TIF";
        if (!replaced) { EXPECT_EQ(Bytes(dir_.File("SCAN0004.TIF")), earlier); }
        HST_Record host = Host();
        auto review = frame_.Seen(kReviewMessage);
        EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
        if (c.result) {
            ExpectSheets(dir_.File(c.result), {1, 2});
            EXPECT_EQ(host.NotifyCalls, 1);
            EXPECT_EQ(host.NotifyPages, 2);
            ASSERT_EQ(review.size(), 1u);
            EXPECT_STRCASEEQ(reinterpret_cast<const char*>(review[0].lParam), dir_.File(c.result).c_str());
            EXPECT_EQ(Documents().size(), replaced ? 1u : 2u) << Joined(Documents());
        } else {
            // Nothing of the declined document is saved, and the host hears of none.
            EXPECT_EQ(Documents(), std::vector<std::string>{"SCAN0004.TIF"}) << Joined(Documents());
            EXPECT_EQ(host.NotifyCalls, 0);
            EXPECT_TRUE(review.empty());
            // The rest of the document is not requested.
            EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 2 + 1) << driver_.CallSequence();
        }
        EXPECT_EQ(Close(), 0);
        // The closing call hands nothing over as the new scan.
        if (!c.result) { EXPECT_STREQ(result_.TargetFileName, ""); }
        NextCase();
    }
}

TEST_F(ScanDocuments, ADocumentEndedByOutOfPaperPassesItsNameOn) {
    HWND dialog = Start(std::string(kMultipageAt4) + "AutoName=ON\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    QueueSheet(1);
    QueuePage(kStatusNoPage, std::string());  // empty feeder
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
        PressScan(dialog);
    }
    ExpectSheets(dir_.File("SCAN0004.TIF"), {0, 1});
    std::string first = Bytes(dir_.File("SCAN0004.TIF"));
    QueueSheet(2);
    QueuePage(kStatusEndOfDocument, std::string());
    {
        DialogAnswerer none;  // the next document has a name of its own: no question
        PressScan(dialog);
    }
    EXPECT_EQ(Bytes(dir_.File("SCAN0004.TIF")), first);
    ExpectSheets(dir_.File("SCAN0005.TIF"), {2});
    HST_Record host = Host();
    EXPECT_EQ(host.NotifyCalls, 2);
    EXPECT_STRCASEEQ(host.NotifyName, "SCAN0005.TIF");
    EXPECT_EQ(Close(), 0);
}

// Cancel with Multipage on offers the host for review the document this dialog
// wrote last and announced, while it is there; never the name the automatic
// naming has moved on to, nor a file of an earlier dialog.
TEST_F(ScanDocuments, CancelOffersOnlyADocumentThatLiesOnDisk) {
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
            if (batch) boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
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

// Every page of a multipage document goes to the target its first page fixed, even
// when the name completed anew for a later page would be an earlier document's: a
// FileName set without extension, or another extension typed in Save As.
TEST_F(ScanDocuments, LaterPagesOfADocumentNeverGoToAnEarlierDocument) {
    struct Case {
        const char* name;
        const char* earlier;   // the earlier two-page document
        const char* fileName;  // set through parameter 341 before the run; null: none
        const char* typed;     // typed in the Save As the first page asks; null: none asked
        const char* document;  // where the new document lands
        const char* coder;
    } cases[] = {
        {"parameter 341 without extension", "EXIST.TIF", "EXIST", nullptr, "EXIST", "tiff:"},
        {"another extension typed in Save As", "NEWDOC.TIF", nullptr, "NEWDOC.MIL", "NEWDOC.MIL", "tiff:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string base = std::string(c.earlier).substr(0, std::string(c.earlier).find('.'));
        std::string ini = "Multipage=ON\r\nAutoName=OFF\r\nFileName=" + base + "\r\n";
        // The earlier document: sheets 0 and 1.
        HWND dialog = Start(ini);
        ASSERT_NE(dialog, nullptr);
        QueueSheet(0);
        QueueSheet(1);
        QueuePage(kStatusEndOfDocument, std::string());
        PressScan(dialog);
        EXPECT_EQ(Close(), 0);
        std::string earlier = Bytes(dir_.File(c.earlier));
        ExpectSheets(dir_.File(c.earlier), {0, 1});
        ResetHost();

        dialog = Start(ini);
        ASSERT_NE(dialog, nullptr);
        if (c.fileName) { ASSERT_EQ(mod_.SetScanParameter(341, c.fileName), 0); }
        QueueSheet(2);
        QueueSheet(3);
        QueuePage(kStatusEndOfDocument, std::string());
        {
            DialogAnswerer dialogs;
            if (c.typed) dialogs.ExpectFileDialog("Save As", dir_.File(c.typed), -1, IDOK);
            PressScan(dialog);
            EXPECT_EQ(dialogs.Pending(), 0u);
        }
        EXPECT_EQ(Bytes(dir_.File(c.earlier)), earlier) << "the earlier document changed";
        ExpectSheets(dir_.File(c.document), {2, 3}, c.coder);
        HST_Record host = Host();
        EXPECT_EQ(host.NotifyCalls, 1);
        EXPECT_EQ(host.NotifyPages, 2);
        EXPECT_EQ(Documents().size(), 2u) << Joined(Documents());
        EXPECT_EQ(Close(), 0);
        for (const std::string& name : Documents()) DeleteFileA(dir_.File(name).c_str());
        NextCase();
    }
}

// A document of this dialog that a later run replaced and could not complete is
// offered to no one: the file no longer holds what the host was told of.
TEST_F(ScanDocuments, CancelOffersNoDocumentALaterRunReplacedAndLeftIncomplete) {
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
        dialogs.ExpectFileDialog("Save As", dir_.File("SCAN0004.TIF"), -1, IDOK);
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

// A work file an earlier run left that cannot be moved (another program holds
// it open): single pages never pass through it, so each reaches its name and the
// host; a multipage document's first page stays under its name, and the run ends.
TEST_F(ScanDocuments, AWorkFileThatCannotBeSetAsideKeepsNoPageFromItsPlace) {
    struct Case {
        const char* name;
        const char* modes;
        bool single;
    } cases[] = {
        {"single pages in a batch", "BatchScan=ON\r\n", true},
        {"multipage", "Multipage=ON\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string work = dir_.File("mpscan.tmp");
        ASSERT_TRUE(WriteTextFile(work, "earlier document"));
        HANDLE held = CreateFileA(work.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        HWND dialog = Start(std::string(c.modes) + "AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\n"
                            "FileName=SCAN0004\r\n");
        ASSERT_NE(dialog, nullptr);
        QueueSheet(0);
        QueueSheet(1);
        QueuePage(c.single ? 1 : 7, std::string());
        {
            DialogAnswerer boxes;
            if (c.single) boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
            else boxes.ExpectBox("Host Scan", "", IDOK);
            PressScan(dialog);
            EXPECT_EQ(boxes.Pending(), 0u);
            // The box tells where the page is, since the work file kept the earlier document.
            if (!c.single) {
                ASSERT_EQ(boxes.Count(), 1u);
                EXPECT_EQ(boxes.Record(0).text, "The scanned document could not be gathered; its first page lies in " +
                                                     dir_.File("SCAN0004.TIF") + ".");
            }
        }
        CloseHandle(held);
        EXPECT_EQ(Bytes(work), "earlier document");
        ExpectSheets(dir_.File("SCAN0004.TIF"), {0});
        HST_Record host = Host();
        if (c.single) {
            ExpectSheets(dir_.File("SCAN0005.TIF"), {1});
            EXPECT_EQ(host.NotifyCalls, 2);
            EXPECT_EQ(host.NotifyPages, 1);
            EXPECT_STRCASEEQ(host.NotifyName, "SCAN0005.TIF");
        } else {
            EXPECT_FALSE(FileExists(dir_.File("SCAN0005.TIF")));
            EXPECT_EQ(host.NotifyCalls, 0);
            EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 1) << driver_.CallSequence();
        }
        EXPECT_EQ(Close(), 0);
        for (const std::string& name : Documents()) DeleteFileA(dir_.File(name).c_str());
        NextCase();
    }
}

TEST_F(ScanDocuments, APageThatCannotJoinItsDocumentEndsTheRunAndNothingIsLost) {
    struct Case {
        const char* name;
        const char* ini;
        size_t pageFileHeader;  // what a page's transit file holds besides its data
    } cases[] = {
        {"built-in Group 4 TIFF", "", 246},
        {"host Group 4 TIFF", "ImageIgnore=OFF\r\nBilevelFormat=1\r\n", 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpfsMount disk(1024);
        if (!disk.Ok()) GTEST_SKIP() << disk.Why();
        HWND dialog = Start(std::string(c.ini) + "Multipage=ON\r\nAutoName=OFF\r\nFileName=BOOK\r\n",
                            disk.WindowsPath());
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 4; ++i) QueueSheet(i);
        QueuePage(kStatusEndOfDocument, std::string());
        // Room for pages 1 to 3 and the second copy of page 2 while it joins, but
        // not for the second copy of page 3.
        size_t s1 = c.pageFileHeader + g4_[0].size(), s2 = c.pageFileHeader + g4_[1].size(),
               s3 = c.pageFileHeader + g4_[2].size();
        ASSERT_GT(s3, 24u * 1024) << "pages too small to tell the copies apart";
        size_t room = s1 + s2 + s3 + s3 / 2 + 8192;
        ULARGE_INTEGER free{};
        ASSERT_TRUE(GetDiskFreeSpaceExA((disk.WindowsPath() + "\\").c_str(), &free, nullptr, nullptr));
        ASSERT_GT(free.QuadPart, room);
        ASSERT_TRUE(WriteTextFile(disk.File("FILLER"), std::string(free.QuadPart - room, 'f')));
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", "", IDOK);
        PressScan(dialog);
        ASSERT_EQ(boxes.Count(), 1u);
        DeleteFileA(disk.File("FILLER").c_str());
        // Pages 1 and 2 together under the target, page 3 beside it, nothing deleted.
        ExpectSheets(disk.File("BOOK.TIF"), {0, 1});
        std::vector<std::string> left = Documents(disk.WindowsPath());
        ASSERT_EQ(left.size(), 2u) << Joined(left);
        std::string aside = Upper(left[0]) == "BOOK.TIF" ? left[1] : left[0];
        bool cals = aside.size() > 4 && aside.substr(aside.size() - 4) == ".MIL";
        ExpectSheets(disk.File(aside), {2}, cals ? "cals:" : "");
        std::string text = boxes.Record(0).text;
        SCOPED_TRACE(text);
        EXPECT_NE(Upper(text).find("PAGE 3"), std::string::npos);
        EXPECT_NE(Upper(text).find(Upper(disk.File("BOOK.TIF"))), std::string::npos);
        EXPECT_NE(Upper(text + Log()).find(Upper(disk.File(aside))), std::string::npos) << Log();
        EXPECT_NE(Log().find(text), std::string::npos) << Log();
        // The host hears of no complete document; the driver stops before page 4.
        EXPECT_EQ(Host().NotifyCalls, 0);
        EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
        EXPECT_EQ(driver_.CountCalls(kOrdScanPage), 3);
        EXPECT_EQ(driver_.CountCalls(kOrdAbortScan), 1);
        EXPECT_EQ(driver_.CountCalls(kOrdCloseScanner), 1);
        EXPECT_EQ(ControlText(dialog), "&Scan");
        // Nor does Cancel offer the incomplete document under the target for review.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
        EXPECT_EQ(Close(), 0);
        DeleteFileA(log_.c_str());
        NextCase();
    }
}

TEST_F(ScanDocuments, OnlyPagesThatReachedTheDiskAreCountedNotifiedAndReviewed) {
    struct Case {
        const char* name;
        int32_t status;      // the driver's answer
        bool missingFolder;  // SavePath names no folder
        bool existing;       // the target exists and Save As is cancelled
        const char* box;     // the error box text, or null
        const char* ini = "";
    } cases[] = {
        {"driver failure", 3, false, false, nullptr},
        {"driver failure, negative", -1, false, false, nullptr},
        {"SavePath missing", 0, true, false, " cannot be opened for output."},
        {"existing name kept", 0, false, true, nullptr},
        // The save itself asks, and its Cancel fails the save.
        {"existing name kept, AutoName on", 0, false, true, nullptr, "AutoName=ON\r\nFileTemplate=PAGE\r\n"},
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
            if (c.existing) dialogs.ExpectFileDialog("Save As", "", -1, IDCANCEL);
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

TEST_F(ScanDocuments, NamesThatDoNotFitAreRefusedWholeAndNothingIsWritten) {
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
            boxes.ExpectBox("Host Scan", "File " + folder + c.refused + " cannot be opened for output.", IDOK);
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

TEST_F(ScanDocuments, ANameTypedInSaveAsThatDoesNotFitIsRefusedWhole) {
    ASSERT_TRUE(WriteTextFile(dir_.File("KEEP.TIF"), "earlier document"));
    std::string folder = FolderOfLength(dir_.Path(), 130), typed = folder + "\\NEW.TIF";
    HWND dialog = Start("AutoName=OFF\r\nFileName=KEEP\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    {
        DialogAnswerer dialogs;
        dialogs.ExpectFileDialog("Save As", typed, -1, IDOK);
        dialogs.ExpectBox("Host Scan", "File " + typed + " cannot be opened for output.", IDOK);
        PressScan(dialog);
    }
    EXPECT_EQ(Bytes(dir_.File("KEEP.TIF")), "earlier document");
    EXPECT_TRUE(Listing(folder).empty()) << Joined(Listing(folder));
    EXPECT_EQ(Host().NotifyCalls, 0);
    EXPECT_EQ(Close(), 0);
}

void StopAndContinue(HWND warning, void* scanDialog) {
    SendMessageA(static_cast<HWND>(scanDialog), WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0);
    PostMessageA(warning, WM_COMMAND, kCmdContinue, 0);
}

TEST_F(ScanDocuments, StopEndsABatchOrMultipageRunBeforeTheNextRequest) {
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
            if (c.how == DuringChangedSettings) dialogs.ExpectDialog("Warning", StopAndContinue, dialog);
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
        EXPECT_EQ(ControlText(dialog), "&Scan");
        EXPECT_EQ(Close(), 0);
        NextCase();
    }
}

TEST_F(ScanDocuments, ABlockPageTheDriverGivesUpLeavesNothingAndASuccessfulScanLogsNoError) {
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

TEST_F(ScanDocuments, ABlockPageKeptForViewingStillBecomesItsTargetInTheFormatAskedFor) {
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

// A PBM (P4) file as an image; empty when it is none.
Image ReadPbm(const std::string& bytes) {
    Image im;
    unsigned w = 0, h = 0;
    int used = 0;
    if (sscanf(bytes.c_str(), "P4 %u %u%n", &w, &h, &used) != 2 || used <= 0) return im;
    size_t at = static_cast<size_t>(used) + 1;
    im.width = w;
    im.height = h;
    if (bytes.size() < at + im.RowBytes() * h) return Image();
    im.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + im.RowBytes() * h));
    return im;
}

double SkewOf(const Image& im) {
    deskew::Bitmap page;
    page.Width = im.width;
    page.Height = im.height;
    page.Stride = static_cast<uint32_t>(im.RowBytes());
    page.Rows = im.pixels;
    return deskew::EstimateSkewDegrees(page);
}

// ImageMagick's own measure of a file's first page's skew, in degrees; NaN when it gives none.
double MagickSkewOf(const std::string& path, const char* coder = "") {
    NativeResult r = RunNative("convert " + ShellQuote(coder + UnixPathOf(path) + "[0]") +
                               " -deskew 40% -format '%[deskew:angle]' info:");
    double angle = 0;
    if (!r.ran || r.exitCode != 0 || sscanf(r.out.c_str(), "%lf", &angle) != 1) return std::nan("");
    return angle;
}

// Opens the page's file for reading only, sharing nothing but reading, as soon as the scan dialog shows the
// next name, that is after the page was accepted and before it is deskewed.
struct PageHolder {
    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    WNDPROC previous = nullptr;
};
PageHolder* g_holder;

// The host file operations (HST_FileOperations) since `from` characters of its log,
// renames and deletions only, upper-cased.
std::vector<std::string> RenamesAndDeletions(int from) {
    std::vector<char> text(static_cast<size_t>(HST_FileOperations(nullptr, 0)) + 1);
    HST_FileOperations(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> out;
    std::string all(text.data());
    for (size_t at = static_cast<size_t>(from); at < all.size();) {
        size_t end = all.find('\n', at);
        std::string line = Upper(all.substr(at, end - at));
        if (line.rfind("RENAME ", 0) == 0 || line.rfind("DELETE ", 0) == 0) out.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

LRESULT CALLBACK HoldPageOnNameShown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SETTEXT && g_holder->handle == INVALID_HANDLE_VALUE)
        g_holder->handle =
            CreateFileA(g_holder->path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return CallWindowProcA(g_holder->previous, w, m, wp, lp);
}

TEST_F(ScanDocuments, DeskewLevelsAPageTurnedByThreeDegrees) {
    // The sample page, smaller, turned clockwise by 3 degrees by ImageMagick.
    std::string turned = dir_.File("turned.pbm");
    NativeResult made = RunNative("convert " + ShellQuote(std::string(DOCS_FIXTURE_PAGES) + "/a4_text_300dpi.pbm") +
                                  " -scale 30% -background white -rotate 3 -threshold 50% " +
                                  ShellQuote("pbm:" + UnixPathOf(turned)));
    ASSERT_TRUE(made.ran) << made.why;
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Image page = ReadPbm(Bytes(turned));
    // Judged by ImageMagick as well as by the module's own estimator.
    EXPECT_NEAR(std::fabs(MagickSkewOf(turned)), 3.0, 0.3);
    DeleteFileA(turned.c_str());
    ASSERT_GT(page.width, 0u);
    double before = SkewOf(page);
    EXPECT_NEAR(before, 3.0, 0.3);
    std::string why, g4 = NativeG4(page, dir_, &why);
    ASSERT_FALSE(g4.empty()) << why;
    DeleteFileA(dir_.File("native.pbm").c_str());
    DeleteFileA(dir_.File("native.tif").c_str());

    struct Case {
        const char* ini;
        const char* file;
        const char* coder;
    } cases[] = {
        {"", "TURNED.TIF", ""},
        {"BilevelFormat=1000\r\nBilevelSaveExt=MIL\r\n", "TURNED.MIL", "cals:"},
    };
    // A file of the user's under the name the deskewed copy once took, read-only.
    std::string usersFile = dir_.File("temp.tmp"), usersBytes = "the user's own notes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(WriteTextFile(usersFile, usersBytes));
        ASSERT_TRUE(SetFileAttributesA(usersFile.c_str(), FILE_ATTRIBUTE_READONLY));
        HWND dialog = Start(std::string(c.ini) + "AutoName=OFF\r\nFileName=TURNED\r\nAutoDeskew=ON\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, g4, kKindInMemory, -1, page.width, page.height);
        int operations = HST_FileOperations(nullptr, 0);
        PressScan(dialog);
        EXPECT_EQ(Bytes(usersFile), usersBytes);
        SetFileAttributesA(usersFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(DeleteFileA(usersFile.c_str()));
        // Through the host's file layer: the page steps aside, the copy takes its name,
        // then the page as scanned goes.
        std::string target = Upper(dir_.File(c.file));
        std::vector<std::string> ops = RenamesAndDeletions(operations);
        ASSERT_EQ(ops.size(), 3u) << Joined(ops);
        EXPECT_EQ(ops[0].rfind("RENAME " + target + " > ", 0), 0u) << ops[0];
        std::string aside = ops[0].substr(("RENAME " + target + " > ").size());
        aside = aside.substr(0, aside.find(" = "));
        EXPECT_EQ(ops[0].substr(ops[0].size() - 4), " = 0") << ops[0];
        EXPECT_NE(ops[1].find(" > " + target + " = 0"), std::string::npos) << ops[1];
        EXPECT_EQ(ops[2], "DELETE " + aside + " = 0");
        EXPECT_EQ(Documents(), std::vector<std::string>{c.file}) << Joined(Documents());
        Image level = ReadPbm(PagePixels(dir_.File(c.file), 0, c.coder));
        ASSERT_EQ(level.width, page.width);
        ASSERT_EQ(level.height, page.height);
        EXPECT_LT(std::fabs(SkewOf(level)), 0.3) << "skew before " << before;
        EXPECT_LT(std::fabs(MagickSkewOf(dir_.File(c.file), c.coder)), 0.5);
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(ErrorLines(), "");
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File(c.file).c_str());
        NextCase();
    }
    // The deskewed copy cannot take the page's place: the page stays as scanned.
    {
        HWND dialog = Start("AutoName=OFF\r\nFileName=TURNED\r\nAutoDeskew=ON\r\n");
        ASSERT_NE(dialog, nullptr);
        PageHolder holder;
        holder.path = dir_.File("TURNED.TIF");
        g_holder = &holder;
        HWND field = GetDlgItem(dialog, kCtlFileName);
        holder.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HoldPageOnNameShown)));
        QueuePage(kStatusPage, g4, kKindInMemory, -1, page.width, page.height);
        PressScan(dialog);
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(holder.previous));
        ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
        CloseHandle(holder.handle);
        g_holder = nullptr;
        EXPECT_EQ(Bytes(dir_.File("TURNED.TIF")).substr(246), g4);
        EXPECT_EQ(Documents(), std::vector<std::string>{"TURNED.TIF"}) << Joined(Documents());
        EXPECT_NE(Upper(ErrorLines()).find(Upper(dir_.File("TURNED.TIF"))), std::string::npos) << Log();
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("TURNED.TIF").c_str());
        DeleteFileA(log_.c_str());
        NextCase();
    }
    // The copy cannot take the name the page stepped aside from: the page goes back, whole.
    {
        HWND dialog = Start("AutoName=OFF\r\nFileName=TURNED\r\nAutoDeskew=ON\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, g4, kKindInMemory, -1, page.width, page.height);
        HST_FailRenameAt(2);
        int operations = HST_FileOperations(nullptr, 0);
        PressScan(dialog);
        EXPECT_EQ(Bytes(dir_.File("TURNED.TIF")).substr(246), g4);
        EXPECT_EQ(Documents(), std::vector<std::string>{"TURNED.TIF"}) << Joined(Documents());
        std::vector<std::string> ops = RenamesAndDeletions(operations);
        ASSERT_EQ(ops.size(), 4u) << Joined(ops);
        EXPECT_NE(ops[1].find(" = 5"), std::string::npos) << ops[1];
        EXPECT_NE(ops[2].find(" > " + Upper(dir_.File("TURNED.TIF")) + " = 0"), std::string::npos) << ops[2];
        EXPECT_EQ(ops[3].rfind("DELETE ", 0), 0u) << ops[3];
        EXPECT_NE(ErrorLines(), "");
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("TURNED.TIF").c_str());
        DeleteFileA(log_.c_str());
        NextCase();
    }
    // A level page is left as the module wrote it.
    HWND dialog = Start("AutoName=OFF\r\nFileName=LEVEL\r\nAutoDeskew=ON\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    PressScan(dialog);
    EXPECT_EQ(Bytes(dir_.File("LEVEL.TIF")).substr(246), g4_[0]);
    ExpectSheets(dir_.File("LEVEL.TIF"), {0});
    EXPECT_EQ(Close(), 0);
}

}  // namespace
