/*
 * Drives the scan dialog through window messages and checks the outcome in its controls, the INI
 * file, the host record and the test driver's call log. A test first writes its INI lines and,
 * where the page type matters, sets the driver's raster type; then it opens the dialog, acts on it
 * and ends with Close(). The order matters, because the dialog fills its controls from those
 * settings while opening. Boxes and dialogs that an action will raise are announced to a
 * DialogAnswerer beforehand, since the action returns after they have been answered. Checks on
 * result_ come after Close().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_suite.h"
#include "host_fixture.h"

namespace testsupport {
namespace {

// The helpers use direct calls or SendMessageA, which returns after the dialog procedure has
// handled the message, so a test can check the effect on its next line without pumping messages.
class ScanDialog : public HostTest {
protected:
    std::string Text(HWND dialog, int id) {
        // Starts empty so that a control without text, or one the template lacks, yields "". Text
        // longer than 299 characters is cut, as the terminator takes the last place.
        char text[300] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    // A control missing from the template gives a null window, which reads as disabled.
    bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    // Sends the dialog the notification a button would send, without touching the button itself. A
    // check box therefore keeps its mark; tests that need it toggled send BM_CLICK to the control
    // instead.
    void Click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Changes what the driver will answer, not the dialog: an open dialog shows the new type after
    // it has been told to ask again.
    void UseRasterType(int32_t type) {
        driver_.SetRasterType(type);
        driver_.SetResult(kOrdRasterType, 1);
    }
    // The scan dialog of a host with these INI lines, for pages of this raster type.
    HWND OpenWith(const std::string& ini, int32_t rasterType) {
        WriteIni(ini);
        UseRasterType(rasterType);
        return OpenDialog();
    }
    // Reads a fresh copy of the host record, so a test has to call it again after each step that
    // may change the identifier.
    int DialogId() {
        HST_Record r;
        HST_GetRecord(&r);
        return r.DialogId;
    }
};

TEST_F(ScanDialog, ControlsShowTheSettings) {
    HWND dialog = OpenWith(
        "SavePath=" + dir_.Path() +
            "\\Scans\r\nFileName=PAGE07\r\nAutoName=OFF\r\nBilevelFormat=1000\r\n"
            "ImageIgnore=ON\r\nBatchScan=ON\r\nMultipage=OFF\r\nAutoDeskew=ON\r\nAutoDespeckle=OFF\r\nReview=ON\r\n",
        kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    // The INI name has no extension; the one shown follows from the format, so PAGE07 with format
    // 1000 becomes PAGE07.MIL.
    EXPECT_EQ(Text(dialog, kCtlFileName), "PAGE07.MIL");
    std::string path = dir_.Path() + "\\Scans";
    // The control shows the path in lower case, so the expected path is lowered in place before
    // comparing.
    CharLowerA(&path[0]);
    // A shortened path must match the end of the full one. For "...\scans", 9 characters long, the
    // dots are dropped and the remaining 6, "\scans", are compared with the last 6 of the path.
    std::string shown = Text(dialog, kCtlSavePath);
    // The path is lower case, shortened from the left when it is too wide.
    EXPECT_TRUE(shown == path ||
                (shown.rfind("...\\", 0) == 0 && path.size() > 4 &&
                 path.compare(path.size() - (shown.size() - 3), std::string::npos, shown.substr(3)) == 0))
        << shown;
    EXPECT_EQ(Text(dialog, kCtlFormat), kText250Cals);
    EXPECT_EQ(SendDlgItemMessageA(dialog, kCtlFormat, CB_GETCOUNT, 0, 0), 2);  // the bilevel formats
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kCtlBatchScan));
    EXPECT_FALSE(IsDlgButtonChecked(dialog, kCtlMultipage));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kCtlAutoDeskew));
    EXPECT_FALSE(IsDlgButtonChecked(dialog, kCtlAutoDespeckle));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kCtlReview));
    // Idle: Scan, file controls and Cancel on; the run-only button and OK off.
    EXPECT_EQ(Text(dialog, kCtlScan), kText7Scan);
    for (int id :
         {kCtlScan, kCtlFileName, kCtlFormat, kCtlBatchScan, kCtlMultipage, IDCANCEL, kCtlScanOptions, kCtlBrowse})
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    for (int id : {kCtlRunButton, IDOK}) EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, AutoNameBuildsTheNameFromTheTemplate) {
    HWND dialog = OpenWith(
        "AutoName=ON\r\nFileTemplate=DOC@##\r\nTemplateValues=B7\r\nFileName=IGNORED\r\nImageIgnore=ON\r\n"
        "BilevelFormat=1001\r\n",
        kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    // The template has three places after DOC and the value B7 fills two, so the front one reads
    // A: DOC@## gives DOCAB7. The INI FileName is passed over while AutoName is on, and format
    // 1001 supplies TIF.
    EXPECT_EQ(Text(dialog, kCtlFileName), "DOCAB7.TIF");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, HostDialogIdentifiers) {
    // The lower-case vscs row shows that case does not matter; VS and VSCX show that a shorter or
    // merely similar type falls to the other identifier, which serves both dialogs.
    struct Case { const char* type; int scan, options; } cases[] = {
        {"VSC8", kHostDialogScan, kHostDialogOptions},   {"VSC6", kHostDialogScan, kHostDialogOptions},
        {"VSCS", kHostDialogScan, kHostDialogOptions},   {"vscs", kHostDialogScan, kHostDialogOptions},
        {"VSC5", kHostDialogScan5, kHostDialogOptions5}, {"VS", kHostDialogOther, kHostDialogOther},
        {"VSCX", kHostDialogOther, kHostDialogOther},
    };
    // The module is opened once while the INI file changes per case, so the cases can differ only
    // if ScannerType is read anew for each OnScan.
    ASSERT_EQ(Open(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WriteIni(std::string("ScannerType=") + c.type + "\r\nAutoName=OFF\r\n");
        ASSERT_EQ(mod_.OnScan(&result_, driver_.Module(), nullptr), 1);
        HWND dialog = FindScanDialog(frame_.Handle());
        EXPECT_EQ(DialogId(), c.scan);
        struct Seen { int id; } seen{0};
        DialogAnswerer dialogs;
        // The identifier has to be read while Scan Options is open, because the scan dialog's own
        // is back once the click returns. The lambda captures nothing and reaches the result
        // through ctx.
        dialogs.ExpectDialog("Scan Options", [](HWND options, void* ctx) {
            HST_Record r;
            HST_GetRecord(&r);
            static_cast<Seen*>(ctx)->id = r.DialogId;
            // Posted rather than sent, so this callback returns before the options dialog handles
            // its Cancel.
            PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
        }, &seen);
        Click(dialog, kCtlScanOptions);
        EXPECT_EQ(seen.id, c.options);
        EXPECT_EQ(DialogId(), c.scan);  // restored after Scan Options
        EXPECT_EQ(Close(), 0);
    }
}

TEST_F(ScanDialog, CheckBoxesSetTheirSwitches) {
    WriteIni("AutoName=OFF\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    char value[16];
    struct Case { int control, parameter; } cases[] = {{kCtlBatchScan, kParamBatchScan}, {kCtlReview, kParamReview}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_EQ(mod_.GetScanParameter(c.parameter, value), 0);
        // Copied because the second query overwrites the buffer. Comparing before with after makes
        // the test independent of the default of either switch.
        std::string before = value;
        // BM_CLICK toggles the box and makes it notify the dialog, as a user's click would.
        SendDlgItemMessageA(dialog, c.control, BM_CLICK, 0, 0);
        ASSERT_EQ(mod_.GetScanParameter(c.parameter, value), 0);
        EXPECT_NE(before, value);
    }
    EXPECT_EQ(Close(), 0);
}

// Despeckling is for bilevel pages: the box follows the driver's raster type,
// also when the driver says it may have changed.
TEST_F(ScanDialog, DespeckleBoxIsOnlyForBilevelPages) {
    HWND dialog = OpenWith("AutoName=OFF\r\nAutoDespeckle=ON\r\n", kRasterGray);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Enabled(dialog, kCtlAutoDespeckle));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kCtlAutoDespeckle));  // the setting stays for the next bilevel page
    // The dialog opened on a gray page, so each of the three steps is a real change: on, off, on.
    for (int32_t type : {kRasterBilevel, kRasterGray, kRasterBilevel}) {
        SCOPED_TRACE(type);
        // The new type must be in place before the message below, which is what makes the dialog
        // look again.
        UseRasterType(type);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlDriverControl, CBN_SELCHANGE), 0);
        EXPECT_EQ(Enabled(dialog, kCtlAutoDespeckle), type == kRasterBilevel);
    }
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, MultipageBoxLocksTheFormatOnG4) {
    // Starts from CALS so that the forced change to TIFF G4 shows in both the format and the
    // extension.
    HWND dialog =
        OpenWith("AutoName=OFF\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nFileName=PAGE01\r\n", kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(Text(dialog, kCtlFormat), kText250Cals);
    SendDlgItemMessageA(dialog, kCtlMultipage, BM_CLICK, 0, 0);
    EXPECT_FALSE(Enabled(dialog, kCtlFormat));
    EXPECT_EQ(Text(dialog, kCtlFormat), kText252TiffG4);
    EXPECT_EQ(Text(dialog, kCtlFileName), "PAGE01.TIF");
    SendDlgItemMessageA(dialog, kCtlMultipage, BM_CLICK, 0, 0);
    EXPECT_TRUE(Enabled(dialog, kCtlFormat));
    EXPECT_EQ(Text(dialog, kCtlFormat), kText252TiffG4);  // clearing the box keeps the format
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, FormatChoiceChangesTheExtension) {
    HWND dialog =
        OpenWith("AutoName=OFF\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nFileName=PAGE01\r\n", kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, kCtlFormat);
    // Matches the first entry that begins with this text, searching from the top. Selecting by
    // message raises no CBN_SELCHANGE, so the next line sends it by hand.
    SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("TIFF LSB"));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlFormat, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(Text(dialog, kCtlFileName), "PAGE01.TIF");
    EXPECT_EQ(Close(), 0);
    // The format chosen in the dialog, not the INI's 1000, is what the closing call hands back.
    EXPECT_EQ(result_.RasterFormat, kFormatTiffG4);
}

TEST_F(ScanDialog, TypedFileNameIsTakenOverOnLeavingTheField) {
    HWND dialog =
        OpenWith("AutoName=OFF\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nSavePath=C:\\OLD\r\n", kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, kCtlFileName, "D:\\NEW\\SHEET3.TIF");
    // Setting the text moves no focus, so the notice of leaving the field is sent explicitly.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlFileName, EN_KILLFOCUS), 0);
    char value[300];
    ASSERT_EQ(mod_.GetScanParameter(kParamSavePath, value), 0);
    EXPECT_STREQ(value, "c:\\old");  // the path control is refilled only by its own triggers
    // Scan saves the options: the typed name and extension were taken over.
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("", kNoScanReturnedText, IDOK);  // the test driver has no page
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0);
    }
    // The typed path is split: SHEET3 is saved as the name and TIF as the extension for bilevel
    // pages.
    EXPECT_EQ(IniValue("FileName"), "SHEET3");
    EXPECT_EQ(IniValue("BilevelSaveExt"), "TIF");
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, LongFileNameIsRefusedWithBox92) {
    HWND dialog =
        OpenWith("AutoName=OFF\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nSavePath=C:\\OUT\r\n", kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    // The parameter call accepts the ten-character name; the refusal comes when Scan is pressed.
    ASSERT_EQ(mod_.SetScanParameter(kParamFileName, "C:\\OUT\\ABCDEFGHIJ.MIL"), 0);
    DialogAnswerer boxes;
    boxes.ExpectBox("Host Scan", "File C:\\OUT\\ABCDEFGHIJ.MIL cannot be opened for output.", IDOK);
    EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0), FALSE);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Record(0).owner, dialog);
    // A run that starts saves the driver's settings once, as the next test checks, so a count of
    // zero places the refusal before that step.
    EXPECT_EQ(driver_.CountCalls(kOrdSaveSettings), 0);  // no scan started
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, ScanSavesTheOptionsAndTakesReviewFromTheDialog) {
    // SCANDLG2 has no review or deskew box: the run uses Review on and AutoDeskew off.
    WriteIni("AutoName=OFF\r\nDialogTemplate=2\r\nReview=OFF\r\nAutoDeskew=ON\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // The test rests on this template lacking the box; with one present, the dialog would have a
    // state to take Review from.
    ASSERT_EQ(GetDlgItem(dialog, kCtlReview), nullptr);
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("", kNoScanReturnedText, IDOK);  // the test driver has no page
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0);
    }
    // Both INI values were the opposite of what is expected here, so neither check can pass on a
    // setting left untouched.
    EXPECT_EQ(IniValue("Review"), "ON");
    EXPECT_EQ(IniValue("AutoDeskew"), "OFF");
    EXPECT_EQ(driver_.CountCalls(kOrdSaveSettings), 1);
    EXPECT_EQ(Close(), 0);
}

// Which document Cancel offers after a run is the document suite's; with no
// run there is no document on disk to offer.
TEST_F(ScanDialog, CancelWithMultipageOffersNoDocumentThatIsNotThere) {
    WriteIni("AutoName=OFF\r\nMultipage=ON\r\nBatchScan=ON\r\nFileName=BOOK\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    SendDlgItemMessageA(dialog, kCtlBatchScan, BM_CLICK, 0, 0);  // BatchScan off in memory only
    long blocks = HST_LiveBlocks();
    // Drops what the frame received while the dialog opened, so the counts below cover Cancel
    // alone.
    frame_.Clear();
    Click(dialog, IDCANCEL);
    EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
    // A document offered for review travels in a host memory block; an unchanged count shows that
    // none was left allocated.
    EXPECT_EQ(HST_LiveBlocks(), blocks);
    auto commands = frame_.Seen(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, kHostCloseCommand);
    // The key was not among the INI lines written above, so its absence shows that no save took
    // place.
    EXPECT_EQ(IniValue("AutoDespeckle"), "<absent>");  // options are saved only with BatchScan on
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, CancelWithBatchSavesTheOptions) {
    WriteIni("AutoName=OFF\r\nBatchScan=ON\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    frame_.Clear();
    Click(dialog, IDCANCEL);
    EXPECT_TRUE(frame_.Seen(kReviewMessage).empty());
    EXPECT_EQ(IniValue("BatchScan"), "ON");
    EXPECT_EQ(frame_.Seen(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, DriverHookSeesEveryMessageFirst) {
    WriteIni("AutoName=OFF\r\n");
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    int before = driver_.MessageCount(kOrdDialogHook);
    SendMessageA(dialog, WM_USER + 7, 1, 2);
    ASSERT_EQ(driver_.MessageCount(kOrdDialogHook), before + 1);
    TdcMessage m{};
    // Hook messages are numbered from 0, so the earlier count is the index of the new one: after
    // 12 messages, the next is number 12.
    driver_.GetHookMessage(kOrdDialogHook, before, &m);
    EXPECT_EQ(m.Message, static_cast<uint32_t>(WM_USER + 7));
    EXPECT_EQ(m.WParam, 1u);
    EXPECT_EQ(m.LParam, 2u);
    EXPECT_EQ(Close(), 0);
}

TEST_F(ScanDialog, BrowseSetsPathNameAndExtension) {
    // The folder must exist beforehand, as the chosen file lies in it.
    CreateDirectoryA(dir_.File("OUT").c_str(), nullptr);
    HWND dialog = OpenWith("AutoName=OFF\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nSavePath=" + dir_.Path() + "\r\n",
                           kRasterBilevel);
    ASSERT_NE(dialog, nullptr);
    struct Seen { int id; } seen{0};
    DialogAnswerer dialogs;
    std::string chosen = dir_.File("OUT\\PAGE7.TIF");
    dialogs.ExpectFileDialog("Browse", chosen, 1);  // the second type: TIFF LSB - CCITT G4
    (void)seen;
    Click(dialog, kCtlBrowse);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Record(0).owner, dialog);
    ASSERT_EQ(dialogs.Record(0).fileTypes.size(), 2u);
    EXPECT_EQ(dialogs.Record(0).fileTypes[0], kText250Cals);
    // The chosen path is split into folder, name and extension, and the first two reach the INI
    // file without Scan or Cancel being pressed.
    EXPECT_EQ(IniValue("SavePath"), dir_.File("OUT"));
    EXPECT_EQ(IniValue("FileName"), "PAGE7");
    EXPECT_EQ(Text(dialog, kCtlFileName), "PAGE7.TIF");
    // The file type picked in Browse also moves the format control, from the INI's CALS to TIFF
    // G4.
    EXPECT_EQ(Text(dialog, kCtlFormat), kText252TiffG4);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(result_.RasterFormat, kFormatTiffG4);
}

}  // namespace
}  // namespace testsupport
