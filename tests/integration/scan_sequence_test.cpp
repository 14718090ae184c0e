/*
 * Drives whole scan runs through the dialog and checks the documents, INI keys, dialog texts and
 * driver calls they leave behind. A test writes its settings and opens the dialog with Start,
 * queues the driver's answers in the order the run will take them, then presses Scan, which comes
 * back when the run is over. Boxes a run will bring have to be registered on a DialogAnswerer
 * before the press, because they come up inside that call. Results are then read from the test
 * folder, the host's record and, after Close, the result record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "host/host_suite.h"
#include "scan_run_fixture.h"

using namespace testsupport;

namespace {

class ScanRun : public ScanRunTest {
protected:
    // The INI file has to be written before OpenDialog, since opening the dialog already works on
    // the naming keys. A null result means no dialog came up, so callers assert on it before they
    // queue pages. The dialog is made visible here; a test that wants it hidden has to say so
    // after this call.
    HWND Start(const std::string& ini) {
        WriteIni("SavePath=" + dir_.Path() + "\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\n" + ini);
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(300, "VISIBLE");
        return dialog;
    }
    // The outcome of ReadWholeFile is dropped, so the caller judges by the contents. Taking
    // substr(kCalsHeaderBytes) of a text shorter than the header throws std::out_of_range.
    std::string Read(const std::string& name) {
        std::string b;
        ReadWholeFile(dir_.File(name), &b);
        return b;
    }
};

TEST_F(ScanRun, OnePageWithAutoNameBecomesOneFileAndTheNameMovesOn) {
    HWND dialog = Start("AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\nFileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    // At 64 pixels, or 8 bytes, a line these 800 bytes are 100 lines, the second number expected
    // in the header below.
    std::string page(800, '\x55');
    QueuePage(kStatusPage, page);
    PressScan(dialog);
    std::string file = Read("SCAN0004.MIL");
    ASSERT_EQ(file.size(), kCalsHeaderBytes + 800u);
    EXPECT_EQ(file.substr(kCalsHeaderBytes), page);
    // Header records are 128 bytes long, so offset 1024 starts the ninth. The 23 characters cover
    // the label and both six-digit counts: 64 pixels by 100 lines.
    EXPECT_EQ(file.substr(1024, 23), "rpelcnt: 000064, 000100");
    EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
    HST_Record host = Host();
    EXPECT_EQ(host.NotifyCalls, 1);
    EXPECT_EQ(host.NotifyPages, 1);
    // Filing the page moves the counter from 0004 to 0005, and both naming keys already speak of
    // the page to come.
    EXPECT_EQ(IniValue("FileName"), "scan0005");
    EXPECT_EQ(IniValue("TemplateValues"), "0005");
    char name[64];
    GetDlgItemTextA(dialog, kCtlFileName, name, sizeof name);
    EXPECT_STREQ(name, "scan0005.MIL");
    // The driver was asked for a page, released it and the run ended.
    std::string calls = driver_.CallSequence();
    // Ordinal 20 takes the parameter list and has to come directly before the page request,
    // ordinal 11.
    EXPECT_NE(calls.find("10 20 11"), std::string::npos) << calls;
    EXPECT_NE(calls.find("11 18"), std::string::npos) << calls;
    EXPECT_EQ(Close(), 0);
    // The closing call reports the name the next page would get, not that of the document just
    // written.
    EXPECT_STRCASEEQ(result_.TargetFileName, dir_.File("scan0005.MIL").c_str());
}

// A run writes FileName when it ends: one that died left it behind TemplateValues,
// which every step writes. The next dialog names the next page from the values and
// brings the file level at once, so that a load before its first run (here the
// version call's) reads that name too.
TEST_F(ScanRun, ADialogAfterARunThatDiedNamesTheNextPage) {
    // This document bears the name the stale FileName key still gives, so a run that believed the
    // key would run into it.
    ASSERT_TRUE(WriteTextFile(dir_.File("SCAN0004.MIL"), "an earlier document"));
    HWND dialog = Start("AutoName=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0007\r\nFileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    // The key is corrected by opening the dialog alone, before any page is scanned: 0007 from
    // TemplateValues wins over SCAN0004.
    EXPECT_EQ(IniValue("FileName"), "SCAN0007");
    std::string version(2048, '\0');
    mod_.GetCurrentScanVersion(&version[0]);
    std::string page(800, '\x33');
    QueuePage(kStatusPage, page);
    {
        DialogAnswerer none;  // an existing target would bring Save As: it must not come
        PressScan(dialog);
        EXPECT_EQ(none.Count(), 0u);
    }
    EXPECT_EQ(Read("SCAN0007.MIL").substr(kCalsHeaderBytes), page);
    EXPECT_EQ(Read("SCAN0004.MIL"), "an earlier document");
    EXPECT_EQ(IniValue("FileName"), "scan0008");
    EXPECT_EQ(IniValue("TemplateValues"), "0008");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRun, BatchMakesOneDocumentPerPageUntilTheFeederIsEmpty) {
    HWND dialog = Start("AutoName=ON\r\nBatchScan=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\n"
                        "FileName=SCAN0004\r\n");
    ASSERT_NE(dialog, nullptr);
    // Each page has its own letter, so a page filed under the wrong name shows up in the
    // comparison below.
    for (int i = 0; i < 3; ++i) QueuePage(kStatusPage, std::string(80, static_cast<char>('a' + i)));
    DialogAnswerer boxes;
    // The fourth request finds the queue empty and brings this question; Cancel ends the batch.
    boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
    PressScan(dialog);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Record(0).owner, nullptr);
    EXPECT_EQ(boxes.Record(0).icon, BoxIcon::Question);
    for (int i = 0; i < 3; ++i) {
        std::string name = "SCAN000" + std::to_string(4 + i) + ".MIL";
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(name).substr(kCalsHeaderBytes), std::string(80, static_cast<char>('a' + i)));
    }
    // The name had moved on to 0007 when the feeder ran empty, but no file may be made for a page
    // that did not come.
    EXPECT_FALSE(FileExists(dir_.File("SCAN0007.MIL")));
    EXPECT_EQ(Host().NotifyCalls, 3);  // three documents; the empty feeder is none
    // The run has ended: both naming keys give the next page's name.
    EXPECT_EQ(IniValue("FileName"), "scan0007");
    EXPECT_EQ(IniValue("TemplateValues"), "0007");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRun, PageInBlocksGetsOneHeaderWithTheTotal) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=BLOCKS\r\n");
    ASSERT_NE(dialog, nullptr);
    std::string a(1000, 'a'), b(2000, 'b'), c(500, 'c');
    // The two block answers carry parts of a page, and the answer with kStatusPage brings its last
    // part and completes it.
    QueuePage(kStatusBlock, a);
    QueuePage(kStatusBlock, b);
    QueuePage(kStatusPage, c);
    PressScan(dialog);
    std::string file = Read("BLOCKS.MIL");
    // 1000 + 2000 + 500 bytes follow a single header; a header for each block would make the file
    // 4096 bytes longer.
    ASSERT_EQ(file.size(), kCalsHeaderBytes + 3500u);
    EXPECT_EQ(file.substr(kCalsHeaderBytes), a + b + c);
    EXPECT_FALSE(FileExists(dir_.File("SCN.TMP")));
    EXPECT_EQ(Close(), 0);
    EXPECT_STRCASEEQ(result_.TempFileName, dir_.File("SCAN.TMP").c_str());
}

TEST_F(ScanRun, ReviewOnlyWhileTheDialogIsVisible) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        // The flag becomes part of the name, PAGE1 and then PAGE0, so the second pass does not
        // meet the first one's document.
        HWND dialog = Start("AutoName=OFF\r\nReview=ON\r\nFileName=PAGE" + std::to_string(visible) + "\r\n");
        ASSERT_NE(dialog, nullptr);
        if (!visible) mod_.SetScanParameter(300, "INVISIBLE");
        QueuePage(kStatusPage, std::string(64, 'r'));
        // Dropping what the frame has seen so far leaves just the messages of this run to be
        // counted.
        frame_.Clear();
        PressScan(dialog);
        auto review = frame_.Seen(kReviewMessage);
        ASSERT_EQ(review.size(), visible ? 1u : 0u);
        if (visible) {
            EXPECT_STRCASEEQ(reinterpret_cast<const char*>(review[0].lParam),
                             dir_.File("PAGE1.MIL").c_str());
            // The path in lParam is a block of the host's memory manager that belongs to the
            // receiver of the message, here the test.
            RMM_Free(reinterpret_cast<void*>(review[0].lParam));
        }
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(ScanRun, RememberedDriverValueTravels) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=P\r\n");
    ASSERT_NE(dialog, nullptr);
    // The fixture turns 2500 into an entry with index 0 and identifier kParamIdPreviousValue,
    // which the module has to keep for its next request.
    QueuePage(kStatusPage, std::string(64, 'x'), kKindInMemory, 2500);
    PressScan(dialog);
    PressScan(dialog);  // no page this time: the list still goes out
    DriverParameter list[kDriverParameterCount];
    ASSERT_GT(driver_.GetParameterList(20, list, sizeof list), 0);
    EXPECT_EQ(list[0].Id, kParamIdPreviousValue);
    EXPECT_EQ(list[0].Value, 2500);
    for (int i = 1; i < kDriverParameterCount; ++i) ASSERT_EQ(list[i].Id, 0) << i;
    // In batch mode the entry's value is 0, whatever was remembered.
    SendDlgItemMessageA(dialog, kCtlBatchScan, BM_CLICK, 0, 0);
    DialogAnswerer boxes;
    boxes.ExpectBox("Out of Paper", "Continue Scanning?", IDCANCEL);
    PressScan(dialog);
    ASSERT_GT(driver_.GetParameterList(20, list, sizeof list), 0);
    EXPECT_EQ(list[0].Id, kParamIdPreviousValue);
    EXPECT_EQ(list[0].Value, 0);
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRun, ChangedSettingsRescanAndContinue) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=CHANGED\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusSettingsChanged, std::string(64, '1'));  // settings changed: Rescan
    QueuePage(kStatusSettingsChanged, std::string(64, '2'));  // again: Continue keeps this page
    DialogAnswerer dialogs;
    // The commands are posted, not sent, so they wait in the queue until the callback has returned
    // and the dialog fetches messages itself.
    dialogs.ExpectDialog("Warning", [](HWND d, void*) { PostMessageA(d, WM_COMMAND, kCmdRescan, 0); }, nullptr);
    dialogs.ExpectDialog("Warning", [](HWND d, void*) { PostMessageA(d, WM_COMMAND, kCmdContinue, 0); }, nullptr);
    PressScan(dialog);
    EXPECT_EQ(dialogs.Count(), 2u);
    // Rescan threw the first page away: the document holds the 64 bytes of '2' and nothing of '1'.
    EXPECT_EQ(Read("CHANGED.MIL").substr(kCalsHeaderBytes), std::string(64, '2'));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanRun, ExistingDocumentIsReplacedOnlyWithConsent) {
    WriteTextFile(dir_.File("KEEP.MIL"), "earlier document");
    HWND dialog = Start("AutoName=OFF\r\nFileName=KEEP\r\n");
    ASSERT_NE(dialog, nullptr);
    QueuePage(kStatusPage, std::string(64, 'n'));
    DialogAnswerer dialogs;
    dialogs.ExpectFileDialog("Save As", dir_.File("OTHER.MIL"), -1, IDOK);
    PressScan(dialog);
    EXPECT_EQ(Read("KEEP.MIL"), "earlier document");
    EXPECT_EQ(Read("OTHER.MIL").substr(kCalsHeaderBytes), std::string(64, 'n'));
    char shown[64];
    GetDlgItemTextA(dialog, kCtlFileName, shown, sizeof shown);
    // The name chosen in Save As also replaces the one shown in the dialog.
    EXPECT_STREQ(shown, "OTHER.MIL");
    EXPECT_EQ(Close(), 0);
}

// Save As on the name of an existing document asks once, under this platform's
// 3.1-style dialog too: No keeps the file as it was, Yes replaces it whole.
TEST_F(ScanRun, SaveAsOnAnExistingDocumentAsksOnceBeforeReplacingIt) {
    // 12288 patterned bytes are far longer than the new document of 2048 + 64 = 2112, so a
    // replacement that left the old tail in place would show in the size.
    std::string earlier(3 * 4096, '\0');
    for (size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 13 + 1);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // The document is written anew in each pass, so the Yes pass does not depend on what the
        // No pass left.
        ASSERT_TRUE(WriteTextFile(dir_.File("KEEP.MIL"), earlier));
        HWND dialog = Start("AutoName=OFF\r\nFileName=KEEP\r\n");
        ASSERT_NE(dialog, nullptr);
        std::string page(64, 'n');
        QueuePage(kStatusPage, page);
        {
            DialogAnswerer dialogs;
            dialogs.ExpectFileDialog("Save As", dir_.File("KEEP.MIL"), -1, IDOK);
            dialogs.ExpectBox("Host Scan", "File " + dir_.File("KEEP.MIL") + " already exists.  Overwrite existing file?",
                              answer);
            PressScan(dialog);
            EXPECT_EQ(dialogs.Pending(), 0u);
            // One file dialog and one question make two; a second overwrite question would raise
            // the count.
            EXPECT_EQ(dialogs.Count(), 2u);
        }
        std::string after = Read("KEEP.MIL");
        if (answer == IDNO) {
            EXPECT_EQ(after, earlier);
        } else {
            ASSERT_EQ(after.size(), 2048 + page.size());
            EXPECT_EQ(after.substr(kCalsHeaderBytes), page);
        }
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(ScanRun, FailedRequestsAndStatusCodes) {
    HWND dialog = Start("AutoName=OFF\r\nFileName=NONE\r\n");
    ASSERT_NE(dialog, nullptr);
    // None of these statuses may leave a document. The same dialog serves all five, so each press
    // also shows that the failure before it did not block the next run.
    for (int status : {1, 3, 6, 8, -1}) {
        SCOPED_TRACE(status);
        QueuePage(status, std::string(64, 'z'));
        PressScan(dialog);
        EXPECT_FALSE(FileExists(dir_.File("NONE.MIL")));
    }
    // The scanner cannot be opened: no page, no crash.
    EXPECT_EQ(Close(), 0);
    // The INI file from Start is still in place, so the new dialog aims at the same NONE.MIL.
    driver_.SetResult(kOrdOpenScanner, 0);
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    PressScan(dialog);
    EXPECT_FALSE(FileExists(dir_.File("NONE.MIL")));
    EXPECT_EQ(Close(), 0);
}

}  // namespace

namespace {

// Offsets of a TIFF's directories, following the links.
std::vector<uint32_t> TiffDirectories(const std::string& b) {
    // The offset of the first directory stands at byte 4. A directory is a 2-byte count, 12 bytes
    // for each entry and a 4-byte link to the next, 0 at the end: at offset 8 with 10 entries the
    // link is at 8 + 2 + 120 = 130. Values are read in the machine's byte order. The limit of 64
    // ends a chain that loops.
    std::vector<uint32_t> out;
    auto u32 = [&](size_t at) { uint32_t v = 0; memcpy(&v, b.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v = 0; memcpy(&v, b.data() + at, 2); return v; };
    for (uint32_t ifd = b.size() >= 8 ? u32(4) : 0; ifd && ifd + 2 <= b.size() && out.size() < 64;) {
        out.push_back(ifd);
        size_t next = ifd + 2 + 12u * u16(ifd);
        // The directory just stored still counts; what is cut off is its link.
        if (next + 4 > b.size()) break;
        ifd = u32(next);
    }
    return out;
}

TEST_F(ScanRun, MultipageGathersThePagesOfARunUntilTheDriverEndsTheDocument) {
    for (const char* ignore : {"ON", "OFF"}) {
        SCOPED_TRACE(ignore);
        // Built-in G4 TIFF pages, or the host's G4 TIFF format (code 1).
        HWND dialog = Start(std::string("ImageIgnore=") + ignore + "\r\nBilevelFormat=" +
                            (std::string(ignore) == "ON" ? "1001" : "1") +
                            "\r\nAutoName=OFF\r\nMultipage=ON\r\nReview=OFF\r\nFileName=BOOK" + ignore + "\r\n");
        ASSERT_NE(dialog, nullptr);
        // The pages grow from 64 to 320 bytes, 8 to 40 lines, so no two are alike.
        for (int i = 0; i < 5; ++i) QueuePage(kStatusPage, std::string(64 * (i + 1), static_cast<char>('A' + i)));
        QueuePage(kStatusEndOfDocument, std::string(8, 'z'));  // the driver ends the document
        DialogAnswerer boxes;  // no "Out of Paper": status 7 ends it
        PressScan(dialog);
        std::string doc = Read(std::string("BOOK") + ignore + ".TIF");
        auto dirs = TiffDirectories(doc);
        // Each page has a directory of its own; the data that came with the end status is not a
        // sixth page.
        EXPECT_EQ(dirs.size(), 5u);
        EXPECT_FALSE(FileExists(dir_.File("mpscan.tmp")));
        HST_Record host = Host();
        EXPECT_EQ(host.NotifyPages, 5);
        EXPECT_EQ(Close(), 0);
    }
}

}  // namespace
