// The driver's hooks run its controls in the module's dialogs: built from
// the driver's templates, with a procedure that hands every message to the
// hook first, as the module's procedures do.
#include <string>
#include <utility>
#include <vector>

#include "vscan_library.h"

namespace vscantest {
namespace {

// The record that links a window procedure to the fixture: the procedure fetches the hook from it
// and writes back what passed through, and the tests then read the commands and closes.
struct HookedDialog {
    DrvScanDialogHook hook = nullptr;
    std::vector<std::pair<int, int>> commands;  // control, notification, as the procedure saw them
    int closes = 0;
};
// The test thread's dialog; the procedure cannot carry it otherwise before WM_INITDIALOG.
HookedDialog* g_hooked;

// Returns the hook's own result as the dialog procedure's, so the hook also decides how
// WM_INITDIALOG and unhandled messages are answered. With no record set, it takes no message.
INT_PTR CALLBACK HookedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_hooked) return FALSE;
    LRESULT result = g_hooked->hook(dialog, message, wParam, lParam);
    // Recorded after the hook returns, whatever it answered. A WM_COMMAND the hook itself sends to
    // the dialog is therefore listed before the one that caused it.
    if (message == WM_COMMAND) g_hooked->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    if (message == WM_CLOSE) ++g_hooked->closes;
    return result;
}

std::string ComboText(HWND dialog, int id) {
    LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    char text[256] = "";
    if (index >= 0) SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return index < 0 ? "<none>" : text;
}

// Text beyond 511 characters is cut, and a control that doesn't exist reads as "".
std::string Text(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The tests call Configure first, then Create, then work the controls, and read the outcome from
// the controls, from the driver or, after SaveSettings, through Key. The record is a member, so it
// outlives the window that reports to it.
class Hooks_ : public VscanTest {
protected:
    HWND Create(const char* name, DrvScanDialogHook hook) {
        hooked_.hook = hook;
        // Must be set before the dialog is created, because WM_INITDIALOG arrives inside that call
        // and the hook fills the controls there.
        g_hooked = &hooked_;
        HRSRC found = FindResourceA(drv_.Module(), name, RT_DIALOG);
        if (!found) return nullptr;
        // Modeless, so the call returns at once and the test itself drives the controls. The
        // locked template belongs to the driver's module and needs no freeing.
        dialog_ = CreateDialogIndirectParamA(
            GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(drv_.Module(), found))),
            nullptr, HookedProc, 0);
        return dialog_;
    }
    void TearDown() override {
        // The window goes first, while the record is still set, so the hook also sees the messages
        // of its destruction.
        if (dialog_) DestroyWindow(dialog_);
        g_hooked = nullptr;
    }
    // SendMessage returns only when the hook has finished, so a test can check the effect on its
    // next line. The id goes in the low word and the code in the high word: 1007 with
    // CBN_SELCHANGE (1) gives 0x103EF.
    void Notify(int id, int code) {
        SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog_, id)));
    }
    void Select(int id, const char* item) {
        // A start of -1 searches the whole list. The match covers the full text but ignores case.
        LRESULT index = SendDlgItemMessageA(dialog_, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(item));
        // A failed assertion leaves only this helper; the test goes on with the old selection.
        ASSERT_GE(index, 0) << item;
        // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the notification a user's choice
        // would cause is sent by hand.
        SendDlgItemMessageA(dialog_, id, CB_SETCURSEL, index, 0);
        Notify(id, CBN_SELCHANGE);
    }
    // The state changes before the notification, as with a real click on an automatic check box,
    // so a hook that reads the button finds the new state.
    void Click(int id, bool checked) {
        CheckDlgButton(dialog_, id, checked ? BST_CHECKED : BST_UNCHECKED);
        Notify(id, BN_CLICKED);
    }
    void Type(int id, const char* text) {
        SetDlgItemTextA(dialog_, id, text);
        Notify(id, EN_KILLFOCUS);
    }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog_, id)) != FALSE; }
    // Searches everything recorded since the last clear, including commands from creating the
    // dialog.
    bool Saw(int id, int code) {
        for (const auto& c : hooked_.commands)
            if (c.first == id && c.second == code) return true;
        return false;
    }

    HookedDialog hooked_;
    HWND dialog_ = nullptr;
};

// The four numbers differ from one another, so a value shown in the wrong field makes a test fail.
const char kSettings[] =
    "Scanner=0\r\nSource=Folder\r\nPageSize=A4\r\nResolution=200\r\nColor=Bilevel\r\nBrightness=100\r\n"
    "Contrast=140\r\nThreshold=90\r\nThresholdMode=Adaptive\r\nAdaptiveArea=21\r\nSkipBlank=ON\r\n";

TEST_F(Hooks_, ScanDialogShowsTheSettingsInBothLayouts) {
    ASSERT_EQ(Configure(kSettings), 1);
    for (const char* name : {"SCANDLG1", "SCANDLG2"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Create(name, drv_.ScanHook), nullptr);
        EXPECT_EQ(ComboText(dialog_, 10010), "Virtual Flatbed 300 dpi");
        EXPECT_EQ(ComboText(dialog_, 1001), "Page folder");
        EXPECT_EQ(ComboText(dialog_, 1005), "A4 (210 x 297 mm)");
        EXPECT_EQ(ComboText(dialog_, 1007), "200 dpi");
        EXPECT_EQ(SendDlgItemMessageA(dialog_, 1007, CB_GETCOUNT, 0, 0), 5);  // the flatbed stops at 300 dpi
        EXPECT_EQ(ComboText(dialog_, 1009), "Black and white");
        EXPECT_EQ(Text(dialog_, 1011), "100");
        EXPECT_EQ(Text(dialog_, 1017), "140");
        EXPECT_EQ(Text(dialog_, 1014), "90");
        EXPECT_EQ(Text(dialog_, 1020), "21");
        EXPECT_EQ(IsDlgButtonChecked(dialog_, 1023), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog_, 1051), BST_UNCHECKED);
        // 1025 and 1026 are the two choices of ThresholdMode: Adaptive checks 1026, and checking
        // 1025 saves as Manual.
        EXPECT_EQ(IsDlgButtonChecked(dialog_, 1026), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog_, 1025), BST_UNCHECKED);
        // Adaptive: the area counts, the fixed threshold does not.
        EXPECT_TRUE(Enabled(1020));
        EXPECT_FALSE(Enabled(1014));
        // Create overwrites the handle, so the first layout must go before the second is built.
        // Clearing it keeps TearDown from destroying the window twice.
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(Hooks_, WhatTheUserChangesIsWhatTheDriverSaves) {
    ASSERT_EQ(Configure(kSettings), 1);
    ASSERT_NE(Create("SCANDLG1", drv_.ScanHook), nullptr);
    // The scanner comes first because it determines the resolution list: "600 dpi" can't be
    // selected until the feeder's seven entries replace the flatbed's five.
    Select(10010, "Virtual Feeder (ADF)");
    EXPECT_EQ(SendDlgItemMessageA(dialog_, 1007, CB_GETCOUNT, 0, 0), 7);
    Select(1007, "600 dpi");
    Select(1005, "Legal (8.5 x 14 in)");
    Select(1001, "Built-in test page");
    Type(1011, "300");  // beyond the range: corrected when the field is left
    EXPECT_EQ(Text(dialog_, 1011), "255");
    Type(1020, "9");
    Click(1023, false);
    Click(1053, true);
    // Checks 1025 and clears 1026 in one step, but the hook learns of it only through the
    // notification that follows.
    CheckRadioButton(dialog_, 1025, 1026, 1025);
    Notify(1025, BN_CLICKED);
    EXPECT_TRUE(Enabled(1014));
    EXPECT_FALSE(Enabled(1020));
    Type(1014, "60");

    // No OK is pressed: this dialog's changes count as soon as they are notified. Contrast and
    // Color were not touched and must keep their configured values.
    ASSERT_EQ(SaveSettings(), 1);
    const std::pair<const char*, const char*> expected[] = {
        {"Scanner", "1"},      {"Resolution", "600"},       {"PageSize", "Legal"}, {"Source", "TestPage"},
        {"Brightness", "255"}, {"AdaptiveArea", "9"},       {"SkipBlank", "OFF"},  {"ReverseOrder", "ON"},
        {"Threshold", "60"},   {"ThresholdMode", "Manual"}, {"Contrast", "140"},   {"Color", "Bilevel"},
    };
    for (const auto& kv : expected) EXPECT_EQ(Key(kv.first), kv.second) << kv.first;
}

TEST_F(Hooks_, AModeChangeTellsTheModuleAndSwitchesTheThresholdControls) {
    ASSERT_EQ(Configure(kSettings), 1);
    ASSERT_NE(Create("SCANDLG2", drv_.ScanHook), nullptr);
    EXPECT_TRUE(Enabled(1024));
    // Drops whatever creating the dialog recorded, so the match below can only come from the mode
    // change.
    hooked_.commands.clear();
    Select(1009, "Grayscale");
    // The driver control's change notification makes the module ask for the raster type again.
    EXPECT_TRUE(Saw(10010, CBN_SELCHANGE));
    int32_t type = 0;
    drv_.RasterType(&type);
    EXPECT_EQ(type, 2);
    for (int id : {1014, 1020, 1024, 1025, 1026}) EXPECT_FALSE(Enabled(id)) << id;

    Select(1009, "Black and white");
    // 1024 itself must stay enabled, or halftone could not be switched off again.
    Click(1024, true);  // halftone leaves no threshold to set
    for (int id : {1014, 1020, 1025, 1026}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(1024));
}

TEST_F(Hooks_, EndDocumentAndOkAct) {
    ASSERT_EQ(Configure(""), 1);
    ASSERT_TRUE(OpenScanner());
    ASSERT_NE(Create("SCANDLG1", drv_.ScanHook), nullptr);
    EXPECT_EQ(Request().status, 0);
    // The button leaves a mark that the next request reports as status 7 and uses up.
    Notify(10001, BN_CLICKED);
    EXPECT_EQ(Request().status, 7);
    EXPECT_EQ(Request().status, 0);  // once

    Notify(IDOK, BN_CLICKED);
    // A posted WM_CLOSE reaches the procedure only when the queue is pumped. PeekMessage ends the
    // loop once the queue is empty, where GetMessage would wait.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(hooked_.closes, 1);
}

TEST_F(Hooks_, MessagesTheHooksDoNotTakeAnswerFalse) {
    ASSERT_EQ(Configure(""), 1);
    ASSERT_NE(Create("SCANDLG1", drv_.ScanHook), nullptr);
    struct Case {
        UINT message;
        WPARAM wParam;
    } cases[] = {{WM_USER + 7, 0},
                 {WM_COMMAND, MAKEWPARAM(10000, BN_CLICKED)},
                 {WM_COMMAND, MAKEWPARAM(10008, CBN_SELCHANGE)},
                 {WM_COMMAND, MAKEWPARAM(4321, BN_CLICKED)},
                 {WM_COMMAND, MAKEWPARAM(1007, CBN_DROPDOWN)},
                 {WM_TIMER, 1}};
    // The hooks are called directly, not through the dialog, so their raw answer is visible. The
    // cases include a known control, 1007, with a notification that needs no action.
    for (DrvScanDialogHook hook : {drv_.ScanHook, drv_.OptionsHook, drv_.SetupHook})
        for (const Case& c : cases)
            EXPECT_EQ(hook(dialog_, c.message, c.wParam, 0), FALSE) << c.message << " " << c.wParam;
}

TEST_F(Hooks_, ScanOptionsTakeThePageFolder) {
    AddPage("one.pgm", PgmBytes(2, 2, Gradient(2, 2, 0)));
    AddPage("two.pbm", "P1 1 1 1");
    AddPage("notes.txt", "not a page");
    ASSERT_EQ(Configure("PageFolder=" + pages_ + "\r\n"), 1);
    ASSERT_NE(Create("SCANOPTIONS", drv_.OptionsHook), nullptr);
    EXPECT_EQ(Text(dialog_, 2001), pages_);
    EXPECT_EQ(Text(dialog_, 2002), "2 pages in this folder.");

    // No Notify is needed: setting the text makes the edit control send EN_CHANGE itself, and the
    // page count follows at once.
    SetDlgItemTextA(dialog_, 2001, dir_.File("nowhere").c_str());
    EXPECT_EQ(Text(dialog_, 2002), "Folder not found.");
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_EQ(Key("PageFolder"), pages_);  // nothing taken before OK
    // OK stores the folder even though it doesn't exist.
    Notify(IDOK, BN_CLICKED);
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_EQ(Key("PageFolder"), dir_.File("nowhere"));
}

TEST_F(Hooks_, SetupOptionsChooseTheScannerAndHowPagesTravel) {
    ASSERT_EQ(Configure("Scanner=1\r\n"), 1);
    ASSERT_NE(Create("SETUPOPTIONS", drv_.SetupHook), nullptr);
    ASSERT_EQ(SendDlgItemMessageA(dialog_, 2101, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageA(dialog_, 2101, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 2102), BST_CHECKED);
    EXPECT_EQ(ComboText(dialog_, 2103), "Whole page in memory");

    // These changes reach the driver only with OK, which reads all the controls together.
    SendDlgItemMessageA(dialog_, 2101, LB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog_, 2102, BST_UNCHECKED);
    SendDlgItemMessageA(dialog_, 2103, CB_SETCURSEL, 1, 0);
    SetDlgItemTextA(dialog_, 2104, "4096");
    Notify(IDOK, BN_CLICKED);

    DriverInfo info{};
    // The new scanner is current straight after OK, before any settings are saved.
    drv_.GetInfo(&info);
    EXPECT_EQ(info.CurrentScanner, 0);
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_EQ(Key("Scanner"), "0");
    EXPECT_EQ(Key("Online"), "OFF");
    EXPECT_EQ(Key("Delivery"), "Blocks");
    EXPECT_EQ(Key("BlockSize"), "4096");
}

}  // namespace
}  // namespace vscantest
