#include <gtest/gtest.h>

#include <string>

#include "dialog_answerer.h"
#include "dialogs/message_boxes.h"
#include "support/string_ids.h"

using testsupport::BoxIcon;
using testsupport::DialogAnswerer;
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

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { SetMessageContext(nullptr, owner_.Handle(), StringId(IDS_MESSAGE_CAPTION)); }
    void TearDown() override { SetMessageContext(nullptr, nullptr, StringId(IDS_MESSAGE_CAPTION)); }
    TestWindow owner_{"Host"};
};

TEST_F(MessageBoxes, ErrorByIdentifierWithArguments) {
    DialogAnswerer boxes;
    boxes.ExpectBox("Mivora Scan", "Could not load scan driver VSCAN.DLL .", IDOK);
    ShowError(StringId(IDS_NO_DRIVER), "VSCAN.DLL");
    ASSERT_EQ(boxes.Count(), 1u);
    const auto& box = boxes.Record(0);
    EXPECT_EQ(box.owner, owner_.Handle());
    EXPECT_EQ(box.icon, BoxIcon::Hand);
    ASSERT_TRUE(box.styleKnown);
    EXPECT_EQ(box.style, static_cast<UINT>(MB_TASKMODAL | MB_ICONHAND | MB_OK));
}

TEST_F(MessageBoxes, WarningByTextUsesGivenCaption) {
    SetMessageContext(nullptr, nullptr, "Host Caption");
    DialogAnswerer boxes;
    boxes.ExpectBox("Host Caption", "Unable to save C:\\SCAN.TMP", IDOK);
    ShowWarning(StringId(IDS_UNABLE_TO_SAVE), "C:\\SCAN.TMP");
    ASSERT_EQ(boxes.Count(), 1u);
    const auto& box = boxes.Record(0);
    EXPECT_EQ(box.owner, owner_.Handle());
    EXPECT_EQ(box.icon, BoxIcon::Exclamation);
    ASSERT_TRUE(box.styleKnown);
    EXPECT_EQ(box.style, static_cast<UINT>(MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK));
}

TEST_F(MessageBoxes, EmptyCaptionFallsBackByKind) {
    SetMessageContext(nullptr, nullptr, "");
    DialogAnswerer boxes;
    boxes.ExpectBox("Error", "plain text", IDOK);
    boxes.ExpectBox("Warning", "", IDOK);
    ShowError("plain text");
    ShowWarning("");
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(MessageBoxes, LongTextIsCutTo255Characters) {
    std::string arg(2000, 'x');
    DialogAnswerer boxes;
    boxes.ExpectBox("Mivora Scan", "", IDOK);
    ShowError(StringId(IDS_NO_DRIVER), arg.c_str());
    ASSERT_EQ(boxes.Count(), 1u);
    std::string want = ("Could not load scan driver " + arg).substr(0, 255);
    EXPECT_EQ(boxes.Record(0).text, want);
}

TEST_F(MessageBoxes, ScanDialogOwnsErrorsWhileItExists) {
    TestWindow dialog{"Scan dialog"};
    SetScanDialogWindow(dialog.Handle());
    DialogAnswerer boxes;
    boxes.ExpectBox("Mivora Scan", "one", IDOK);
    boxes.ExpectBox("Mivora Scan", "two", IDOK);
    ShowError("one");
    ShowWarning("two");  // warnings always go to the message owner
    SetScanDialogWindow(nullptr);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Record(0).owner, dialog.Handle());
    EXPECT_EQ(boxes.Record(1).owner, owner_.Handle());
}

TEST(WindowHelpers, CentreWindowKeepsSize) {
    TestWindow w{"Centre me"};
    MoveWindow(w.Handle(), 3, 5, 301, 201, FALSE);
    LONG pos = CentreWindow(w.Handle());
    RECT r;
    GetWindowRect(w.Handle(), &r);
    int x = (GetSystemMetrics(SM_CXSCREEN) - 301) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - 201) / 2;
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.right - r.left, 301);
    EXPECT_EQ(r.bottom - r.top, 201);
    EXPECT_EQ(LOWORD(pos), x);
    EXPECT_EQ(HIWORD(pos), y);
}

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

}  // namespace
