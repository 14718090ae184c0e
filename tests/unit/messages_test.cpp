#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "support/dialog_item.h"
#include "support/messages.h"
#include "support/string_ids.h"

using testsupport::TestWindow;

namespace {

// Texts whose escapes or spacing a resource compiler could get wrong.
TEST(StringTable, TextsLoadAsWritten) {
    struct Case { unsigned id; const char* text; } cases[] = {
        {1, "4.0"},
        {19, "Dialog resource %s could not be locked.  Resource may not exist in scan driver."},
        {59, "Could not load scan driver %s ."},
        {63, "Could not execute command:\n   %s."},
        {119, "An invalid raster file format has been selected for saving Grayscale information.\n"
              "Check File Options setting."},
        {135, "Mivora Scan"},
        {222, "\\"},
        {223, "\t, "},
        {225, "\r\n"},
        {228, "%02i-%02i-%02i %02i:%02i:%02i %c "},
        {232, "%04x%04x.%s"},
        {259, "Could not initalize the dialog template list for scanner %s in driver %s."},
        {268, "%s Exists\nOverwrite?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(LoadMessageString(c.id), c.text);
    }
    EXPECT_STREQ(LoadMessageString(11), "");  // no such string
}

// A text, once loaded, stays where it is for the process: a page loads none.
TEST(StringTable, LoadedTextsStayValid) {
    const char* first = LoadMessageString(251);
    ASSERT_STREQ(first, "MIL");
    for (int i = 0; i < 40; ++i) LoadMessageString(135 + i % 2 * 116);
    EXPECT_STREQ(first, "MIL");
    EXPECT_EQ(LoadMessageString(251), first);
    EXPECT_STREQ(LoadMessageString(135), "Mivora Scan");
}

// Every text of the table at once: each stays where it was first loaded, whatever
// is loaded after it.
TEST(StringTable, EveryTextStaysWhereItWasLoaded) {
    struct Loaded {
        unsigned id;
        const char* at;
        std::string text;
    };
    std::vector<Loaded> loaded;
    for (unsigned id = 1; id < 1000; ++id)
        if (const char* text = LoadMessageString(id); text[0]) loaded.push_back({id, text, text});
    ASSERT_GT(loaded.size(), 100u);
    for (unsigned id = 1; id < 1000; ++id) LoadMessageString(id);
    for (const Loaded& l : loaded) {
        EXPECT_EQ(std::string(l.at), l.text) << l.id;
        EXPECT_EQ(LoadMessageString(l.id), l.at) << l.id;
    }
}

TEST(WindowHelpers, CentreWindowKeepsSize) {
    TestWindow w{"Centre me"};
    // Starts off centre and with odd sizes, so both the move and the rounding are tested.
    MoveWindow(w.Handle(), 3, 5, 301, 201, FALSE);
    LONG pos = CentreWindow(w.Handle());
    RECT r;
    GetWindowRect(w.Handle(), &r);
    // Integer division drops the half pixel: a screen 1920 wide gives (1920 - 301) / 2 = 809.
    int x = (GetSystemMetrics(SM_CXSCREEN) - 301) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - 201) / 2;
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.right - r.left, 301);
    EXPECT_EQ(r.bottom - r.top, 201);
    // The result packs the new position, x in the low word and y in the high word.
    EXPECT_EQ(LOWORD(pos), x);
    EXPECT_EQ(HIWORD(pos), y);
}

// The result is the control's state before the call, and FALSE also stands for a missing control.
// So disabling the enabled button gives TRUE, and enabling it again gives FALSE.
TEST(WindowHelpers, EnableControl) {
    TestWindow w{"Controls"};
    HWND button = CreateWindowA("BUTTON", "b", WS_CHILD, 0, 0, 10, 10, w.Handle(),
                                reinterpret_cast<HMENU>(77), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(EnableControl(w.Handle(), 78, 1), FALSE);  // no such control
    EXPECT_EQ(EnableControl(w.Handle(), 77, 1), TRUE);   // already enabled: untouched
    EXPECT_EQ(EnableControl(w.Handle(), 77, 0x10000), TRUE);  // low 16 bits zero: disable
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_EQ(EnableControl(w.Handle(), 77 + 0x10000, 1), FALSE);  // identifier taken as 16 bits
    EXPECT_TRUE(IsWindowEnabled(button));
}

// A remembered control is what GetDlgItem would answer now: one that has gone, or
// whose number or dialog has changed, is looked up again, and one created later is found.
TEST(WindowHelpers, DialogItemFollowsTheDialogsControls) {
    TestWindow a{"First"}, b{"Second"};
    auto make = [](HWND parent, int id) {
        return CreateWindowA("EDIT", "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             nullptr, nullptr);
    };
    EXPECT_EQ(DialogItem(a.Handle(), 90), nullptr);
    HWND first = make(a.Handle(), 90), other = make(b.Handle(), 90);
    EXPECT_EQ(DialogItem(a.Handle(), 90), first);  // created after a miss
    EXPECT_EQ(DialogItem(b.Handle(), 90), other);  // each dialog its own
    DestroyWindow(first);
    EXPECT_EQ(DialogItem(a.Handle(), 90), nullptr);
    HWND again = make(a.Handle(), 90);
    EXPECT_EQ(DialogItem(a.Handle(), 90), again);
    SetWindowLongPtrA(again, GWLP_ID, 91);  // renumbered
    EXPECT_EQ(DialogItem(a.Handle(), 90), nullptr);
    EXPECT_EQ(DialogItem(a.Handle(), 91), again);
    SetParent(other, a.Handle());  // moved to another dialog
    EXPECT_EQ(DialogItem(b.Handle(), 90), nullptr);
    EXPECT_EQ(DialogItem(a.Handle(), 90), other);
    // More controls than are remembered: each is still its own.
    std::vector<HWND> many;
    for (int id = 100; id < 140; ++id) many.push_back(make(b.Handle(), id));
    for (int round = 0; round < 2; ++round)
        for (int id = 100; id < 140; ++id) EXPECT_EQ(DialogItem(b.Handle(), id), many[id - 100]) << id;
}

}  // namespace
