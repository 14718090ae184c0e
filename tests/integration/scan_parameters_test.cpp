// Scan parameters by number: the real module, its scan dialog from the test
// driver's templates, and the driver's hook log to see what the dialog was told.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/scan_settings.h"
#include "dialog_answerer.h"
#include "host_control.h"
#include "host_fixture.h"
#include "test_driver.h"

namespace testsupport {
namespace {

// Value for the DialogTemplate line that ShowDialog writes. A test opens the small template when
// it needs controls to be absent, and this one otherwise.
constexpr int kAllControls = 7;  // SCANDLG7: every control a parameter addresses
constexpr int kFewControls = 2;  // SCANDLG2: the file name edit and buttons only

// Packs the control id into the low word and the notification code into the high word, as
// WM_COMMAND carries them in its first parameter. Expected values can therefore be compared
// directly with what Notes collects.
constexpr uint32_t Command(int control, int code) { return MAKEWPARAM(control, code); }

// Outcome of one get: the module's return value beside the text left in the buffer. Tests check
// both, because a get may succeed with an empty text.
struct Got {
    int32_t result;
    std::string text;
};

// Shared set-up for the tests below. A test calls ShowDialog before Set, Get or a control helper,
// since dialog_ and live_ stay null until then. Set and Get go through the module's interface,
// while the control helpers and live_ look behind it, so a test can compare what the module
// reports with what the dialog and the settings really hold.
class ScanParameters : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Bilevel pages, so the format list holds the bilevel formats.
        driver_.SetRasterType(kRasterBilevel);
        // Both driver calls come before ShowDialog, so the raster type is in place when the dialog
        // opens and picks its formats.
        driver_.SetResult(kOrdRasterType, 1);
    }
    // The closing call, while the module and the driver whose hook the dialog calls are loaded.
    void TearDown() override {
        // dialog_ is still null when a test stopped before opening the dialog, and then there is
        // nothing to close.
        if (dialog_) Close();
        HostTest::TearDown();
    }

    // Services and the scan dialog from the given template, with the test's lines first.
    HWND ShowDialog(const std::string& extra = "", int dialogTemplate = kAllControls) {
        // Order matters here: when a key occurs twice, the earlier line is the one that counts.
        // Passing "BilevelFormat=2\r\n" as extra therefore overrides the BilevelFormat=1000
        // written further down. The defaults turn the switches off, so tests can start from known
        // OFF states.
        WriteIni(extra + "DialogTemplate=" + std::to_string(dialogTemplate) +
                 "\r\nAutoName=OFF\r\nFileName=PAGE\r\nSavePath=C:\\SCANS\r\nImageIgnore=ON\r\n"
                 "BilevelFormat=1000\r\nBilevelSaveExt=MIL\r\nBatchScan=OFF\r\nMultipage=OFF\r\n"
                 "Review=OFF\r\nInvert=OFF\r\nMirror=OFF\r\n");
        // Stored before the check below, so TearDown closes the dialog even when no settings
        // address was found.
        dialog_ = OpenDialog();
        // The module hands its own record to the driver, so this is the live one.
        live_ = static_cast<ScanSettings*>(driver_.GetSettingsAddress(13));
        // Null if either the dialog or the settings record is missing. The ASSERT_NE at the start
        // of a test then ends it before live_ is dereferenced.
        return dialog_ && live_ ? dialog_ : nullptr;
    }

    // Sends one value through the module and returns its result: 0 when accepted, -1 when refused.
    int32_t Set(int32_t id, const char* value) { return mod_.SetScanParameter(id, value); }
    Got Get(int32_t id) {
        // The buffer starts full of X with a terminator in its last byte. If the module writes
        // nothing, the text comes back as 4095 X characters instead of running past the end, so a
        // test that expects "" also proves that the module cleared the buffer.
        std::vector<char> buffer(4096, 'X');
        buffer.back() = '\0';
        int32_t result = mod_.GetScanParameter(id, buffer.data());
        return {result, buffer.data()};
    }

    // Where the driver's hook log stands now.
    int Mark() { return driver_.MessageCount(kOrdDialogHook); }
    // Commands that reached the dialog since the mark in the form a control
    // itself reports (second parameter 0), from one control or from any.
    std::vector<uint32_t> Notes(int mark, int control = -1) {
        // Starts at the mark and stops at the first index the log has no message for. A command
        // with a nonzero second parameter is left out; Windows puts the control's window handle
        // there when a control sends its own notification. An edit field announcing that its text
        // changed therefore does not appear, while commands sent with 0 do. The whole first
        // parameter is kept, so the notification code can be compared as well as the control.
        std::vector<uint32_t> out;
        TdcMessage m{};
        for (int i = mark; driver_.GetHookMessage(kOrdDialogHook, i, &m); ++i)
            if (m.Message == WM_COMMAND && m.LParam == 0 && (control < 0 || LOWORD(m.WParam) == control))
                out.push_back(m.WParam);
        return out;
    }

    HWND Item(int id) { return GetDlgItem(dialog_, id); }
    // An indeterminate box counts as checked. A control that does not exist reads as unchecked.
    bool Checked(int id) { return IsDlgButtonChecked(dialog_, id) != BST_UNCHECKED; }
    // BM_SETCHECK changes the mark without producing a click, so the dialog's handling does not
    // run and the settings stay as they were. Tests use this to put mark and setting out of step.
    void SetCheck(int id, UINT state) { SendMessageA(Item(id), BM_SETCHECK, state, 0); }
    // Text of a control, cut at 511 characters; empty when the control is missing.
    std::string Text(int id) {
        char text[512] = "";
        GetDlgItemTextA(dialog_, id, text, sizeof text);
        return text;
    }
    std::string Selection(int id) {
        LRESULT sel = SendMessageA(Item(id), CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR) return "<none>";
        char text[512] = "";
        SendMessageA(Item(id), CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
        return text;
    }
    void Fill(int id, const std::vector<const char*>& items) {
        SendMessageA(Item(id), CB_RESETCONTENT, 0, 0);
        for (const char* item : items) SendMessageA(Item(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }

    DialogAnswerer boxes_;  // no box is expected: a failure reports by -1 alone
    HWND dialog_ = nullptr;
    // Points into the module's own record and is not owned here. Writing through it changes what
    // the module sees at once, and reading it shows the effect of a set without going through Get.
    ScanSettings* live_ = nullptr;
};

// ---- Check boxes ----

struct CheckBoxCase {
    int32_t id;
    int control;
    int32_t ScanSettings::*field;  // the setting the dialog keeps in step, or none
};
// A null field means the test checks the mark alone. For Multipage and Review it also checks that
// the setting follows.
const CheckBoxCase kCheckBoxes[] = {
    {kParamCheck1, kCtlCheck1, nullptr},
    {kParamCheck2, kCtlCheck2, nullptr},
    {kParamCheck3, kCtlCheck3, nullptr},
    {kParamCheck4, kCtlCheck4, nullptr},
    {kParamMultipage, kCtlMultipage, &ScanSettings::Multipage},
    {kParamReview, kCtlReview, &ScanSettings::Review},
};

// The steps run in order on the same box, so each expectation depends on the state the step before
// left. ON marks the clear box, "on" finds nothing to do, OFF clears it again, and the two toggles
// mark and clear it once more. The refused words at the end must leave it clear.
TEST_F(ScanParameters, CheckBoxFollowsTheWordAndNotifiesAsAClick) {
    ASSERT_NE(ShowDialog(), nullptr);
    for (const CheckBoxCase& c : kCheckBoxes) {
        SCOPED_TRACE(c.id);
        const std::vector<uint32_t> click{Command(c.control, BN_CLICKED)};
        struct Step { const char* value; int32_t result; bool checked; bool notified; } steps[] = {
            {"ON", 0, true, true},
            {"on", 0, true, false},  // equal to the current value: nothing happens
            {"OFF", 0, false, true},
            {"Off", 0, false, false},
            {"TOGGLE", 0, true, true},
            {"toggle", 0, false, true},
            {"YES", -1, false, false},
            {"", -1, false, false},
        };
        // Confirms that the box starts clear, which the first step relies on.
        EXPECT_EQ(Get(c.id).text, "OFF");
        for (const Step& s : steps) {
            SCOPED_TRACE(s.value);
            int mark = Mark();
            EXPECT_EQ(Set(c.id, s.value), s.result);
            EXPECT_EQ(Checked(c.control), s.checked);
            // Filtered to this control because marking Multipage also makes the dialog send a
            // command for the format list, which MultipageSelectsGroup4AndLocksTheFormatList
            // checks.
            EXPECT_EQ(Notes(mark, c.control), s.notified ? click : std::vector<uint32_t>{});
            Got got = Get(c.id);
            EXPECT_EQ(got.result, 0);
            EXPECT_EQ(got.text, s.checked ? "ON" : "OFF");
            // The dialog's own handling of the click keeps the setting in step.
            if (c.field) {
                // Guarded because a null member pointer must not be dereferenced.
                EXPECT_EQ(live_->*c.field, s.checked ? 1 : 0);
            }
        }
    }
}

// Here the box is marked from outside instead of by an earlier set, which shows that "on" is
// compared with the present mark and not with a remembered value.
TEST_F(ScanParameters, LowerCaseOnWhileMarkedSendsNothingAndToggleInverts) {
    ASSERT_NE(ShowDialog(), nullptr);
    SetCheck(kCtlCheck1, BST_CHECKED);
    int mark = Mark();
    EXPECT_EQ(Set(kParamCheck1, "on"), 0);
    EXPECT_TRUE(Checked(kCtlCheck1));
    EXPECT_TRUE(Notes(mark).empty());
    EXPECT_EQ(Set(kParamCheck1, "TOGGLE"), 0);
    EXPECT_FALSE(Checked(kCtlCheck1));
    // The mark dates from before both sets, so the single click in the list belongs to the toggle.
    EXPECT_EQ(Notes(mark), std::vector<uint32_t>{Command(kCtlCheck1, BN_CLICKED)});
}

// Two sources are told apart: kParamCheck3 reads its control, while Multipage and Review read the
// settings record.
TEST_F(ScanParameters, CheckBoxStateIsReadFromTheControlOrFromItsSetting) {
    ASSERT_NE(ShowDialog(), nullptr);
    // Any state other than clear reads as ON.
    for (UINT state : {BST_CHECKED, BST_INDETERMINATE}) {
        SCOPED_TRACE(state);
        SetCheck(kCtlCheck3, state);
        ASSERT_EQ(IsDlgButtonChecked(dialog_, kCtlCheck3), state);  // 1053 is a three-state box
        EXPECT_EQ(Get(kParamCheck3).text, "ON");
    }
    SetCheck(kCtlCheck3, BST_UNCHECKED);
    EXPECT_EQ(Get(kParamCheck3).text, "OFF");
    // 404 and 405 read Multipage and Review, whatever the mark says.
    SetCheck(kCtlMultipage, BST_CHECKED);
    // The marks are placed without a click, so both settings remain 0 and the two reads below must
    // still give OFF.
    SetCheck(kCtlReview, BST_CHECKED);
    EXPECT_EQ(Get(kParamMultipage).text, "OFF");
    EXPECT_EQ(Get(kParamReview).text, "OFF");
    // Changing the setting alone is enough to change the reading.
    live_->Review = 1;
    EXPECT_EQ(Get(kParamReview).text, "ON");
}

TEST_F(ScanParameters, MultipageSelectsGroup4AndLocksTheFormatList) {
    ASSERT_NE(ShowDialog(), nullptr);
    // The starting format must differ from the one Multipage selects, or the change below would
    // prove nothing.
    ASSERT_EQ(Selection(kCtlFormat), kText250Cals);
    int mark = Mark();
    EXPECT_EQ(Set(kParamMultipage, "ON"), 0);
    // The click, then the format the dialog sets for multipage documents.
    EXPECT_EQ(Notes(mark),
              (std::vector<uint32_t>{Command(kCtlMultipage, BN_CLICKED), Command(kCtlFormat, CBN_SELCHANGE)}));
    EXPECT_EQ(Selection(kCtlFormat), kText252TiffG4);
    EXPECT_EQ(live_->CurrentRasterFormat, kFormatTiffG4);
    EXPECT_FALSE(IsWindowEnabled(Item(kCtlFormat)));
    // A disabled list refuses the set.
    EXPECT_EQ(Set(kParamFormat, "CALS"), -1);
    EXPECT_EQ(Selection(kCtlFormat), kText252TiffG4);
    // Turning Multipage off unlocks the list but does not bring back the earlier format: the
    // selection stays on TIFF although CALS was chosen at the start.
    EXPECT_EQ(Set(kParamMultipage, "OFF"), 0);
    EXPECT_TRUE(IsWindowEnabled(Item(kCtlFormat)));
    EXPECT_EQ(Selection(kCtlFormat), kText252TiffG4);
    EXPECT_EQ(IniValue("Multipage"), "OFF");  // nothing is saved
}

// ---- Switches ----

TEST_F(ScanParameters, BatchScanSwitchSetsTheSettingAndTheMarkWithoutNotifying) {
    // Unlike the check boxes, this parameter writes the setting and the mark itself and sends the
    // dialog no command.
    ASSERT_NE(ShowDialog(), nullptr);
    // Starting from 0, "on" gives 1, a repeated ON keeps 1, and the toggles go to 0 and back to 1.
    // The word "1" is refused, so the last state remains 1.
    struct Step { const char* value; int32_t result; int32_t batch; } steps[] = {
        {"OFF", 0, 0}, {"on", 0, 1}, {"ON", 0, 1}, {"TOGGLE", 0, 0}, {"Toggle", 0, 1}, {"1", -1, 1},
    };
    int mark = Mark();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(Set(kParamBatchScan, s.value), s.result);
        EXPECT_EQ(live_->BatchScan, s.batch);
        EXPECT_EQ(Checked(kCtlBatchScan), s.batch != 0);
        EXPECT_EQ(Get(kParamBatchScan).text, s.batch ? "ON" : "OFF");
    }
    EXPECT_TRUE(Notes(mark).empty());
    // An unchanged value still puts the mark back on the setting.
    SetCheck(kCtlBatchScan, BST_UNCHECKED);
    EXPECT_EQ(Set(kParamBatchScan, "ON"), 0);
    EXPECT_TRUE(Checked(kCtlBatchScan));
    EXPECT_EQ(live_->BatchScan, 1);
    // The change lives in the settings record; the ini file keeps the value ShowDialog wrote.
    EXPECT_EQ(IniValue("BatchScan"), "OFF");
}

// These three parameters have no control to look at, so the settings record is the evidence.
TEST_F(ScanParameters, SwitchesWithoutControlInvertTheirSetting) {
    struct Case { int32_t id; int32_t ScanSettings::*field; } cases[] = {
        {kParamInvert, &ScanSettings::Invert},
        {kParamMirror, &ScanSettings::Mirror},
        {kParamAutoName, &ScanSettings::AutoName},
    };
    ASSERT_NE(ShowDialog(), nullptr);
    int mark = Mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each setting starts at 0 from the ini text. The sequence covers a set to the same value,
        // both directions of TOGGLE, and a refused word that must leave the setting at 1.
        struct Step { const char* value; int32_t result; int32_t on; } steps[] = {
            {"OFF", 0, 0}, {"TOGGLE", 0, 1}, {"TOGGLE", 0, 0}, {"on", 0, 1}, {"ON", 0, 1}, {"maybe", -1, 1},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.value);
            EXPECT_EQ(Set(c.id, s.value), s.result);
            EXPECT_EQ(live_->*c.field, s.on);
            EXPECT_EQ(Get(c.id).text, s.on ? "ON" : "OFF");
        }
    }
    // One mark spans all three switches, so a command sent by one of them would show here.
    EXPECT_TRUE(Notes(mark).empty());
}

// ---- Lists ----

struct ListCase {
    int32_t id;
    int control;
};
// Lists whose items the tests supply themselves through Fill. The format list is kept out because
// the dialog fills it and reacts to its changes; it has its own tests.
const ListCase kDriverLists[] = {{kParamList1, kCtlList1},
                                 {kParamList2, kCtlList2},
                                 {kParamDriverControl, kCtlDriverControl},
                                 {kParamList3, kCtlList3},
                                 {kParamList4, kCtlList4}};

// Matching ignores case and takes the first item that begins with the given text, in list order.
TEST_F(ScanParameters, ListSelectsTheFirstItemBeginningWithTheText) {
    ASSERT_NE(ShowDialog(), nullptr);
    for (const ListCase& c : kDriverLists) {
        SCOPED_TRACE(c.id);
        // Items share beginnings on purpose. "le" fits Letter and Legal and must take Letter,
        // "LEG" fits Legal alone, and "A4 L" needs its fourth character to get past A4 Portrait.
        // "Letters" is longer than the item Letter, so it matches nothing.
        Fill(c.control, {"Letter", "Legal", "A4 Portrait", "A4 Landscape"});
        EXPECT_EQ(Get(c.id).result, -1);  // no selection yet
        const std::vector<uint32_t> change{Command(c.control, CBN_SELCHANGE)};
        struct Step { const char* value; int32_t result; const char* selected; } steps[] = {
            {"le", 0, "Letter"},
            {"LEG", 0, "Legal"},
            {"a4", 0, "A4 Portrait"},
            {"A4 L", 0, "A4 Landscape"},
            {"Letter", 0, "Letter"},  // the whole list is searched, not from the selection on
            {"B5", -1, "Letter"},
            {"Letters", -1, "Letter"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.value);
            int mark = Mark();
            EXPECT_EQ(Set(c.id, s.value), s.result);
            EXPECT_EQ(Selection(c.control), s.selected);
            // A successful set reports exactly one selection change from this list, and a refused
            // one reports none. The filter keeps commands from other controls out of the
            // comparison.
            EXPECT_EQ(Notes(mark, c.control), s.result == 0 ? change : std::vector<uint32_t>{});
            Got got = Get(c.id);
            EXPECT_EQ(got.result, 0);
            EXPECT_EQ(got.text, s.selected);
        }
    }
}

// Each list has a second identifier, kItemListOffset above its own, that returns the whole content
// instead of the selection.
TEST_F(ScanParameters, ItemListsJoinEveryItemWithCommas) {
    ASSERT_NE(ShowDialog(), nullptr);
    for (const ListCase& c : kDriverLists) {
        SCOPED_TRACE(c.id + kItemListOffset);
        // An empty list is a valid answer here: result 0 with empty text. Asking the same list for
        // its selection would give -1.
        Fill(c.control, {});
        Got empty = Get(c.id + kItemListOffset);
        EXPECT_EQ(empty.result, 0);
        EXPECT_EQ(empty.text, "");
        Fill(c.control, {"Letter", "Legal", "A4 Portrait"});
        Got all = Get(c.id + kItemListOffset);
        EXPECT_EQ(all.result, 0);
        EXPECT_EQ(all.text, "Letter,Legal,A4 Portrait");
        Fill(c.control, {"A", "", "B"});
        EXPECT_EQ(Get(c.id + kItemListOffset).text, "A,,B");  // an empty item keeps its place
        int mark = Mark();
        EXPECT_EQ(Set(c.id + kItemListOffset, "A"), -1);  // get only
        EXPECT_EQ(Selection(c.control), "<none>");
        EXPECT_TRUE(Notes(mark).empty());
    }
}

// Setting the format must have the same effects as choosing it by hand: the dialog updates the
// raster format, the bilevel format, the extension and the displayed file name.
TEST_F(ScanParameters, FormatListSelectionRunsTheDialogsOwnHandling) {
    ASSERT_NE(ShowDialog(), nullptr);
    ASSERT_EQ(Selection(kCtlFormat), kText250Cals);
    // Built from FileName=PAGE and BilevelSaveExt=MIL in the ini text. After the switch to TIFF
    // the same name must show TIF.
    ASSERT_EQ(Text(kCtlFileName), "PAGE.MIL");
    Got all = Get(kParamItemsFormat);
    EXPECT_EQ(all.result, 0);
    EXPECT_EQ(all.text, "CALS Type I MIL,TIFF LSB - CCITT G4");  // the bilevel built-in formats

    int mark = Mark();
    EXPECT_EQ(Set(kParamFormat, "tiff"), 0);
    // One command is enough to set off all the updates checked below.
    EXPECT_EQ(Notes(mark), std::vector<uint32_t>{Command(kCtlFormat, CBN_SELCHANGE)});
    EXPECT_EQ(Get(kParamFormat).text, kText252TiffG4);
    EXPECT_EQ(live_->CurrentRasterFormat, kFormatTiffG4);
    EXPECT_EQ(live_->BilevelFormat, kFormatTiffG4);
    EXPECT_STREQ(live_->CurrentSaveExt, "TIF");
    EXPECT_EQ(Text(kCtlFileName), "PAGE.TIF");

    mark = Mark();
    EXPECT_EQ(Set(kParamFormat, "JPEG"), -1);
    EXPECT_TRUE(Notes(mark).empty());
    EXPECT_EQ(Selection(kCtlFormat), kText252TiffG4);
    EXPECT_EQ(live_->CurrentRasterFormat, kFormatTiffG4);
    // The item list of the formats refuses a set as well, even with a word that begins one of its
    // items.
    EXPECT_EQ(Set(kParamItemsFormat, "CALS"), -1);
    EXPECT_EQ(Selection(kCtlFormat), kText252TiffG4);
}

TEST_F(ScanParameters, ItemListOfTheHostFormats) {
    // Codes 1 to 3 are bilevel formats by default; 50 is offered for neither type.
    const HST_Format formats[] = {
        {"Alpha", "AAA", 1}, {"Beta", "BBB", 2}, {"Wide", "WWW", 50}, {"Gamma", "GGG", 3},
    };
    // Called before the dialog opens, so the host's formats are there when the list is filled.
    HST_SetDefaults(2, formats, 4);
    // The extra lines stand first and override ImageIgnore=ON and BilevelFormat=1000. Code 2 is
    // Beta, which is why the list opens on that item.
    ASSERT_NE(ShowDialog("ImageIgnore=OFF\r\nBilevelFormat=2\r\n"), nullptr);
    // Host names keep the blank that follows the comma in the host's list text.
    Got all = Get(kParamItemsFormat);
    EXPECT_EQ(all.result, 0);
    EXPECT_EQ(all.text, " Alpha, Beta, Gamma");
    EXPECT_EQ(Get(kParamFormat).text, " Beta");
    // The leading blank is part of the item text, so it must be part of the search text too; case
    // is still ignored, and " g" finds " Gamma".
    EXPECT_EQ(Set(kParamFormat, " g"), 0);
    EXPECT_EQ(Get(kParamFormat).text, " Gamma");
    EXPECT_EQ(live_->CurrentRasterFormat, 3);
    EXPECT_EQ(Set(kParamFormat, "Alpha"), -1);  // begins no item: the blank comes first
    EXPECT_EQ(Get(kParamFormat).text, " Gamma");
}

TEST_F(ScanParameters, DriverListChangeRefreshesTheRasterTypeAndFormats) {
    ASSERT_NE(ShowDialog(), nullptr);
    Fill(kCtlDriverControl, {"Flatbed", "Feeder"});
    // Changed after the dialog opened. The dialog takes up the new type when the driver list
    // reports a selection change, so the next set is what makes the settings and the format list
    // follow.
    driver_.SetRasterType(kRasterGray);
    EXPECT_EQ(Set(kParamDriverControl, "feed"), 0);
    EXPECT_EQ(live_->CurrentRasterType, 2);
    EXPECT_EQ(Get(kParamItemsFormat).text, kText248TiffGray);
}

// ---- Radio pair, numbers, texts ----

TEST_F(ScanParameters, RadioPairMarksOneAndNotifiesFromIt) {
    // Both radio buttons start clear in this template, so there is no state to report until the
    // first set.
    ASSERT_NE(ShowDialog(), nullptr);
    EXPECT_EQ(Get(kParamRadioPair).result, -1);  // neither is marked
    // The words must match in full apart from case: "ADAPTIVE" is refused although it begins
    // "ADAPTIVE AREA", unlike the list parameters, which accept a beginning. A from of 0 means no
    // command is expected, and the refused words leave the earlier choice marked.
    struct Step { const char* value; int32_t result; bool manual, adaptive; int from; } steps[] = {
        {"MANUAL", 0, true, false, kCtlManual},
        {"adaptive area", 0, false, true, kCtlAdaptiveArea},
        {"Manual", 0, true, false, kCtlManual},
        {"AUTO", -1, true, false, 0},
        {"ADAPTIVE", -1, true, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        int mark = Mark();
        EXPECT_EQ(Set(kParamRadioPair, s.value), s.result);
        EXPECT_EQ(Checked(kCtlManual), s.manual);
        EXPECT_EQ(Checked(kCtlAdaptiveArea), s.adaptive);
        EXPECT_EQ(Notes(mark), s.from ? std::vector<uint32_t>{Command(s.from, BN_CLICKED)} : std::vector<uint32_t>{});
        EXPECT_EQ(Get(kParamRadioPair).text, s.manual ? "MANUAL" : "ADAPTIVE AREA");
    }
}

// The text is parsed as a number and the result, not the original text, is put into the field.
TEST_F(ScanParameters, NumberFieldsHoldUnsignedNumbers) {
    struct Case {
        int32_t id;
        int control;
    } cases[] = {{kParamNumber1, kCtlNumber1},
                 {kParamNumber2, kCtlNumber2},
                 {kParamNumber3, kCtlNumber3},
                 {kParamNumber4, kCtlNumber4}};
    // Leading blanks are skipped and parsing stops at the first character that is no digit, so
    // "7x" gives 7. For -5 the field shows 4294967296 - 5 = 4294967291, and reading the same 32
    // bits as signed gives -5 again.
    struct Value { const char* set; const char* shown; const char* got; } values[] = {
        {"300", "300", "300"},
        {"  42", "42", "42"},
        {"7x", "7", "7"},
        {"-5", "4294967291", "-5"},  // shown unsigned, read back with %d
    };
    ASSERT_NE(ShowDialog(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (const Value& v : values) {
            SCOPED_TRACE(v.set);
            int mark = Mark();
            EXPECT_EQ(Set(c.id, v.set), 0);
            EXPECT_EQ(Text(c.control), v.shown);
            // Number fields announce the change with BN_CLICKED from their own id, just as the
            // check boxes do.
            EXPECT_EQ(Notes(mark, c.control), std::vector<uint32_t>{Command(c.control, BN_CLICKED)});
            Got got = Get(c.id);
            EXPECT_EQ(got.result, 0);
            EXPECT_EQ(got.text, v.got);
        }
        // Written directly into the field, past the module. Text without a number still reads
        // successfully, as 0.
        SetDlgItemTextA(dialog_, c.control, "abc");
        Got got = Get(c.id);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, "0");
    }
}

TEST_F(ScanParameters, FileNameTextGoesIntoTheSettingsParts) {
    ASSERT_NE(ShowDialog(), nullptr);
    int mark = Mark();
    // A full path is split into three settings: folder C:\OUT, name PAGE7 and extension TIF. The
    // extension goes to the current and the bilevel setting alike, the pages being bilevel. The
    // field itself keeps the whole text.
    EXPECT_EQ(Set(kParamFileName, "C:\\OUT\\PAGE7.TIF"), 0);
    EXPECT_EQ(Text(kCtlFileName), "C:\\OUT\\PAGE7.TIF");
    EXPECT_STREQ(live_->SavePath, "C:\\OUT");
    EXPECT_STREQ(live_->FileName, "PAGE7");
    EXPECT_STREQ(live_->CurrentSaveExt, "TIF");
    EXPECT_STREQ(live_->BilevelSaveExt, "TIF");
    Got got = Get(kParamFileName);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, "C:\\OUT\\PAGE7.TIF");

    // A bare name keeps the save path.
    EXPECT_EQ(Set(kParamFileName, "PAGE8.MIL"), 0);
    EXPECT_STREQ(live_->SavePath, "C:\\OUT");
    EXPECT_STREQ(live_->FileName, "PAGE8");
    EXPECT_STREQ(live_->CurrentSaveExt, "MIL");
    EXPECT_TRUE(Notes(mark).empty());
    EXPECT_EQ(IniValue("FileName"), "PAGE");  // nothing is saved
    EXPECT_EQ(IniValue("SavePath"), "C:\\SCANS");

    // The field's text reads back to at most 99 characters.
    SetDlgItemTextA(dialog_, kCtlFileName, std::string(150, 'N').c_str());
    EXPECT_EQ(Get(kParamFileName).text, std::string(99, 'N'));
}

// The path is stored as given and not split, so FileName keeps PAGE even though the text ends in a
// name without a backslash.
TEST_F(ScanParameters, SavePathTextGoesToTheFieldAndSavePath) {
    ASSERT_NE(ShowDialog(), nullptr);
    int mark = Mark();
    EXPECT_EQ(Set(kParamSavePath, "D:\\NEW\\DIR"), 0);
    EXPECT_EQ(Text(kCtlSavePath), "D:\\NEW\\DIR");
    EXPECT_STREQ(live_->SavePath, "D:\\NEW\\DIR");
    EXPECT_STREQ(live_->FileName, "PAGE");
    Got got = Get(kParamSavePath);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, "D:\\NEW\\DIR");
    EXPECT_TRUE(Notes(mark).empty());
    EXPECT_EQ(IniValue("SavePath"), "C:\\SCANS");
    // At most 199 characters read back.
    SetDlgItemTextA(dialog_, kCtlSavePath, std::string(250, 'P').c_str());
    EXPECT_EQ(Get(kParamSavePath).text, std::string(199, 'P'));
}

TEST_F(ScanParameters, RotationTakesOnlyQuarterTurns) {
    ASSERT_NE(ShowDialog(), nullptr);
    // Accepted values are 0, 90, 180 and 270. The others are refused and leave the last good
    // value: 45 after 180 still reads 180, and 360 and -90 after 90 still read 90. No wrapping
    // takes place, so -90 does not become 270.
    struct Step { const char* value; int32_t result; int32_t stored; } steps[] = {
        {"180", 0, 180}, {"45", -1, 180}, {"90", 0, 90}, {"360", -1, 90}, {"-90", -1, 90},
        {"270", 0, 270}, {"0", 0, 0},
    };
    int mark = Mark();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(Set(kParamRotation, s.value), s.result);
        EXPECT_EQ(live_->RasterRotation, s.stored);
        Got got = Get(kParamRotation);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, std::to_string(s.stored));
    }
    EXPECT_TRUE(Notes(mark).empty());  // no control changes
}

// Neither parameter has its text checked or expanded on the way: the template's @ and # characters
// come back as they were set.
TEST_F(ScanParameters, TemplateAndValuesAreCopiedIntoTheSettings) {
    ASSERT_NE(ShowDialog(), nullptr);
    EXPECT_EQ(Set(kParamFileTemplate, "DOC@@###"), 0);
    EXPECT_EQ(Set(kParamTemplateValues, "AB"), 0);
    EXPECT_STREQ(live_->FileTemplate, "DOC@@###");
    EXPECT_STREQ(live_->TemplateValues, "AB");
    EXPECT_EQ(Get(kParamFileTemplate).text, "DOC@@###");
    EXPECT_EQ(Get(kParamTemplateValues).text, "AB");
    EXPECT_EQ(IniValue("FileTemplate"), "PAGE##");  // nothing is saved
    EXPECT_EQ(IniValue("TemplateValues"), "<absent>");
}

// ---- Visibility ----

TEST_F(ScanParameters, VisibilityHidesAndShowsTheDialogAndReadsBackTheFlag) {
    ASSERT_NE(ShowDialog(), nullptr);
    // Never offered to the driver, even one that claims every request for it.
    driver_.AnswerParameter(kParamVisibility, "DRIVER", kTdcAnswerGet | kTdcAnswerSet);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    EXPECT_EQ(Get(kParamVisibility).text, "INVISIBLE");  // the flag starts at 1
    // Accepted words work in either case and read back in capitals. Refused ones, the empty string
    // among them, change neither the window nor the flag.
    struct Step { const char* value; int32_t result; bool visible; const char* reads; } steps[] = {
        {"VISIBLE", 0, true, "VISIBLE"},
        {"SHOW", -1, true, "VISIBLE"},
        {"invisible", 0, false, "INVISIBLE"},
        {"", -1, false, "INVISIBLE"},
        {"Visible", 0, true, "VISIBLE"},
        {"INVISIBLE", 0, false, "INVISIBLE"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(Set(kParamVisibility, s.value), s.result);
        EXPECT_EQ(IsWindowVisible(dialog_) != FALSE, s.visible);
        Got got = Get(kParamVisibility);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, s.reads);
    }
    char kept[64] = "";
    // Still the marker text after six sets, so none of them reached the driver.
    driver_.GetParameterText(kParamVisibility, kept, sizeof kept);
    EXPECT_STREQ(kept, "DRIVER");
}

// ---- Refusals ----

TEST_F(ScanParameters, DisabledControlRefusesTheSetAndNothingChanges) {
    ASSERT_NE(ShowDialog(), nullptr);
    Fill(kCtlList1, {"Letter", "Legal"});
    // One parameter for each kind of handling, each with a value that would change something if
    // the control were enabled.
    struct Case { int32_t id; int control; const char* value; } cases[] = {
        {kParamList1, kCtlList1, "Leg"},        {kParamRadioPair, kCtlManual, "MANUAL"},
        {kParamNumber1, kCtlNumber1, "5"},      {kParamCheck1, kCtlCheck1, "ON"},
        {kParamBatchScan, kCtlBatchScan, "ON"}, {kParamFormat, kCtlFormat, "TIFF"},
        {kParamMultipage, kCtlMultipage, "ON"}, {kParamReview, kCtlReview, "TOGGLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EnableWindow(Item(c.control), FALSE);
        // A copy of the whole record, compared byte for byte after the set, so a change to a
        // setting not named here is caught too.
        ScanSettings before = *live_;
        std::string text = Text(c.control);
        bool checked = Checked(c.control);
        std::string selection = Selection(c.control);
        int mark = Mark();
        EXPECT_EQ(Set(c.id, c.value), -1);
        EXPECT_EQ(memcmp(&before, live_, sizeof before), 0);
        EXPECT_EQ(Text(c.control), text);
        EXPECT_EQ(Checked(c.control), checked);
        EXPECT_EQ(Selection(c.control), selection);
        EXPECT_TRUE(Notes(mark).empty());
        // Enabled again so that the next case runs with its own control as the one under test.
        EnableWindow(Item(c.control), TRUE);
    }
    // The two texts make no such test.
    EnableWindow(Item(kCtlFileName), FALSE);
    EnableWindow(Item(kCtlSavePath), FALSE);
    EXPECT_EQ(Set(kParamFileName, "PAGE9.TIF"), 0);
    EXPECT_EQ(Set(kParamSavePath, "E:\\DIR"), 0);
    EXPECT_EQ(Text(kCtlFileName), "PAGE9.TIF");
    EXPECT_EQ(Text(kCtlSavePath), "E:\\DIR");
    EXPECT_STREQ(live_->FileName, "PAGE9");
    EXPECT_STREQ(live_->SavePath, "E:\\DIR");
}

TEST_F(ScanParameters, MissingControlsRefuseTheSetAndReadAsNothing) {
    // Review=ON gives that setting a value that differs from the default, so the read near the end
    // can be told from an empty or cleared answer.
    ASSERT_NE(ShowDialog("Review=ON\r\n", kFewControls), nullptr);
    // Checks that the small template really lacks such a control, without which the refusals below
    // would have another cause.
    ASSERT_EQ(Item(kCtlCheck1), nullptr);
    ScanSettings before = *live_;
    int mark = Mark();
    struct Case { int32_t id; const char* value; } sets[] = {
        {kParamList1, "Le"},    {kParamList2, "Le"},        {kParamRadioPair, "MANUAL"}, {kParamNumber1, "5"},
        {kParamNumber4, "5"},   {kParamCheck1, "ON"},       {kParamCheck3, "TOGGLE"},    {kParamBatchScan, "ON"},
        {kParamFormat, "TIFF"}, {kParamDriverControl, "F"}, {kParamList3, "F"},          {kParamList4, "F"},
        {kParamCheck4, "ON"},   {kParamMultipage, "ON"},    {kParamReview, "OFF"},
    };
    for (const Case& c : sets) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Set(c.id, c.value), -1);
    }
    EXPECT_EQ(memcmp(&before, live_, sizeof before), 0);
    EXPECT_TRUE(Notes(mark).empty());

    EXPECT_EQ(Get(kParamList1).result, -1);  // no list, no selection
    EXPECT_EQ(Get(kParamRadioPair).result, -1);  // neither radio is marked
    // With no list to walk, the joined text is empty and the get still succeeds, whereas the
    // selection of the same missing list gives -1.
    for (int32_t id : {kParamItemsList1, kParamItemsFormat, kParamItemsList4}) {
        SCOPED_TRACE(id);
        Got got = Get(id);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, "");
    }
    Got number = Get(kParamNumber1);
    EXPECT_EQ(number.result, 0);
    EXPECT_EQ(number.text, "0");
    // Settings-backed parameters still answer.
    EXPECT_EQ(Get(kParamReview).text, "ON");
    EXPECT_EQ(Get(kParamBatchScan).text, "OFF");
    // Parameters kept in the settings need no control of their own, so these sets work in the
    // small template. The file name edit does exist there.
    EXPECT_EQ(Set(kParamInvert, "ON"), 0);
    EXPECT_EQ(live_->Invert, 1);
    EXPECT_EQ(Set(kParamRotation, "90"), 0);
    EXPECT_EQ(Set(kParamFileName, "PAGE5.MIL"), 0);
    EXPECT_STREQ(live_->FileName, "PAGE5");
}

TEST_F(ScanParameters, UnknownIdentifiersGiveMinusOne) {
    ASSERT_NE(ShowDialog(), nullptr);
    // Values around and between the known identifiers, with zero and a negative one. Both
    // directions must refuse them when the driver does not claim them either.
    for (int32_t id : {0, -1, 299, 301, 302, 331, 10000, 10341, 99999}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Set(id, "ON"), -1);
        Got got = Get(id);
        EXPECT_EQ(got.result, -1);
        EXPECT_EQ(got.text, "");  // emptied before the driver was asked
    }
}

// ---- The driver first ----

TEST_F(ScanParameters, DriverThatHandlesAnIdentifierAnswersForIt) {
    ASSERT_NE(ShowDialog(), nullptr);
    // Gives the module readings of its own, ON and 90, that differ from the driver's text. If the
    // driver were passed over, the wrong answer would show.
    SetCheck(kCtlCheck1, BST_CHECKED);
    live_->RasterRotation = 90;
    // Listed identifiers of several kinds, the driver-only one and unlisted ones.
    for (int32_t id : {kParamCheck1, kParamBatchScan, kParamFormat, kParamRotation, kParamLeftToDriver,
                        kParamItemsFormat, 777, 20000}) {
        SCOPED_TRACE(id);
        driver_.AnswerParameter(id, "FROM DRIVER", kTdcAnswerGet | kTdcAnswerSet);
        Got got = Get(id);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, "FROM DRIVER");
        ScanSettings before = *live_;
        std::string selection = Selection(kCtlFormat);
        int mark = Mark();
        // TOGGLE would invert a check box or switch if the module handled it, so an untouched
        // record and mark show that the driver's answer ended the call.
        EXPECT_EQ(Set(id, "TOGGLE"), 0);
        // The driver keeps the text it was given, which proves that the value arrived there and
        // was not just dropped.
        char kept[64] = "";
        driver_.GetParameterText(id, kept, sizeof kept);
        EXPECT_STREQ(kept, "TOGGLE");
        // The module's own handling did not run.
        EXPECT_EQ(memcmp(&before, live_, sizeof before), 0);
        EXPECT_TRUE(Checked(kCtlCheck1));
        EXPECT_EQ(Selection(kCtlFormat), selection);
        EXPECT_TRUE(Notes(mark).empty());
    }
}

// The set first asks for the current state by the same route as a get, and the driver may answer
// that. ON equals the driver's reading, so nothing happens although the box is clear. OFF differs
// from it, so the box is inverted from clear to marked and one click is sent.
TEST_F(ScanParameters, CheckBoxSetComparesWithTheDriversReading) {
    ASSERT_NE(ShowDialog(), nullptr);
    // The driver reads 325 as ON but leaves setting it to the module.
    driver_.AnswerParameter(kParamCheck1, "ON", kTdcAnswerGet);
    ASSERT_FALSE(Checked(kCtlCheck1));
    int mark = Mark();
    EXPECT_EQ(Set(kParamCheck1, "ON"), 0);
    EXPECT_FALSE(Checked(kCtlCheck1));
    EXPECT_TRUE(Notes(mark).empty());
    EXPECT_EQ(Set(kParamCheck1, "OFF"), 0);  // differs from the reading: the mark is inverted
    EXPECT_TRUE(Checked(kCtlCheck1));
    EXPECT_EQ(Notes(mark), std::vector<uint32_t>{Command(kCtlCheck1, BN_CLICKED)});
}

}  // namespace
}  // namespace testsupport
