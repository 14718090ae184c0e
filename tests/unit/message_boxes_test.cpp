// The module's message boxes: their text, caption, icon, style and owner.
#include <gtest/gtest.h>

#include <string>

#include "dialog_answerer.h"
#include "dialogs/message_boxes.h"
#include "support/string_ids.h"

using testsupport::BoxIcon;
using testsupport::DialogAnswerer;
using testsupport::TestWindow;

namespace {

// The caption and owner are shared module state, so SetUp sets both before each test and TearDown
// puts the standard caption back.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { SetMessageContext(nullptr, owner_.Handle(), StringId(IDS_MESSAGE_CAPTION)); }
    void TearDown() override { SetMessageContext(nullptr, nullptr, StringId(IDS_MESSAGE_CAPTION)); }
    TestWindow owner_{"Host"};
};

TEST_F(MessageBoxes, ErrorByIdentifierWithArguments) {
    DialogAnswerer boxes;
    // The expected box and its answer are queued before the call that raises it. The space before
    // the full stop belongs to the stored text.
    boxes.ExpectBox("Mivora Scan", "Could not load scan driver VSCAN.DLL .", IDOK);
    ShowError(StringId(IDS_NO_DRIVER), "VSCAN.DLL");
    // Stops the test here if no box was recorded, as Record(0) would then have nothing to return.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Record(0).Shape(), BoxShape(owner_.Handle(), BoxIcon::Hand, MB_TASKMODAL | MB_ICONHAND | MB_OK));
}

TEST_F(MessageBoxes, WarningByTextUsesGivenCaption) {
    // Only the caption changes: a null owner leaves the one from SetUp in force, which the owner
    // in the shape below confirms.
    SetMessageContext(nullptr, nullptr, "Host Caption");
    DialogAnswerer boxes;
    boxes.ExpectBox("Host Caption", "Unable to save C:\\SCAN.TMP", IDOK);
    ShowWarning(StringId(IDS_UNABLE_TO_SAVE), "C:\\SCAN.TMP");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Record(0).Shape(), BoxShape(owner_.Handle(), BoxIcon::Exclamation, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK));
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
    // The fixed beginning takes 27 characters, so 228 of the 2000 x's fit and the end of the
    // message is lost.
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
    // Cleared before the ASSERT, which returns from the test when it fails and would otherwise
    // leave the module holding the handle of a window that is going away.
    SetScanDialogWindow(nullptr);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Record(0).owner, dialog.Handle());
    EXPECT_EQ(boxes.Record(1).owner, owner_.Handle());
}

}  // namespace
