// Multipage documents in real scan runs: a run's pages gathered into one
// document, its first page never joining an existing file, later pages never
// reaching an earlier document, and pages or documents that cannot reach their
// place kept and reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class Multipage : public ScanRunTest {};
class MultipageTiff : public TiffRunTest {};

// Offsets of a TIFF's directories, following the links.
std::vector<uint32_t> TiffDirectories(const std::string& b) {
    std::vector<uint32_t> out;
    auto u32 = [&](size_t at) { uint32_t v = 0; memcpy(&v, b.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v = 0; memcpy(&v, b.data() + at, 2); return v; };
    for (uint32_t ifd = b.size() >= 8 ? u32(4) : 0; ifd && ifd + 2 <= b.size() && out.size() < 64;) {
        out.push_back(ifd);
        size_t next = ifd + 2 + 12u * u16(ifd);
        if (next + 4 > b.size()) break;
        ifd = u32(next);
    }
    return out;
}

TEST_F(Multipage, MultipageGathersThePagesOfARunUntilTheDriverEndsTheDocument) {
    for (const char* ignore : {"ON", "OFF"}) {
        SCOPED_TRACE(ignore);
        // Built-in G4 TIFF pages, or the host's G4 TIFF format (code 1).
        HWND dialog = Start(std::string("ImageIgnore=") + ignore + "\r\nBilevelFormat=" +
                            (std::string(ignore) == "ON" ? "1001" : "1") +
                            "\r\nAutoName=OFF\r\nMultipage=ON\r\nReview=OFF\r\nFileName=BOOK" + ignore + "\r\n");
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 5; ++i) QueuePage(kStatusPage, std::string(64 * (i + 1), static_cast<char>('A' + i)));
        QueuePage(kStatusEndOfDocument, std::string(8, 'z'));  // the driver ends the document
        DialogAnswerer boxes;  // no "Out of Paper": status 7 ends it
        PressScan(dialog);
        std::string doc = Bytes(dir_.File(std::string("BOOK") + ignore + ".TIF"));
        auto dirs = TiffDirectories(doc);
        EXPECT_EQ(dirs.size(), 5u);
        EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
        HST_Record host = Host();
        EXPECT_EQ(host.NotifyPages, 5);
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(MultipageTiff, TheFirstPageOfANewDocumentNeverJoinsAnExistingFile) {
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
                dialogs.ExpectFileDialog(kText38SaveAs, dir_.File(c.chosen), -1, IDOK);
            } else {
                dialogs.ExpectFileDialog(kText38SaveAs, "", -1, IDCANCEL);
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

TEST_F(MultipageTiff, ADocumentEndedByOutOfPaperPassesItsNameOn) {
    HWND dialog = Start(std::string(kMultipageAt4) + "AutoName=ON\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    QueueSheet(1);
    QueuePage(kStatusNoPage, std::string());  // empty feeder
    {
        DialogAnswerer boxes;
        boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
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

// Every page of a multipage document goes to the target its first page fixed, even
// when the name completed anew for a later page would be an earlier document's: a
// FileName set without extension, or another extension typed in Save As.
TEST_F(MultipageTiff, LaterPagesOfADocumentNeverGoToAnEarlierDocument) {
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
        if (c.fileName) { ASSERT_EQ(mod_.SetScanParameter(kParamFileName, c.fileName), 0); }
        QueueSheet(2);
        QueueSheet(3);
        QueuePage(kStatusEndOfDocument, std::string());
        {
            DialogAnswerer dialogs;
            if (c.typed) dialogs.ExpectFileDialog(kText38SaveAs, dir_.File(c.typed), -1, IDOK);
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

// A work file an earlier run left that cannot be moved (another program holds
// it open): single pages never pass through it, so each reaches its name and the
// host; a multipage document's first page stays under its name, and the run ends.
TEST_F(MultipageTiff, AWorkFileThatCannotBeSetAsideKeepsNoPageFromItsPlace) {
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
            if (c.single) boxes.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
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

TEST_F(MultipageTiff, APageThatCannotJoinItsDocumentEndsTheRunAndNothingIsLost) {
    struct Case {
        const char* name;
        const char* ini;
        size_t pageFileHeader;  // what a page's transit file holds besides its data
    } cases[] = {
        {"built-in Group 4 TIFF", "", 246},
        {"host Group 4 TIFF", "ImageIgnore=OFF\r\nBilevelFormat=1\r\n", kCalsHeaderBytes},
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
        EXPECT_EQ(ControlText(dialog), kText7Scan);
        // Nor does Cancel offer the incomplete document under the target for review.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
        EXPECT_EQ(Close(), 0);
        DeleteFileA(log_.c_str());
        NextCase();
    }
}

// Batch multipage runs without automatic naming: the first page's Save As names
// the document; its later pages join it without a dialog of their own, so no
// other file can be chosen for them, taken into the document and deleted.
TEST_F(MultipageTiff, APageAfterTheFirstJoinsItsDocumentWithoutADialog) {
    ASSERT_TRUE(WriteTextFile(dir_.File("OTHER.TIF"), "another document"));
    HWND dialog = Start("BatchScan=ON\r\nMultipage=ON\r\nAutoName=OFF\r\nFileName=BOOK\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(8 * 1024, 'a'));
    QueuePage(kStatusPage, std::string(8 * 1024, 'b'));
    QueuePage(kStatusEndOfDocument, std::string());
    {
        DialogAnswerer dialogs;
        dialogs.ExpectFileDialog(kText38SaveAs, dir_.File("BOOK.TIF"), -1, IDOK);
        dialogs.ExpectBox(kOutOfPaperCaption, kOutOfPaperText, IDCANCEL);
        PressScan(dialog);
        ASSERT_EQ(dialogs.Count(), 2u);
        EXPECT_EQ(dialogs.Record(1).caption, kOutOfPaperCaption);
    }
    EXPECT_EQ(Bytes(dir_.File("OTHER.TIF")), "another document");
    EXPECT_EQ(TiffPages(dir_.File("BOOK.TIF")), 2);
    EXPECT_EQ(Host().NotifyCalls, 1);
    EXPECT_EQ(Close(), 0);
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
    GetDlgItemTextA(b->scanDialog, kCtlFileName, name, sizeof name);
    b->target = b->directory + "\\" + name;
    CreateDirectoryA(b->target.c_str(), nullptr);
    PostMessageA(warning, WM_COMMAND, kCmdRescan, 0);
}

TEST_F(Multipage, ADocumentThatCannotReachItsTargetIsKeptAndSetAside) {
    HWND dialog = Start("Multipage=ON\r\nAutoName=OFF\r\nFileName=MULTI\r\n");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(IsDlgButtonChecked(dialog, kCtlMultipage), BST_CHECKED);
    std::string page(640, 'm');
    QueuePage(kStatusPage, page);
    QueuePage(kStatusSettingsChanged,
              std::string(64, 'x'));                        // settings changed: the warning runs the step, then Rescan
    QueuePage(kStatusEndOfDocument, std::string());         // the driver ends the document
    Blocker blocker{dialog, dir_.Path(), ""};
    {
        DialogAnswerer dialogs;
        dialogs.ExpectDialog(kChangedSettingsCaption, BlockTargetAndRescan, &blocker);
        PressScan(dialog);
    }
    ASSERT_FALSE(blocker.target.empty());
    std::string work = dir_.File("mpscan.tmp");
    std::string kept = Bytes(work);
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
    EXPECT_EQ(Bytes(dir_.File("NEXT.MIL")).substr(kCalsHeaderBytes), std::string(64, 'n'));
    EXPECT_FALSE(FileExists(work));
    std::string aside;
    if (!kept.empty())
        for (const std::string& name : Listing(dir_.Path()))
            if (Bytes(dir_.File(name)) == kept) aside = dir_.File(name);
    ASSERT_FALSE(aside.empty()) << "the earlier document is gone: " << Joined(Listing(dir_.Path()));
    EXPECT_NE(Upper(Log()).find(Upper(aside)), std::string::npos) << Log();
    EXPECT_EQ(Close(), 0);
}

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
TEST_F(Multipage, APageKeptApartIsNamedAndReportedAlikeForEveryFormat) {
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
            dialogs.ExpectDialog(kChangedSettingsCaption, HoldAndContinue, &holder);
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
        ResetPageDriver();
    }
}

}  // namespace
}  // namespace testsupport
