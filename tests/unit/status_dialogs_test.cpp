/*
 * Opens the status and warning dialogs for real, compares their layout with tables and checks the
 * result of each button; a last test covers the shortening of paths to a field's width. The modal
 * call blocks, so Inspect runs from DialogAnswerer while the dialog is up: it reads the controls,
 * then posts the button that ends it. Check carries the expectations in and the state of End
 * Multipage back out.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_answerer.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_dialog.h"
#include "dialogs/status_dialogs.h"

using namespace testsupport;

namespace {

// Position and size are in dialog units. An id of -1 marks a text whose id is not checked, and a
// cx of 0 one whose width is left open.
struct Item { int id; const char* text; int x, y, cx, cy; };

// Checks the dialog's caption, size and items against the table, then presses a button.
struct Check {
    const char* caption;
    int cx, cy;
    std::vector<Item> items;
    int press;
    WPARAM before = 0;  // a command sent first
    bool endMultipageEnabled = false;
};

void Inspect(HWND dialog, void* ctx) {
    auto* c = static_cast<Check*>(ctx);
    RECT size{0, 0, c->cx, c->cy};
    // Dialog units depend on the dialog's font, so the dialog itself converts them to pixels.
    MapDialogRect(dialog, &size);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    for (const Item& item : c->items) {
        SCOPED_TRACE(item.text);
        HWND control = nullptr;
        // Controls are found by their text because the static texts have no id to look them up by.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[128] = "";
            GetWindowTextA(child, text, sizeof text);
            if (std::string(text) == item.text) control = child;
        }
        ASSERT_NE(control, nullptr);
        if (item.id >= 0) {
            EXPECT_EQ(GetDlgCtrlID(control), item.id);
        }
        RECT want{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dialog, &want);
        RECT got;
        GetWindowRect(control, &got);
        // Turns screen coordinates into those of the dialog's client area, which MapDialogRect
        // gives for the wanted rectangle.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        // The right edge is compared for buttons only; the height in the table is not compared.
        if (item.cx > 0 && item.id >= 0) {
            EXPECT_EQ(got.right, want.right);
        }
    }
    // Read while the dialog is still open. Templates without control 1035 leave the flag false.
    if (HWND end = GetDlgItem(dialog, 1035)) c->endMultipageEnabled = IsWindowEnabled(end);
    // Posted messages keep their order, so this command is handled before the button press that
    // closes the dialog.
    if (c->before) PostMessageA(dialog, WM_COMMAND, c->before, 0);
    PostMessageA(dialog, WM_COMMAND, c->press, 0);
}

const std::vector<Item> k115 = {
    {-1, "No scan returned from scanner.", 1, 8, 0, 8},
    {-1, "Automatic feeder may be empty.", 1, 18, 0, 8},
    {1034, "Retry Scan", 5, 39, 64, 14},
    {1035, "End Multipage", 75, 39, 64, 14},
    {1037, "Stop Scan", 145, 39, 64, 14},
};
const std::vector<Item> k122 = {
    {-1, "No scan returned from scanner.", 1, 8, 0, 8},
    {1034, "Retry Scan", 25, 24, 64, 14},
    {1037, "Stop Scan", 99, 24, 64, 14},
};
const std::vector<Item> k123 = {
    {-1, "Scan settings have changed during the scan.", 1, 8, 0, 8},
    {-1, "It is recommended that the document be rescanned.", 1, 18, 0, 8},
    {1048, "Rescan", 34, 36, 64, 14},
    {1049, "Continue", 106, 36, 64, 14},
};

TEST(StatusDialogs, AbortDialogsAndTheirResults) {
    // The parameter decides whether End Multipage can be pressed: 1 enables it, while 0x10000,
    // whose low word is 0, does not, so being nonzero is not enough. Template 122 has no such
    // button and expects false.
    struct Case { int tmpl; LPARAM param; int press; INT_PTR result; bool endEnabled; } cases[] = {
        {115, 1, 1034, 1, true},      {115, 1, 1035, 2, true},    {115, 0x10000, 1037, 4, false},
        {122, 1, 1034, 1, false},     {122, 0, 1037, 4, false},
    };
    TestWindow owner("Owner");
    for (const Case& c : cases) {
        // Joins template and button in one number for the trace: 115 and 1034 give 1151034.
        SCOPED_TRACE(c.tmpl * 10000 + c.press);
        Check check{"Status", c.tmpl == 115 ? 214 : 189, c.tmpl == 115 ? 59 : 45, c.tmpl == 115 ? k115 : k122,
                    c.press};
        DialogAnswerer dialogs;
        dialogs.ExpectDialog("Status", Inspect, &check);
        INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.tmpl), owner.Handle(),
                                    AbortDlgProc, c.param);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(check.endMultipageEnabled, c.endEnabled);
    }
}

TEST(StatusDialogs, OtherCommandsDoNotEndTheAbortDialog) {
    TestWindow owner("Owner");
    // The whole first parameter counts: 1034 with another notification code is no Retry.
    Check check{"Status", 189, 45, {}, 1037, MAKEWPARAM(1034, 1)};
    DialogAnswerer dialogs;
    dialogs.ExpectDialog("Status", Inspect, &check);
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(122), owner.Handle(), AbortDlgProc, 0);
    // 4 is the result of Stop Scan. Had the first command counted as Retry Scan, the dialog would
    // have ended with 1.
    EXPECT_EQ(r, 4);
}

TEST(StatusDialogs, ChangedSettingsWarning) {
    TestWindow owner("Owner");
    for (int press : {1048, 1049}) {
        SCOPED_TRACE(press);
        Check check{"Warning", 204, 59, k123, press};
        DialogAnswerer dialogs;
        dialogs.ExpectDialog("Warning", Inspect, &check);
        // Rescan gives 1 and Continue 0.
        EXPECT_EQ(ChangedSettingsDialog(owner.Handle()), press == 1048 ? 1 : 0);
        ASSERT_EQ(dialogs.Count(), 1u);
        EXPECT_EQ(dialogs.Record(0).owner, owner.Handle());
    }
}

// A dialog with one static of a given width, to measure against.
struct PathField {
    explicit PathField(int width) : owner("Fit") {
        field = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, width, 12, owner.Handle(),
                              reinterpret_cast<HMENU>(10007), nullptr, nullptr);
        // Extent measures with this same font, so its widths hold for the text in the field.
        SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    }
    int Extent(const char* text) {
        HDC dc = GetDC(owner.Handle());
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE s;
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &s);
        // The old font goes back into the context before the context is released.
        SelectObject(dc, old);
        ReleaseDC(owner.Handle(), dc);
        return s.cx;
    }
    TestWindow owner;
    HWND field;
};

TEST(FitPathText, ShortensFromTheLeftAtBackslashes) {
    const char* path = "c:\\scans\\batch\\day1\\";
    const char* forms[] = {"...\\batch\\day1\\", "...\\day1\\", "...\\"};
    for (const char* want : forms) {
        SCOPED_TRACE(want);
        PathField f(0);
        // The field is made exactly as wide as the wanted form. A text as wide as the field
        // therefore has to fit, and the next longer form must not.
        MoveWindow(f.field, 0, 0, f.Extent(want), 12, FALSE);
        char text[129];
        lstrcpyA(text, path);
        FitPathText(f.owner.Handle(), 10007, text, sizeof text);
        EXPECT_STREQ(text, want);
    }
    // With room for the whole path nothing is cut.
    PathField wide(2000);
    char text[129];
    lstrcpyA(text, path);
    FitPathText(wide.owner.Handle(), 10007, text, sizeof text);
    EXPECT_STREQ(text, path);
    // One pixel is too narrow for the text, but without a backslash there is no place to cut, so
    // it stays whole.
    PathField tiny(1);
    lstrcpyA(text, "nobackslash");
    FitPathText(tiny.owner.Handle(), 10007, text, sizeof text);
    EXPECT_STREQ(text, "nobackslash");
}

}  // namespace
