// Proves the test support library and the test scan drivers under Wine.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/scan_settings.h"
#include "dialog_answerer.h"
#include "native_command.h"
#include "temp_files.h"
#include "test_driver.h"

using namespace testsupport;

namespace {

// An in-memory dialog template with push buttons.
class DialogTemplate {
public:
    // Lays out the DLGTEMPLATE header as 16-bit words: style and extended style take two words
    // each, so the item count lands at index 4. It starts at 0 and AddButton raises it. The zero
    // words after the rectangle mean no menu and the standard dialog class.
    explicit DialogTemplate(const char* caption) {
        Add32(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Add32(0);
        count_ = words_.size();
        words_.insert(words_.end(), {0, 0, 0, 160, 60, 0, 0});  // items, x, y, cx, cy, menu, class
        AddText(caption);
    }
    // Appends one item record after the header or the previous item. The id is stored in a single
    // word, so it must fit 16 bits. 0xFFFF followed by 0x0080 names the predefined button class by
    // number instead of by a string. Row and size are fixed, so x alone keeps two buttons apart.
    void AddButton(int id, const char* text, short x) {
        if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD boundary
        Add32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
        Add32(0);
        words_.insert(words_.end(), {static_cast<WORD>(x), 36, 50, 14, static_cast<WORD>(id), 0xFFFF, 0x0080});
        AddText(text);
        words_.push_back(0);  // no creation data
        // The dialog manager creates as many items as the header counts; a button appended without
        // this step would never appear.
        ++words_[count_];
    }
    // Points into the vector, which a later AddButton can reallocate, so it must be taken after
    // the last button and used while this object lives.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    // Low word first, as a DWORD lies in memory: 0x12345678 is stored as 0x5678, 0x1234.
    void Add32(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    // Widens each character to one UTF-16 unit, which suits ASCII text. The cast to unsigned char
    // keeps a byte above 0x7F from being sign-extended to 0xFFxx. Empty text becomes just the
    // terminator.
    void AddText(const char* text) {
        for (; *text; ++text) words_.push_back(static_cast<unsigned char>(*text));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
    // An index instead of a pointer, because words_ moves in memory as it grows.
    size_t count_ = 0;
};

// Ends on nothing: only the answerer's watchdog closes it.
INT_PTR CALLBACK StubbornDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Ends the dialog with the id of the pressed button, so a modal call returns that id. On a
// modeless dialog EndDialog hides the window, which is how the tests that check IsWindowVisible
// notice a press that should not have happened.
INT_PTR CALLBACK PlainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

// Returning 0 leaves each message to the common dialog's own handling.
UINT_PTR CALLBACK KeepDefaultsHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Asking gtest for a result beyond the end aborts the whole program, so a test that caught fewer
// failures than it wanted gets "(none)" here and fails in its own check instead.
std::string MessageOf(const ::testing::TestPartResultArray& failures, int index) {
    return index < failures.size() ? failures.GetTestPartResult(index).message() : std::string("(none)");
}

// Builds an expectation in one expression for the case table below. An empty text is shown as "*"
// in the failure message that quotes it.
DialogExpectation Expectation(DialogKind kind, const char* caption, const char* text, int button) {
    DialogExpectation e;
    e.kind = kind;
    e.caption = caption;
    e.text = text;
    e.button = button;
    return e;
}

// ---- Message boxes ----

struct BoxCase {
    const char* label;
    // Whether the box gets the test window as its owner, which the box then disables while it is
    // open.
    bool owned;
    UINT flags;
    int button;
    BoxIcon icon;
};

// MessageBoxA returns only when its own modal loop ends, so the answer has to be scripted before
// the call and given from inside that loop. The return value then tells which button was pressed,
// and the record tells what the box looked like. Each case has its own answerer, so its box is
// record 0.
TEST(DialogAnswererTest, AnswersMessageBoxesAndRecordsWhatTheyShow) {
    const BoxCase cases[] = {
        {"task-modal error", true, MB_TASKMODAL | MB_ICONHAND | MB_OK, IDOK, BoxIcon::Hand},
        {"task-modal warning", true, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK, IDOK, BoxIcon::Exclamation},
        {"question answered no", true, MB_ICONQUESTION | MB_YESNO, IDNO, BoxIcon::Question},
        {"unowned information cancelled", false, MB_ICONASTERISK | MB_OKCANCEL, IDCANCEL, BoxIcon::Asterisk},
        {"no icon, retry", true, MB_RETRYCANCEL, IDRETRY, BoxIcon::None},
    };
    TestWindow owner("Owner");
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The label is part of both strings, so a record left over from another case could not
        // match.
        std::string caption = std::string("Caption: ") + c.label, text = std::string("Text: ") + c.label;
        DialogAnswerer answerer;
        answerer.ExpectBox(caption, text, c.button);
        HWND boxOwner = c.owned ? owner.Handle() : nullptr;
        EXPECT_EQ(c.button, MessageBoxA(boxOwner, text.c_str(), caption.c_str(), c.flags));
        // Record 0 is read next, so a missing record has to stop the test here.
        ASSERT_EQ(1u, answerer.Count());
        const DialogRecord& r = answerer.Record(0);
        EXPECT_EQ(DialogKind::MessageBox, r.kind);
        EXPECT_EQ(caption, r.caption);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(boxOwner, r.owner);
        EXPECT_EQ(c.icon, r.icon) << BoxIconName(r.icon);
        EXPECT_TRUE(r.styleKnown);
        // The flags must come back whole. For the first case that is MB_TASKMODAL 0x2000 plus
        // MB_ICONHAND 0x10 plus MB_OK 0, so 0x2010.
        EXPECT_EQ(c.flags, r.style);
        EXPECT_EQ((c.flags & MB_TASKMODAL) != 0, r.taskModal);
        // An owned box disables its owner. In the unowned case the same window must stay enabled,
        // since that case does not ask for MB_TASKMODAL, which would disable it as well.
        EXPECT_EQ(c.owned, r.WasDisabled(owner.Handle()));
        EXPECT_TRUE(r.expected);
        EXPECT_EQ(c.button, r.pressed);
        // The box must have used up the one expectation; one left over would be reported as a box
        // that never appeared.
        EXPECT_EQ(0u, answerer.Pending());
    }
}

// What MB_TASKMODAL does to the thread's other windows, as the record shows
// it: only an unowned box disables them, so task-modality is read from the style.
TEST(DialogAnswererTest, RecordsWhichWindowsABoxDisables) {
    struct {
        const char* label;
        bool owned;
        UINT flags;
        // Expected state, while the box is up, of a second top-level window on this thread that is
        // not the owner.
        bool otherDisabled;
    } const cases[] = {
        {"task-modal without owner", false, MB_TASKMODAL, true},
        {"task-modal with owner", true, MB_TASKMODAL, false},
        {"application-modal with owner", true, MB_APPLMODAL, false},
    };
    TestWindow owner("Owner"), other("Other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DialogAnswerer answerer;
        answerer.ExpectBox("Modality", c.label, IDOK);
        MessageBoxA(c.owned ? owner.Handle() : nullptr, c.label, "Modality", c.flags | MB_OK);
        ASSERT_EQ(1u, answerer.Count());
        EXPECT_EQ(c.otherDisabled, answerer.Record(0).WasDisabled(other.Handle()));
        // Checked after the box has closed: a window disabled for it must be enabled again, or the
        // next case would begin with a window that is already disabled.
        EXPECT_TRUE(IsWindowEnabled(other.Handle()));
    }
}

// The answerer lives inside the macro's block, so a failure it raises up to its destruction is
// caught there, and the macro accepts exactly one. What the later checks need is copied into
// locals, because the record is gone by then.
TEST(DialogAnswererTest, FailsAndClosesABoxNobodyExpected) {
    int result = 0;
    size_t seen = 0;
    // Starts as true so that the last check also fails when no record was there to read.
    bool expected = true;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswerer answerer;
            result = MessageBoxA(nullptr, "Surprise", "Unasked", MB_OK | MB_ICONHAND);
            seen = answerer.Count();
            if (seen) expected = answerer.Record(0).expected;
        },
        "unexpected message box \"Unasked\" saying \"Surprise\"");
    // The box has only an OK button, so IDCANCEL shows that the answerer closed it and did not
    // press that button.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(1u, seen);
    EXPECT_FALSE(expected);
}

// Each case shows the same box, caption "Got", text "Shown" and one OK button, against a different
// expectation. In the first three the box does not match, so the expectation stays open and is
// reported a second time at the end. In the last one the box matches and uses up the expectation,
// but the wanted button IDYES, which is 6, is not on it.
TEST(DialogAnswererTest, ReportsABoxThatDoesNotFitTheScript) {
    struct {
        const char* label;
        DialogExpectation expectation;
        const char* failure;
        bool keptExpectation;  // also reported as never appeared
    } cases[] = {
        {"other caption", Expectation(DialogKind::MessageBox, "Wanted", "", IDOK),
         "expected message box \"Wanted\" saying \"*\", got message box \"Got\" saying \"Shown\"", true},
        {"other text", Expectation(DialogKind::MessageBox, "Got", "Other words", IDOK),
         "expected message box \"Got\" saying \"Other words\", got message box \"Got\"", true},
        {"file dialog expected", Expectation(DialogKind::FileDialog, "Got", "", IDOK),
         "expected file dialog \"Got\", got message box \"Got\"", true},
        {"button the box lacks", Expectation(DialogKind::MessageBox, "Got", "Shown", IDYES),
         "message box \"Got\" saying \"Shown\" has no button 6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ::testing::TestPartResultArray failures;
        int result = 0;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            // Declared after the reporter, so it is destroyed before it. The "never appeared"
            // failure raised at its end therefore still lands in the array; in the other order it
            // would fail this test itself.
            DialogAnswerer answerer;
            answerer.Expect(c.expectation);
            result = MessageBoxA(nullptr, "Shown", "Got", MB_OK);
        }
        EXPECT_EQ(IDCANCEL, result);
        // The exact count matters as much as the texts: the mismatch comes first, the unused
        // expectation second. One failure means that the expectation was consumed.
        ASSERT_EQ(c.keptExpectation ? 2 : 1, failures.size()) << MessageOf(failures, 0);
        EXPECT_NE(std::string::npos, MessageOf(failures, 0).find(c.failure)) << MessageOf(failures, 0);
        if (c.keptExpectation) {
            EXPECT_NE(std::string::npos, MessageOf(failures, 1).find("never appeared")) << MessageOf(failures, 1);
        }
    }
}

// ---- Other dialogs ----

TEST(DialogAnswererTest, WatchdogCancelsADialogThatStaysOpen) {
    // The button is there to be pressed without effect: StubbornDlgProc ignores WM_COMMAND, so the
    // answer leaves the dialog open and the modal call can return only through the watchdog, set
    // to 500 ms here.
    DialogTemplate stubborn("Stubborn");
    stubborn.AddButton(IDOK, "OK", 8);
    TestWindow owner("Owner");
    ::testing::TestPartResultArray failures;
    INT_PTR result = 0;
    DWORD start = GetTickCount();
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        DialogAnswerer answerer(500);
        DialogExpectation e;
        e.kind = DialogKind::Other;
        e.caption = "Stubborn";
        answerer.Expect(e);
        result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), stubborn.Get(), owner.Handle(), StubbornDlgProc, 0);
    }
    EXPECT_EQ(IDCANCEL, result);
    // Unsigned subtraction gives the elapsed time even if the tick count wraps between the two
    // readings. There is no upper bound, so a slow machine does not fail the test.
    EXPECT_GE(GetTickCount() - start, 500u);
    // The dialog did appear and was matched, so the watchdog's report is the only failure and no
    // unused expectation joins it.
    ASSERT_EQ(1, failures.size());
    EXPECT_NE(std::string::npos, MessageOf(failures, 0).find("dialog \"Stubborn\" still open 500 ms after its answer"))
        << MessageOf(failures, 0);
}

// Reaches the callback through the answerer's void pointer. It lives on the test's stack, so it
// must outlast the modal call.
struct DriveContext {
    int calls;
    bool ownerDisabled;
};

// Reads the owner's state before EndDialog, which enables the owner again. The result 42 is
// neither IDOK (1) nor IDCANCEL (2), so a modal call that returns 42 was ended here and not by a
// button.
void TypeAndClose(HWND dialog, void* context) {
    auto* c = static_cast<DriveContext*>(context);
    ++c->calls;
    c->ownerDisabled = !IsWindowEnabled(GetWindow(dialog, GW_OWNER));
    EndDialog(dialog, 42);
}

// PlainDlgProc would also end on a button press, so the returned 42 together with a single call
// shows that the callback replaces the button answer. The disabled owner shows that it ran while
// the dialog was still modal.
TEST(DialogAnswererTest, DrivesAModalDialogFromItsOwnLoop) {
    DialogTemplate plain("Driven");
    plain.AddButton(IDOK, "OK", 8);
    TestWindow owner("Owner");
    DriveContext context{0, false};
    DialogAnswerer answerer;
    answerer.ExpectDialog("Driven", TypeAndClose, &context);
    EXPECT_EQ(42, DialogBoxIndirectParamA(GetModuleHandleA(nullptr), plain.Get(), owner.Handle(), PlainDlgProc, 0));
    EXPECT_EQ(1, context.calls);
    EXPECT_TRUE(context.ownerDisabled);
    ASSERT_EQ(1u, answerer.Count());
    EXPECT_EQ(DialogKind::Other, answerer.Record(0).kind);
    EXPECT_EQ(owner.Handle(), answerer.Record(0).owner);
}

// A modeless dialog that becomes active under a watching answerer must be neither recorded nor
// closed. A message box owned by that dialog must still be answered, which shows that the answerer
// was at work all along and did not just miss the dialog.
TEST(DialogAnswererTest, LeavesModelessDialogsToTheTest) {
    DialogTemplate plain("Modeless");
    plain.AddButton(IDOK, "OK", 8);
    TestWindow owner("Owner");
    DialogAnswerer answerer;
    HWND modeless = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), plain.Get(), owner.Handle(), PlainDlgProc, 0);
    ASSERT_TRUE(modeless);
    ShowWindow(modeless, SW_SHOW);
    SetActiveWindow(modeless);
    // Lets pending window messages run, so that an answerer which wrongly took the dialog for a
    // modal one would act before the checks.
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(modeless));
    EXPECT_EQ(0u, answerer.Count());

    answerer.ExpectBox("Over", "the modeless dialog", IDOK);
    EXPECT_EQ(IDOK, MessageBoxA(modeless, "the modeless dialog", "Over", MB_OK | MB_ICONEXCLAMATION));
    ASSERT_EQ(1u, answerer.Count());
    EXPECT_EQ(modeless, answerer.Record(0).owner);
    // An answer wrongly posted to the modeless dialog would arrive here, before its visibility is
    // checked again.
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(modeless));
    DestroyWindow(modeless);
}

// The owner a modal dialog disables may own a modeless one too, and that one can
// be activated while the modal one is up (focus coming back from the display).
void ActivateModelessAndClose(HWND dialog, void* context) {
    // The context is the address of the test's handle variable, not the handle itself, so that
    // variable must stay alive during the modal call.
    HWND modeless = *static_cast<HWND*>(context);
    SetActiveWindow(modeless);
    // Runs before EndDialog on purpose: the shared owner is still disabled now, so the modeless
    // dialog is active over a disabled owner, just as a modal one would be.
    PumpMessages();
    EndDialog(dialog, 42);
}

// Runs both orders, because the answerer meets the modeless dialog in different ways: either it
// existed before the answerer did, or it was opened while the answerer watched. In both, the
// callback activates it again while the modal dialog is up.
TEST(DialogAnswererTest, LeavesAModelessDialogAloneWhileAModalOneDisablesItsOwner) {
    DialogTemplate plain("Modeless"), driven("Driven");
    plain.AddButton(IDOK, "OK", 8);
    driven.AddButton(IDOK, "OK", 8);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (bool openedFirst : {true, false}) {
        SCOPED_TRACE(openedFirst ? "modeless dialog open before the answerer" : "modeless dialog opened after it");
        TestWindow owner("Owner");
        HWND modeless = nullptr;
        // Captures by reference, so it stores the new window in this round's handle, the one later
        // handed to the callback and destroyed at the end.
        auto openModeless = [&] {
            modeless = CreateDialogIndirectParamA(instance, plain.Get(), owner.Handle(), PlainDlgProc, 0);
            ShowWindow(modeless, SW_SHOW);
            SetActiveWindow(modeless);
        };
        if (openedFirst) {
            openModeless();
            PumpMessages();
        }
        {
            // Has a scope of its own, so that the visibility check after it also covers what the
            // answerer does when it is destroyed.
            DialogAnswerer answerer;
            // Opened under the answerer: found modeless first, then activated again inside the modal loop.
            if (!openedFirst) openModeless();
            ASSERT_TRUE(modeless);
            answerer.ExpectDialog("Driven", ActivateModelessAndClose, &modeless);
            EXPECT_EQ(42, DialogBoxIndirectParamA(instance, driven.Get(), owner.Handle(), PlainDlgProc, 0));
            PumpMessages();
            // Only the modal dialog may have a record, although the modeless one was active during
            // its loop.
            ASSERT_EQ(1u, answerer.Count());
            EXPECT_EQ("Driven", answerer.Record(0).caption);
        }
        EXPECT_TRUE(IsWindowVisible(modeless)) << "the modeless dialog was closed";
        DestroyWindow(modeless);
    }
}

// The counterpart of the test above: leaving modeless dialogs alone must not hide an unexpected
// modal one with the same owner. The surprise dialog uses StubbornDlgProc, so pressing its button
// would not end it; the call returns because the answerer closes it.
TEST(DialogAnswererTest, FailsAndClosesAModalDialogNobodyExpectedBesideAModelessOne) {
    DialogTemplate plain("Modeless"), surprise("Surprise");
    plain.AddButton(IDOK, "OK", 8);
    surprise.AddButton(IDOK, "OK", 8);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    TestWindow owner("Owner");
    HWND modeless = CreateDialogIndirectParamA(instance, plain.Get(), owner.Handle(), PlainDlgProc, 0);
    ASSERT_TRUE(modeless);
    ShowWindow(modeless, SW_SHOW);
    INT_PTR result = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswerer answerer;
            result = DialogBoxIndirectParamA(instance, surprise.Get(), owner.Handle(), StubbornDlgProc, 0);
        },
        "unexpected dialog \"Surprise\"");
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(IsWindowVisible(modeless));
    DestroyWindow(modeless);
}

TEST(DialogAnswererTest, FillsAndAcceptsAnOldStyleSaveDialog) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    TestWindow owner("Owner");
    // Used both ways: it proposes the first name to the dialog and receives the full chosen path.
    char file[MAX_PATH] = "start.mil";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner.Handle();
    // Pairs of label and pattern, each ended by a null. The literal's own terminator supplies the
    // second null that ends the list.
    ofn.lpstrFilter = "CALS Type I (*.MIL)\0*.MIL\0TIFF (*.TIF)\0*.TIF\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir.Path().c_str();
    ofn.lpstrTitle = "Save Page As";
    // A hook without OFN_EXPLORER gives the old-style dialog.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
    ofn.lpfnHook = KeepDefaultsHook;
    std::string chosen = dir.File("page7.tif");

    DialogAnswerer answerer;
    // The answerer counts file types from 0, while OPENFILENAME counts filters from 1. Type 1 is
    // therefore the TIFF entry and comes back as nFilterIndex 2; in the same way the starting
    // nFilterIndex 1 is recorded as initialFileType 0.
    answerer.ExpectFileDialog("Save Page As", chosen, 1);
    ASSERT_TRUE(GetSaveFileNameA(&ofn)) << "common dialog error " << CommDlgExtendedError();
    // Compared without regard to case, since two Windows paths that differ only in case name the
    // same file.
    EXPECT_EQ(0, lstrcmpiA(chosen.c_str(), file)) << file;
    EXPECT_EQ(2u, ofn.nFilterIndex);
    ASSERT_EQ(1u, answerer.Count());
    const DialogRecord& r = answerer.Record(0);
    EXPECT_EQ(DialogKind::FileDialog, r.kind);
    EXPECT_EQ(owner.Handle(), r.owner);
    // The name and type as the dialog first showed them, so they must be recorded before the
    // answer overwrites them.
    EXPECT_EQ("start.mil", r.initialFileName);
    EXPECT_EQ(0, r.initialFileType);
    EXPECT_EQ((std::vector<std::string>{"CALS Type I (*.MIL)", "TIFF (*.TIF)"}), r.fileTypes);
}

// ---- Files and paths ----

TEST(TempDirTest, GivesFreshDirectoriesAndRemovesThemWithTheirContents) {
    char base[MAX_PATH + 1];
    ASSERT_GT(GetTempPathA(sizeof base, base), 0u);
    std::string kept;
    {
        TempDir a, b;
        ASSERT_TRUE(a.Ok());
        ASSERT_TRUE(b.Ok());
        EXPECT_NE(a.Path(), b.Path());
        // Position 0 means that the path begins with the system's temporary folder.
        EXPECT_EQ(0u, a.Path().find(base));
        // The contents are chosen to be awkward to remove: a folder must be empty before it can
        // go, and DeleteFile refuses a read-only file. The destructor must therefore go down into
        // subfolders and clear the attribute.
        ASSERT_TRUE(CreateDirectoryA(a.File("sub").c_str(), nullptr));
        ASSERT_TRUE(WriteTextFile(a.File("sub\\deep.txt"), "deep"));
        ASSERT_TRUE(WriteTextFile(a.File("locked.txt"), "locked"));
        ASSERT_TRUE(SetFileAttributesA(a.File("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        // Copied out, because the object that owns the path is gone when the check runs.
        kept = a.Path();
    }
    EXPECT_FALSE(FileExists(kept));
}

TEST(TempFilesTest, WritesAndReadsBytesAsTheyStand) {
    TempDir dir;
    // Mixes CR LF, a bare LF and a null byte, so line end translation or C string handling on
    // either side would change the content. The null is added as a character, since a literal
    // passed as a C string would stop there.
    std::string bytes = std::string("line\r\nbare\nnul:") + '\0' + "end";
    bytes += std::string(200000, 'x');  // more than one read chunk
    ASSERT_TRUE(WriteTextFile(dir.File("data.bin"), bytes));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(dir.File("data.bin"), &back));
    EXPECT_EQ(bytes, back);
    // At this point back still holds the earlier content; a failed read must empty it, so a caller
    // cannot mistake old text for new.
    EXPECT_FALSE(ReadWholeFile(dir.File("missing.bin"), &back));
    EXPECT_TRUE(back.empty());
}

TEST(TempFilesTest, ProfileFunctionsReadAnEditBehindTheirBackAfterAFlush) {
    TempDir dir;
    std::string ini = dir.File("scan.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("Scan", "Key", "old", ini.c_str()));
    char value[32];
    // This read puts the file into the profile functions' cache. Without it the later read might
    // find the new value even if the flush did nothing.
    GetPrivateProfileStringA("Scan", "Key", "", value, sizeof value, ini.c_str());
    ASSERT_STREQ("old", value);
    // Writes the file directly, past the profile functions, so their cached copy does not learn of
    // the change.
    ASSERT_TRUE(WriteTextFile(ini, "[Scan]\r\nKey=new\r\n"));
    FlushProfileCache(ini);
    GetPrivateProfileStringA("Scan", "Key", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ("new", value);
    // A flush writes no key, so it makes no file either.
    FlushProfileCache(dir.File("absent.ini"));
    EXPECT_FALSE(FileExists(dir.File("absent.ini")));
}

// Proves the mapping by use and not just by its text: a native cat must print what Windows wrote.
// The way back is then compared, and a fixed pair checks both directions through Z:, the drive
// Wine maps to the Unix root.
TEST(PathsTest, UnixPathReachesTheSameFileFromTheNativeSide) {
    TempDir dir;
    ASSERT_TRUE(WriteTextFile(dir.File("hello.txt"), "from windows\n"));
    std::string unixPath = UnixPathOf(dir.File("hello.txt"));
    // The first character is read next, so an empty path has to stop the test here.
    ASSERT_FALSE(unixPath.empty());
    EXPECT_EQ('/', unixPath[0]);
    // Quoted, because a space or a shell character in the temporary path would otherwise change
    // the command.
    NativeResult cat = RunNative("cat " + ShellQuote(unixPath));
    ASSERT_TRUE(cat.ran) << cat.why;
    EXPECT_EQ(0, cat.exitCode) << cat.err;
    EXPECT_EQ("from windows\n", cat.out);
    EXPECT_EQ(0, lstrcmpiA(dir.File("hello.txt").c_str(), WindowsPathOf(unixPath).c_str())) << WindowsPathOf(unixPath);
    EXPECT_EQ("Z:\\bin\\sh", WindowsPathOf("/bin/sh"));
    EXPECT_EQ("/bin/sh", UnixPathOf("Z:\\bin\\sh"));
}

// ---- Native commands and real faults ----

TEST(RunNativeTest, ReportsExitCodeAndBothOutputs) {
    struct {
        std::string command;
        int exitCode;
        const char* out;
        const char* err;
    } const cases[] = {
        {"echo hi", 0, "hi\n", ""},
        {"echo oops >&2; exit 3", 3, "", "oops\n"},
        {"printf %s " + ShellQuote("it's \"quoted\" $HOME"), 0, "it's \"quoted\" $HOME", ""},
        {"test -x /bin/sh && printf native", 0, "native", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        NativeResult r = RunNative(c.command);
        ASSERT_TRUE(r.ran) << r.why;
        EXPECT_EQ(c.exitCode, r.exitCode);
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(c.err, r.err);
    }
}

// A timeout still counts as a completed run: ran stays true and the exit code 124 carries the
// news. A limit of 1 second against a sleep of 60 leaves no doubt about which one ended it.
TEST(RunNativeTest, StopsACommandThatOutlivesItsTimeout) {
    NativeResult r = RunNative("sleep 60", 1000);
    ASSERT_TRUE(r.ran) << r.why;
    EXPECT_EQ(124, r.exitCode);
}

TEST(TmpfsMountTest, FullDiskAndReadOnlyDirectoryAreRealFaults) {
    TmpfsMount mount(256);
    if (!mount.Ok()) GTEST_SKIP() << mount.Why();
    EXPECT_EQ(0u, mount.WindowsPath().find("Z:\\")) << mount.WindowsPath();

    std::string big = mount.File("big.bin");
    HANDLE file = CreateFileA(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << GetLastError();
    // Sixteen blocks of 64 KB make 1 MB against a mount of 256 KB. Four blocks would fill it, so
    // an error is due by the fifth, and the bound on the loop ends the test even if no error ever
    // comes.
    std::vector<char> block(64 * 1024, 'x');
    DWORD error = 0;
    for (int i = 0; i < 16 && !error; ++i) {
        DWORD written = 0;
        // Overwrites the previous error code, so a failing call that sets none cannot pass with a
        // leftover one.
        SetLastError(0xdeadbeef);
        if (!WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) error = GetLastError();
    }
    CloseHandle(file);
    EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), error);
    // Gives the space back, because the small file written next has to fit on the same mount.
    ASSERT_TRUE(DeleteFileA(big.c_str()));

    // Has to exist before the remount, since nothing can be created there afterwards and the
    // rename needs a source.
    ASSERT_TRUE(WriteTextFile(mount.File("kept.txt"), "kept"));
    // Linux refuses to make a mount read-only while a file on it is open for writing, so the
    // handle of the big file must be closed by now.
    ASSERT_TRUE(mount.RemountReadOnly());
    SetLastError(0xdeadbeef);
    HANDLE created = CreateFileA(mount.File("new.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, created);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // Comes after the GetLastError check, because closing a handle could change the error code.
    if (created != INVALID_HANDLE_VALUE) CloseHandle(created);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(MoveFileA(mount.File("kept.txt").c_str(), mount.File("moved.txt").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    std::string text;
    // Reading must still work, which tells a read-only mount from one that has vanished.
    EXPECT_TRUE(ReadWholeFile(mount.File("kept.txt"), &text));
    EXPECT_EQ("kept", text);
}

TEST(TmpfsMountTest, UnmountsAndRemovesItsDirectoryAtTheEnd) {
    std::string unixPath;
    {
        TmpfsMount mount(64);
        // GTEST_SKIP returns from the whole test, so the checks below never run with an empty
        // path.
        if (!mount.Ok()) GTEST_SKIP() << mount.Why();
        unixPath = mount.UnixPath();
        // Leaves a file behind, so the guard has to cope with a mount that is not empty.
        ASSERT_TRUE(WriteTextFile(mount.File("open.txt"), "x"));
    }
    // The spaces around the path match it as a whole field of /proc/mounts, so a path ending in _1
    // is not found in one ending in _12. Both grep -q and test -e answer 1 for "no", hence the two
    // lines with 1.
    NativeResult r = RunNative("grep -q " + ShellQuote(" " + unixPath + " ") + " /proc/mounts; echo $?; test -e " +
                               ShellQuote(unixPath) + "; echo $?");
    ASSERT_TRUE(r.ran) << r.why;
    EXPECT_EQ("1\n1\n", r.out);  // not mounted, not there
}

// What became of a mount folder: "mounted", "there" (a folder only) or "gone".
std::string MountState(const std::string& unixPath) {
    // Asks for the mount first, because a mounted folder also exists as a folder. For a link the
    // answer is "there" while its target exists: /proc/mounts lists the target's path and not the
    // link's, and test -e follows the link.
    std::string q = ShellQuote(unixPath);
    NativeResult r = RunNative("if grep -q " + ShellQuote(" " + unixPath + " ") + " /proc/mounts; then echo mounted; "
                               "elif test -e " + q + "; then echo there; else echo gone; fi");
    // A failed command gives a text that equals none of the three states, so the comparison fails
    // and shows the reason.
    return r.ran ? r.out.substr(0, r.out.find('\n')) : "unknown: " + r.why;
}

// Folders a test mounted by hand, unmounted and removed on every return.
class HandMounts {
public:
    HandMounts() = default;
    // Cleans up all paths in one shell run. A link is only deleted, because umount would follow it
    // and unmount its target, which in the test below is a mount still in use. rmdir removes empty
    // folders only. Complaints are dropped, since the guard being tested may have removed a path
    // already.
    ~HandMounts() {
        std::string script;
        for (const std::string& p : paths_) {
            std::string q = ShellQuote(p);
            script += "if [ -L " + q + " ]; then rm -f " + q + "; else umount " + q + " 2>/dev/null; rmdir " + q +
                      " 2>/dev/null; fi\n";
        }
        if (!script.empty()) RunNative(script + "exit 0");
    }
    HandMounts(const HandMounts&) = delete;
    HandMounts& operator=(const HandMounts&) = delete;
    // Also takes over a path that was made elsewhere, such as the mount left by the killed child.
    void Keep(const std::string& path) { paths_.push_back(path); }
    // A small tmpfs on a fresh folder named stem + 8 characters; empty on failure.
    std::string Mount(const std::string& stem) {
        // mktemp creates the folder and replaces the X characters. If mounting fails, the script
        // removes the folder itself, because Keep is called only after success and would not know
        // of it.
        NativeResult r = RunNative("d=$(mktemp -d " + ShellQuote(stem) + "XXXXXXXX) || exit 1\n"
                                   "mount -t tmpfs -o size=16k tmpfs \"$d\" || { rmdir \"$d\"; exit 1; }\necho \"$d\"");
        if (!r.ran || r.exitCode != 0) return std::string();
        std::string path = r.out.substr(0, r.out.find('\n'));
        Keep(path);
        return path;
    }
    // A plain folder named stem + 8 characters; empty on failure.
    std::string Folder(const std::string& stem) { return Made("d=$(mktemp -d " + ShellQuote(stem) + "XXXXXXXX)"); }
    // A link to target named stem + 8 characters; empty on failure.
    std::string Link(const std::string& stem, const std::string& target) {
        // With -u mktemp only makes up a name, because ln needs a path that does not exist yet.
        return Made("d=$(mktemp -u " + ShellQuote(stem) + "XXXXXXXX) && ln -s " + ShellQuote(target) + " \"$d\"");
    }

private:
    // The given script must leave its path in the shell variable d, which the added echo prints.
    // The exit applies to a chain joined with && as well, so a failure in either half gives an
    // empty result and nothing to clean up.
    std::string Made(const std::string& make) {
        NativeResult r = RunNative(make + " || exit 1\necho \"$d\"");
        if (!r.ran || r.exitCode != 0) return std::string();
        std::string path = r.out.substr(0, r.out.find('\n'));
        Keep(path);
        return path;
    }
    std::vector<std::string> paths_;
};

// Names the environment variable through which the parent tells the child where to write its
// mount's path.
const char kMountReport[] = "MVT_MOUNT_REPORT";

// Run only as the child of the test below, which kills it while it holds its mount.
TEST(TmpfsMountTest, DISABLED_HoldsAMountUntilKilled) {
    char report[MAX_PATH + 1] = "";
    DWORD n = GetEnvironmentVariableA(kMountReport, report, sizeof report);
    // The call returns 0 when the variable is not set and the needed size when the buffer is too
    // short, so both bounds are checked.
    ASSERT_TRUE(n > 0 && n < sizeof report);
    TmpfsMount mount(16);
    ASSERT_TRUE(mount.Ok()) << mount.Why();
    // Written under another name and then renamed, because the parent waits for the report to
    // exist and could otherwise read a path that is only half written.
    std::string part = std::string(report) + ".part";
    ASSERT_TRUE(WriteTextFile(part, mount.UnixPath()));
    ASSERT_TRUE(MoveFileA(part.c_str(), report));
    // Outlasts the parent's wait of at most 30 seconds. If nobody kills the child, it ends after a
    // minute and the guard unmounts as usual.
    Sleep(60000);
}

// A suite that is killed cannot unmount: the next guard removes the mounts
// whose owning process is gone, and only those (suites run side by side).
TEST(TmpfsMountTest, RemovesTheMountsOfProcessesThatAreGone) {
    // Stays mounted through the whole test. The guards made later, in the child and below, must
    // leave it alone because this process is alive. It also shows early whether mounting is
    // permitted at all.
    TmpfsMount own(16);
    if (!own.Ok()) GTEST_SKIP() << own.Why();
    // Named after this process and its Wine server.
    unsigned long server = 0, process = 0;
    // The result 2 means that both numbers were read. The first is a Unix process id, looked up in
    // /proc below; the second is the Windows id of this process.
    EXPECT_EQ(2, sscanf(own.UnixPath().c_str(), "/tmp/mvt_mount_%lu_%lu_", &server, &process)) << own.UnixPath();
    EXPECT_EQ(GetCurrentProcessId(), process);
    NativeResult comm = RunNative("cat /proc/" + std::to_string(server) + "/comm");
    // Only the start of the name is compared, so a longer name with this beginning passes too.
    EXPECT_EQ(0u, comm.out.find("wineserver")) << server << ": " << comm.out << comm.why;

    // A suite of this Wine server, killed while it holds a mount.
    TempDir dir;
    std::string report = dir.File("mount.txt");
    char exe[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    ASSERT_TRUE(n > 0 && n < sizeof exe);
    exe[n] = '\0';
    // The path is quoted because it may hold spaces. The filter selects the single disabled test,
    // and the second switch lets it run despite its prefix.
    std::string line = std::string("\"") + exe +
                       "\" --gtest_filter=TmpfsMountTest.DISABLED_HoldsAMountUntilKilled --gtest_also_run_disabled_tests";
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // An inheritable handle for all three standard streams, which keeps the child's gtest output
    // from mixing with this suite's.
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION child{};
    // The child gets a copy of the environment when it starts, so the variable is needed only
    // around CreateProcess and is removed right after it.
    SetEnvironmentVariableA(kMountReport, report.c_str());
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &child);
    SetEnvironmentVariableA(kMountReport, nullptr);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    ASSERT_TRUE(started) << GetLastError();
    // The 50 ms wait on the process also paces the polling. The loop ends when the report appears,
    // when the child exits, or after 30 seconds.
    for (DWORD waited = 0; waited < 30000 && !FileExists(report); waited += 50)
        if (WaitForSingleObject(child.hProcess, 50) != WAIT_TIMEOUT) break;  // it ended by itself
    std::string killed;
    ReadWholeFile(report, &killed);
    // Termination runs no destructors, so the child's mount stays behind, which is the state this
    // test needs.
    TerminateProcess(child.hProcess, 1);
    // The next guard judges by whether the owner is still running, so the child has to be really
    // gone first.
    WaitForSingleObject(child.hProcess, 10000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    // Declared after own, so it is destroyed earlier and its link is deleted while the link's
    // target is still mounted.
    HandMounts hand;
    // The child has already been ended and its handles closed, so failing here leaves no process
    // behind. Without a report killed is empty and the search does not return 0.
    ASSERT_EQ(0u, killed.find("/tmp/mvt_mount_")) << "the child reported no mount: " << killed;
    hand.Keep(killed);

    // Made by hand: owners this guard cannot know to be gone, and ones it can. Only
    // the folder of the ended owner is a mount, so that a killed run of this test
    // leaves no mount that no guard would remove.
    NativeResult pidMax = RunNative("cat /proc/sys/kernel/pid_max");
    ASSERT_TRUE(pidMax.ran && pidMax.exitCode == 0) << pidMax.why << pidMax.err;
    // Linux hands out process ids below pid_max, so one more than it belongs to nobody: a limit of
    // 32768 gives 32769.
    std::string ended = std::to_string(atol(pidMax.out.c_str()) + 1);  // no process has it
    // In these names the first number after the stem is the Wine server's process id and the
    // second the owner's. Process 1 is running on any Linux system, so a folder named for it must
    // not be judged abandoned.
    struct Case {
        const char* label;
        std::string path;
        // What MountState must answer once the next guard has been made.
        const char* after;
    } const cases[] = {
        {"a Wine server that has ended", hand.Mount("/tmp/mvt_mount_" + ended + "_8_"), "gone"},
        {"a process of another Wine server, still running", hand.Folder("/tmp/mvt_mount_1_8_"), "there"},
        {"a name that names no owner", hand.Folder("/tmp/mvt_mount_"), "there"},
        // Its target, this process's own mount, must stay mounted (checked below).
        {"a link named for an owner that has ended", hand.Link("/tmp/mvt_mount_" + ended + "_9_", own.UnixPath()),
         "there"},
    };
    // An empty path means that the shell step failed, and its state would then say nothing about
    // the guard.
    for (const Case& c : cases) ASSERT_FALSE(c.path.empty()) << c.label;

    { TmpfsMount next(16); ASSERT_TRUE(next.Ok()) << next.Why(); }
    EXPECT_EQ("gone", MountState(killed)) << "the killed suite's " << killed;
    // Also settles the link case: a guard that followed the link would have unmounted this one.
    EXPECT_EQ("mounted", MountState(own.UnixPath())) << "this process's own";
    for (const Case& c : cases) EXPECT_EQ(c.after, MountState(c.path)) << c.label << ": " << c.path;
}

// ---- Test scan drivers ----

TEST(TestDriverTest, EachBuildExportsOrdinals9To26ExceptTheOneItLacks) {
    struct {
        const char* dll;
        // The ordinal this build leaves out. 0 stands for none, as it lies outside the range
        // tested below.
        int missing;
    } const builds[] = {{"testdrv.dll", 0}, {"testdrv_no15.dll", 15}, {"testdrv_no20.dll", 20}, {"testdrv_no26.dll", 26}};
    for (const auto& b : builds) {
        SCOPED_TRACE(b.dll);
        TestDriver driver(b.dll);
        ASSERT_TRUE(driver.Ok());
        for (int ordinal = kFirstDriverOrdinal; ordinal < kFirstDriverOrdinal + kDriverSlots; ++ordinal)
            EXPECT_EQ(ordinal != b.missing, driver.Ordinal(ordinal) != nullptr) << "ordinal " << ordinal;
        // The neighbours just below and just above the range must be missing, so the exports end
        // exactly where the constants say.
        EXPECT_EQ(nullptr, driver.Ordinal(kFirstDriverOrdinal - 1));
        EXPECT_EQ(nullptr, driver.Ordinal(kFirstDriverOrdinal + kDriverSlots));
    }
}

TEST(TestDriverTest, CarriesItsDialogTemplatesByName) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    struct {
        const char* name;
        const char* caption;  // null: must not exist
        std::vector<int> controls;
        // Ids that another template in this table has but this one must lack.
        std::vector<int> absent;
    } const templates[] = {
        {"SCANDLG1", "Test Scan 1", {IDOK, IDCANCEL, 10000, 10002, 10006, 10008, 10019, 1061}, {}},
        {"SCANDLG2", "Test Scan 2", {IDOK, IDCANCEL, 10000, 10002, 10006}, {10019, 1061}},
        {"TYPED_3", "Typed Scan 3", {IDOK, IDCANCEL, 10006}, {10002}},
        {"SCANOPTIONS", "Scan Options", {IDOK, IDCANCEL, 10003, 10009, 10011, 10012, 10013, 10016, 10017, 10018}, {}},
        {"SETUPOPTIONS", "Setup", {IDOK, IDCANCEL}, {}},
        {"SCANDLG3", nullptr, {}, {}},
        {"TYPED_1", nullptr, {}, {}},
    };
    TestWindow owner("Owner");
    for (const auto& t : templates) {
        SCOPED_TRACE(t.name);
        // 5 is the number behind RT_DIALOG. Searching with either spelling must find the same
        // resource, as the comparison below checks.
        HRSRC found = FindResourceA(driver.Module(), t.name, MAKEINTRESOURCEA(5));
        ASSERT_EQ(t.caption != nullptr, found != nullptr);
        // The check above has already confirmed that this template should be missing, so there is
        // nothing to open.
        if (!found) continue;
        EXPECT_EQ(found, FindResourceA(driver.Module(), t.name, RT_DIALOG));
        HWND dialog = CreateDialogParamA(driver.Module(), t.name, owner.Handle(), PlainDlgProc, 0);
        ASSERT_TRUE(dialog) << GetLastError();
        char caption[64];
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(t.caption, caption);
        // A template with WS_CHILD would open inside the owner and not as a window of its own.
        EXPECT_FALSE(GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD);
        for (int id : t.controls) EXPECT_TRUE(GetDlgItem(dialog, id)) << "control " << id;
        for (int id : t.absent) EXPECT_FALSE(GetDlgItem(dialog, id)) << "control " << id;
        DestroyWindow(dialog);
    }
}

// Turns an export into a typed function pointer. Nothing checks that Fn has the export's real
// signature and calling convention, so the caller must pair them correctly. An ordinal the driver
// lacks gives null, which must not be called.
template <typename Fn>
Fn Entry(const TestDriver& driver, int ordinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(driver.Ordinal(ordinal)));
}

TEST(TestDriverTest, Ordinal9ReportsItsModuleAndScanners) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    auto getInfo = Entry<DrvGetInfo>(driver, 9);
    DriverInfo info;
    // Fills the structure with a nonzero pattern, so a field the driver forgets cannot pass as
    // scanner 0 or as a valid pointer.
    memset(&info, 0xCC, sizeof info);
    getInfo(&info);
    EXPECT_EQ(driver.Module(), info.ResourceModule);
    EXPECT_EQ(0, info.CurrentScanner);
    const char* list = static_cast<const char*>(info.ScannerList);
    ASSERT_TRUE(list);
    // The list is a run of records of fixed size with the text at a fixed offset inside each, so
    // the second name lies exactly one record further on.
    EXPECT_STREQ("Test Scanner A", list + kScannerEntryText);
    EXPECT_STREQ("Test Scanner B", list + kScannerEntryBytes + kScannerEntryText);

    driver.SetCurrentScanner(1);
    ASSERT_TRUE(driver.SetScannerName(1, "Renamed"));
    // Serves merely as a module handle that differs from the driver's own.
    HMODULE other = GetModuleHandleA(nullptr);
    driver.SetResourceModule(other);
    getInfo(&info);
    EXPECT_EQ(1, info.CurrentScanner);
    EXPECT_STREQ("Renamed", static_cast<const char*>(info.ScannerList) + kScannerEntryBytes + kScannerEntryText);
    EXPECT_EQ(other, info.ResourceModule);
}

TEST(TestDriverTest, LogsCallsAndKeepsWhatTheModulePassed) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    ScanSettings settings{};
    // Six bytes: five letters and the terminator.
    memcpy(settings.ScannerType, "TYPED", 6);
    settings.DialogTemplate = 3;
    const int32_t debugOn = 1;
    // Scripts the driver to write 1 into Debug of the caller's settings during the call. Debug
    // starts at 0, so the value tells whether a copy was taken before or after that write.
    ASSERT_TRUE(driver.SetSettingsBytes(offsetof(ScanSettings, Debug), &debugOn, sizeof debugOn));
    driver.SetResult(13, 0);

    EXPECT_EQ(0, Entry<DrvLoadSettings>(driver, 13)(&settings, settings.ScannerType));
    EXPECT_EQ(1, Entry<DrvOpenScanner>(driver, 10)(GetModuleHandleA(nullptr), nullptr, "C:\\SYS"));
    Entry<DrvCloseScanner>(driver, 12)();

    EXPECT_EQ("13 10 12", driver.CallSequence());
    TdcCall call;
    ASSERT_TRUE(driver.GetCall(0, &call));
    EXPECT_EQ(2, call.ArgCount);
    // Pointer arguments are logged as plain numbers, so the address itself is compared and not
    // what it points to.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&settings), call.Args[0]);
    EXPECT_EQ(0, call.Result);
    EXPECT_EQ(&settings, driver.GetSettingsAddress(13));
    std::vector<char> copy(sizeof(ScanSettings));
    // The size must match in full before the bytes are copied into a ScanSettings below.
    ASSERT_EQ(static_cast<int32_t>(sizeof(ScanSettings)), driver.GetSettingsCopy(13, copy.data(), copy.size()));
    ScanSettings before;
    memcpy(&before, copy.data(), sizeof before);
    EXPECT_EQ(3, before.DialogTemplate);
    EXPECT_EQ(0, before.Debug);  // the copy is what the module passed
    EXPECT_EQ(1, settings.Debug);  // then the driver filled in its part
    EXPECT_EQ("TYPED", driver.Text(13));
    EXPECT_EQ("C:\\SYS", driver.Text(10));

    // Must clear both the call log and the remembered settings address, so that neither leaks into
    // what is recorded next.
    driver.Reset();
    EXPECT_EQ("", driver.CallSequence());
    EXPECT_EQ(nullptr, driver.GetSettingsAddress(13));
}

// Forwards like the module's scan dialog procedure does, first thing.
DrvScanDialogHook g_scanHook;
// A dialog procedure receives no pointer from the test at the time of its first messages, so the
// hook comes from a global. It must be set before the dialog is created, because WM_INITDIALOG
// arrives during creation.
INT_PTR CALLBACK ForwardingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_scanHook(dialog, message, wParam, lParam);
}

TEST(TestDriverTest, DialogHookRecordsEveryMessage) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    g_scanHook = Entry<DrvScanDialogHook>(driver, 17);
    ASSERT_TRUE(driver.SetHookResult(17, WM_INITDIALOG, TRUE));
    TestWindow owner("Owner");
    HWND dialog = CreateDialogParamA(driver.Module(), "SCANDLG1", owner.Handle(), ForwardingDlgProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(1, driver.InitDialogCount(17));
    EXPECT_EQ(dialog, driver.InitDialogWindow(17));
    HWND options = GetDlgItem(dialog, 10002);
    // SendMessage returns after the procedure has run, so this command is the newest entry when
    // the count is taken below.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(10002, BN_CLICKED), reinterpret_cast<LPARAM>(options));

    int count = driver.MessageCount(17);
    ASSERT_GT(count, 2);
    // init starts zeroed, so if no WM_INITDIALOG was recorded, the comparison of its result with
    // TRUE fails.
    TdcMessage last, init{};
    ASSERT_TRUE(driver.GetHookMessage(17, count - 1, &last));
    EXPECT_EQ(dialog, last.Window);
    EXPECT_EQ(static_cast<uint32_t>(WM_COMMAND), last.Message);
    EXPECT_EQ(static_cast<uint32_t>(MAKEWPARAM(10002, BN_CLICKED)), last.WParam);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(options), last.LParam);
    for (int i = 0; i < count; ++i) {
        TdcMessage m;
        if (driver.GetHookMessage(17, i, &m) && m.Message == WM_INITDIALOG) init = m;
    }
    EXPECT_EQ(TRUE, init.Result);
    // Messages sent through hook 17 must not be counted for ordinal 21.
    EXPECT_EQ(0, driver.MessageCount(21));
    EXPECT_EQ("", driver.CallSequence());  // hook messages have a log of their own
    DestroyWindow(dialog);
}

TEST(TestDriverTest, AnswersScriptedPagesVersionsAndParameters) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    TdcPage page{};
    // A counting pattern makes a shifted or shortened copy visible; the cast wraps to 0 again
    // after 255.
    for (size_t i = 0; i < kTdcPageBytes; ++i) page.Record[i] = static_cast<uint8_t>(i);
    // Status becomes the return value of the scan call. ParamIndex names the slot in the caller's
    // parameter array that the driver fills, and the second page uses -1 to fill none.
    page.Status = 4;
    page.ParamIndex = 1;
    page.ParamId = kParamPreviousValue;
    page.ParamValue = 1500;
    ASSERT_TRUE(driver.QueuePage(&page));
    // Changes the same object after queueing it. The first scan must still return 4, so QueuePage
    // has to keep a copy.
    page.Status = 0;
    page.ParamIndex = -1;
    ASSERT_TRUE(driver.QueuePage(&page));

    auto scan = Entry<DrvScanPage>(driver, 11);
    // The filler differs from the counting pattern, so a record the driver never wrote would not
    // compare equal.
    std::vector<uint8_t> record(kTdcPageBytes, 0xEE);
    DriverParameter params[kDriverParameterCount] = {};
    EXPECT_EQ(4, scan(record.data(), params, 1));
    EXPECT_EQ(0, memcmp(page.Record, record.data(), kTdcPageBytes));
    EXPECT_EQ(kParamPreviousValue, params[1].Id);
    EXPECT_EQ(1500, params[1].Value);
    EXPECT_EQ(0, scan(record.data(), params, 0));
    EXPECT_EQ(1, scan(record.data(), params, 0));  // queue empty: no page

    char first[kTdcVersionBytes], second[kTdcVersionBytes];
    driver.SetVersionTexts("Driver 9.9", "Firmware X");
    Entry<DrvGetVersion>(driver, 24)(first, second);
    EXPECT_STREQ("Driver 9.9", first);
    EXPECT_STREQ("Firmware X", second);

    // Three kinds of parameter: 301 can be read and changed, 302 can only be read, and 303 is
    // never scripted, so reading it must fail.
    ASSERT_TRUE(driver.AnswerParameter(301, "driver value", kTdcAnswerGet | kTdcAnswerSet));
    ASSERT_TRUE(driver.AnswerParameter(302, "read only", kTdcAnswerGet));
    auto get = Entry<DrvGetParameter>(driver, 25);
    auto set = Entry<DrvSetParameter>(driver, 26);
    char out[kTdcTextBytes] = "";
    EXPECT_EQ(0, get(301, out));
    EXPECT_STREQ("driver value", out);
    EXPECT_EQ(0, set(301, "changed"));
    // A successful set replaces the scripted answer, so the next get returns the new text.
    EXPECT_EQ(0, get(301, out));
    EXPECT_STREQ("changed", out);
    EXPECT_NE(0, set(302, "refused"));
    EXPECT_NE(0, get(303, out));
    // The text is recorded even though the driver refused the value, so a test can see what was
    // attempted.
    EXPECT_EQ("refused", driver.Text(26));

    int32_t rasterType = 0;
    auto queryType = Entry<DrvGetRasterType>(driver, 22);
    EXPECT_EQ(0, queryType(&rasterType));
    EXPECT_EQ(0, rasterType);  // a zero result changes nothing
    // Both settings are needed: the type is stored in the caller's variable only when the call's
    // result is not zero.
    driver.SetResult(22, 1);
    driver.SetRasterType(2);
    EXPECT_EQ(1, queryType(&rasterType));
    EXPECT_EQ(2, rasterType);
}

}  // namespace
