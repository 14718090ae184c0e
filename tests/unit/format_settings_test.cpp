// Raster format and save extension kept in step with the raster type, and the
// format combo box of a real dialog built in memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/scan_result.h"
#include "dialog_answerer.h"
#include "driver/raster_type.h"
#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "host_control.h"
#include "host_reading.h"
#include "dialogs/format_combos.h"
#include "naming/format_settings.h"
#include "scn/service.h"
#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "test_driver.h"

using testsupport::DialogAnswerer;
using testsupport::TestDriver;

namespace {

// The two identifiers belong to the controls that DialogTemplate builds; the tests hand them to
// the functions under test in place of a real dialog's numbers.
constexpr int kCombo = 10008;
constexpr int kEdit = 10006;
// Neither control of the template has this identifier, so a lookup of it in the dialog finds no
// window.
constexpr int kAbsent = 4242;

// The built-in names exactly as the combo shows them. The tests below pair them with codes and
// extensions: CALS is 1000 and MIL, G4 is 1001 and TIF, Grayscale is 1002 and TIF.
const char kCals[] = "CALS Type I MIL";
const char kG4[] = "TIFF LSB - CCITT G4";
const char kGray[] = "TIFF MSB - Grayscale";
// The blanks inside the brackets and at the end are part of the text and must stay, since the list
// items are compared with it exactly. Its code is -2.
const char kKeepFile[] = "TIFF LSB - RAW( DISK ) ";

// A dialog template in memory: a drop-down list and an edit field.
class DialogTemplate {
public:
    // Writes the words in the order a DLGTEMPLATE requires: style, extended style, control count,
    // position and size, then menu, class and title. That makes 12 words before the first control.
    DialogTemplate() {
        // Without DS_SETFONT no font size or typeface follows the title. Adding that style would
        // oblige the constructor to write both. WS_VISIBLE is left out too, so the dialog stays
        // off the screen.
        Dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
        Dword(0);
        // Must equal the number of Control calls below, because Windows reads that many items from
        // the memory after the header.
        words_.push_back(2);  // controls
        for (WORD v : {0, 0, 220, 120}) words_.push_back(v);
        for (int i = 0; i < 3; ++i) words_.push_back(0);  // no menu, standard class, no title
        // 0x0085 is the predefined atom of the combo box class and 0x0081 that of the edit class.
        // The height of 80 includes the dropped list. Without CBS_SORT the items keep the order in
        // which they were added.
        Control(kCombo, 0x0085, CBS_DROPDOWNLIST | WS_VSCROLL, 80);
        Control(kEdit, 0x0081, ES_AUTOHSCROLL | WS_BORDER, 12);
    }
    // The pointer leads into the vector, so it is good as long as this object lives and no more
    // words are added.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    // Low word first, as a DWORD lies in memory on Windows.
    void Dword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void Control(WORD id, WORD classAtom, DWORD style, WORD height) {
        // Counting words is enough, as two make a DWORD. The header ends at 12, so the combo needs
        // no filler; its 13 words end at 25, and the edit field gets one and starts at 26.
        if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD boundary
        Dword(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        Dword(0);
        for (WORD v : {WORD(8), WORD(id == kCombo ? 8 : 30), WORD(200), height}) words_.push_back(v);
        words_.push_back(id);
        // 0xFFFF announces that the next word is a class atom; any other non-zero value would be
        // read as the start of a class name.
        words_.push_back(0xFFFF);
        words_.push_back(classAtom);
        words_.push_back(0);  // no text
        words_.push_back(0);  // no creation data
    }
    std::vector<WORD> words_;
};

// TRUE for WM_INITDIALOG lets the system set the focus; FALSE for other messages leaves them to
// the default dialog handling.
INT_PTR CALLBACK PlainDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Gives each test a cleared settings record, a test driver and, on request, a dialog. The
// settings, the host data and the driver table outlive a test, so SetUp and TearDown must put them
// back.
class FormatSettings : public ::testing::Test {
protected:
    void SetUp() override {
        HST_Reset();
        testsupport::ApplyHostReading();
        // The record is global; clearing it whole keeps formats and extensions of an earlier test
        // from showing up here.
        memset(&Settings(), 0, sizeof(ScanSettings));
        ScanSettings& s = Settings();
        s.ImageIgnore = 1;  // the built-in list unless a test offers the host's
        // These lists sort the host's format codes by raster type: 1, 2 and 3 belong to type 1, 6
        // and 7 to type 2. A code in neither, such as 50, is not offered.
        CopyText(s.BilevelFormatList, "1, 2, 3");
        CopyText(s.GrayscaleFormatList, "6, 7");
    }
    // Runs before the fixture's members are destroyed, so the window goes while its template and
    // the driver still exist.
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
        // An empty record in its place: later tests see no format named by the host.
        if (SCN_GetInitialParamaters()) SCN_SetInitialParamaters(RawHostBlock(kInitialParameterWords * 4));
        // The test driver goes with the test; no slot may point into it.
        DriverTable() = ScanDriverTable{};
    }

    // Creates the dialog at the first call and returns the same window afterwards, or null if
    // creation failed. The helpers below use dialog_ directly, so a test that needs the controls
    // must call this first.
    HWND Dialog() {
        if (!dialog_) dialog_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), template_.Get(), nullptr,
                                                            PlainDlgProc, 0);
        return dialog_;
    }
    // Reads the list texts in display order.
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        int n = static_cast<int>(SendDlgItemMessageA(dialog_, kCombo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT takes no buffer size, so the array has to be longer than the longest
            // item a test adds.
            char text[300] = "";
            SendDlgItemMessageA(dialog_, kCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // Reads the format code stored with each item, in the same order as Items, so that both
    // results can be compared position by position.
    std::vector<int32_t> ItemCodes() {
        std::vector<int32_t> out;
        int n = static_cast<int>(SendDlgItemMessageA(dialog_, kCombo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<int32_t>(SendDlgItemMessageA(dialog_, kCombo, CB_GETITEMDATA, i, 0)));
        return out;
    }
    std::string Selection() {
        LRESULT sel = SendDlgItemMessageA(dialog_, kCombo, CB_GETCURSEL, 0, 0);
        // The marker lets a table of expected texts also say that nothing is selected.
        if (sel == CB_ERR) return "<none>";
        char text[300] = "";
        SendDlgItemMessageA(dialog_, kCombo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Selects as a user would, but CB_SELECTSTRING sends no CBN_SELCHANGE, so a test calls
    // OnFormatSelected itself. The search runs from the top, ignores case and accepts an item that
    // merely begins with the text; without a hit the selection stays.
    void Choose(const char* item) {
        SendDlgItemMessageA(dialog_, kCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
    }
    std::string EditText() {
        char text[300] = "";
        GetDlgItemTextA(dialog_, kEdit, text, sizeof text);
        return text;
    }
    // Gives the module the test driver's entry points.
    void BindDriver() { ASSERT_EQ(BindScanDriver(driver_.Module(), DriverTable()), 1); }
    // The size is in bytes, while the result is used as 32-bit words; hence callers multiply their
    // word count by 4.
    static uint32_t* RawHostBlock(size_t bytes) {
        return static_cast<uint32_t*>(RMM_CallocName(1, static_cast<UINT>(bytes), "host", 1));
    }
    // The host's initial parameters, naming a raster format by their seventh word.
    void NameInitialFormat(const char* name) {
        uint32_t* block = RawHostBlock(kInitialParameterWords * 4);
        char* text = static_cast<char*>(RMM_CallocName(1, 64, "host", 2));
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(block && text);
        // The name is copied within the 64 bytes allocated above, terminator included.
        CopyTextN(text, 64, name);
        block[kInitFormatName] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
        ASSERT_EQ(SCN_SetInitialParamaters(block), 0);
    }
    // Clearing ImageIgnore turns the combo from the built-in list to the formats given here. Call
    // it before FillFormatCombo.
    void OfferHostFormats(const std::vector<HST_Format>& formats) {
        HST_SetDefaults(0, formats.data(), static_cast<int>(formats.size()));
        Settings().ImageIgnore = 0;
    }

    DialogAnswerer boxes_;  // none of these shows a box
    TestDriver driver_;
    DialogTemplate template_;
    // Null until Dialog() is called; TearDown uses that to see whether there is a window to
    // destroy.
    HWND dialog_ = nullptr;
};

// ---- Format and extension by raster type ----

TEST_F(FormatSettings, RasterFormatGoesToTheFieldOfTheRasterType) {
    // Type 1 stores the format in the bilevel field and type 2 in the grayscale field. For 0 and 3
    // the result is 0 and both fields stay, yet the current format still changes.
    struct Case { int32_t type; int result; int32_t bilevel, grayscale; } cases[] = {
        {1, 1, 1001, 22}, {2, 1, 11, 1001}, {0, 0, 11, 22}, {3, 0, 11, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ScanSettings& s = Settings();
        s.CurrentRasterType = c.type;
        s.CurrentRasterFormat = 0;
        // The two starting values differ from each other and from 1001, so a write to the wrong
        // field shows.
        s.BilevelFormat = 11;
        s.GrayscaleFormat = 22;
        EXPECT_EQ(SetRasterFormat(1001), c.result);
        EXPECT_EQ(s.CurrentRasterFormat, 1001);
        EXPECT_EQ(s.BilevelFormat, c.bilevel);
        EXPECT_EQ(s.GrayscaleFormat, c.grayscale);
    }
}

TEST_F(FormatSettings, SaveExtensionGoesToTheFieldOfTheRasterType) {
    // The same rule as for the format: with type 2, "TIF" replaces "GRY" and "BIL" stays; with
    // type 3 the current extension alone becomes "TIF".
    struct Case { int32_t type; int result; const char* bilevel; const char* grayscale; } cases[] = {
        {1, 1, "TIF", "GRY"}, {2, 1, "BIL", "TIF"}, {0, 0, "BIL", "GRY"}, {3, 0, "BIL", "GRY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ScanSettings& s = Settings();
        s.CurrentRasterType = c.type;
        CopyText(s.CurrentSaveExt, "OLD");
        CopyText(s.BilevelSaveExt, "BIL");
        CopyText(s.GrayscaleSaveExt, "GRY");
        EXPECT_EQ(SetSaveExtension("TIF"), c.result);
        EXPECT_STREQ(s.CurrentSaveExt, "TIF");
        EXPECT_STREQ(s.BilevelSaveExt, c.bilevel);
        EXPECT_STREQ(s.GrayscaleSaveExt, c.grayscale);
    }
}

TEST_F(FormatSettings, RasterTypeFromTheDriverBringsItsFormatAndExtension) {
    BindDriver();
    // In the first row the driver reports type 1, so 1000 and "MIL" are copied from the bilevel
    // fields over 5 and "OLD". The last row reports 2 but answers 0, so the reported type must be
    // ignored.
    struct Case { int32_t answer, reported, type, format; const char* ext; } cases[] = {
        {1, 1, 1, 1000, "MIL"},
        {1, 2, 2, 32, "GRY"},
        {1, 3, 3, 5, "OLD"},  // another type changes nothing else
        {0, 2, 7, 5, "OLD"},  // the driver has no answer: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + "/" + std::to_string(c.reported));
        ScanSettings& s = Settings();
        // 7 is a type that no row reports, so an unchanged value cannot be mistaken for one taken
        // from the driver.
        s.CurrentRasterType = 7;
        s.CurrentRasterFormat = 5;
        CopyText(s.CurrentSaveExt, "OLD");
        s.BilevelFormat = 1000;
        CopyText(s.BilevelSaveExt, "MIL");
        s.GrayscaleFormat = 32;
        CopyText(s.GrayscaleSaveExt, "GRY");
        driver_.SetResult(22, c.answer);
        driver_.SetRasterType(c.reported);
        UpdateRasterType();
        EXPECT_EQ(s.CurrentRasterType, c.type);
        EXPECT_EQ(s.CurrentRasterFormat, c.format);
        EXPECT_STREQ(s.CurrentSaveExt, c.ext);
        // The fields kept per type are the source of the copy here and must come out as they went
        // in.
        EXPECT_EQ(s.BilevelFormat, 1000);
        EXPECT_STREQ(s.BilevelSaveExt, "MIL");
        EXPECT_EQ(s.GrayscaleFormat, 32);
        EXPECT_STREQ(s.GrayscaleSaveExt, "GRY");
    }
}

// ---- Paths ----

TEST_F(FormatSettings, SplitPathSetsSavePathNameAndExtension) {
    // The name begins after the last backslash or the drive's colon, and an extension is sought in
    // that part. So the dot in "C:\A.B\NAME" starts none, and "E:PAGE.MIL" gives "E:", "PAGE" and
    // "MIL".
    struct Case { const char* path; const char* savePath; const char* name; const char* ext; } cases[] = {
        {"C:\\OUT\\PAGE7.TIF", "C:\\OUT", "PAGE7", "TIF"},
        {"PAGE8.MIL", "C:\\KEEP", "PAGE8", "MIL"},  // a bare name keeps the save path
        {"C:\\NAME.TIF", "C:\\", "NAME", "TIF"},     // a drive keeps its backslash
        {"D:\\DIR\\NOEXT", "D:\\DIR", "NOEXT", ""},
        {"C:\\A.B\\NAME", "C:\\A.B", "NAME", ""},
        {"E:PAGE.MIL", "E:", "PAGE", "MIL"},
    };
    // Each path runs under both types, as the extension also goes to the field of the type in
    // force.
    for (int32_t type : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " type " + std::to_string(type));
            ScanSettings& s = Settings();
            s.CurrentRasterType = type;
            // Set again for each case, since the one before has overwritten the record.
            CopyText(s.SavePath, "C:\\KEEP");
            CopyText(s.FileName, "OLDNAME");
            CopyText(s.CurrentSaveExt, "OLD");
            CopyText(s.BilevelSaveExt, "BIL");
            CopyText(s.GrayscaleSaveExt, "GRY");
            SplitPathIntoSettings(c.path);
            EXPECT_STREQ(s.SavePath, c.savePath);
            EXPECT_STREQ(s.FileName, c.name);
            EXPECT_STREQ(s.CurrentSaveExt, c.ext);
            // A path without an extension empties the field: "D:\DIR\NOEXT" turns "BIL" into ""
            // for type 1 instead of keeping it.
            EXPECT_STREQ(s.BilevelSaveExt, type == 1 ? c.ext : "BIL");
            EXPECT_STREQ(s.GrayscaleSaveExt, type == 2 ? c.ext : "GRY");
        }
    }
}

TEST_F(FormatSettings, JoinSettingsPathBuildsTheFullName) {
    // A backslash is added unless the path is empty or already ends in one. The current extension
    // replaces that of the name, "PAGE.MIL" becoming "PAGE.TIF", whereas CompleteFilePath keeps
    // it; an empty extension leaves no dot.
    struct Case { const char* savePath; const char* name; const char* ext; const char* full; } cases[] = {
        {"C:\\SCANS", "SCAN0001", "TIF", "C:\\SCANS\\SCAN0001.TIF"},
        {"C:\\SCANS", "SCAN0001", "", "C:\\SCANS\\SCAN0001"},
        {"C:\\", "SCAN0001", "TIF", "C:\\SCAN0001.TIF"},
        {"C:\\SCANS", "PAGE.MIL", "TIF", "C:\\SCANS\\PAGE.TIF"},
        {"", "SCAN0001", "TIF", "SCAN0001.TIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        ScanSettings& s = Settings();
        CopyText(s.SavePath, c.savePath);
        CopyText(s.FileName, c.name);
        CopyText(s.CurrentSaveExt, c.ext);
        char out[260];
        // With no zero byte in the buffer beforehand, a missing terminator would make the
        // comparison fail.
        memset(out, '#', sizeof out);
        JoinSettingsPath(out);
        EXPECT_STREQ(out, c.full);
    }
}

// ---- The format combo box ----

TEST_F(FormatSettings, ComboOffersTheFormatsOfTheRasterType) {
    struct Case {
        int32_t type, format;
        std::vector<std::string> items;
        std::vector<int32_t> codes;
        const char* selected;
        int result;
        const char* ext;
    } cases[] = {
        {1, 1000, {kCals, kG4}, {1000, 1001}, kCals, 1, "MIL"},
        {1, 1001, {kCals, kG4}, {1000, 1001}, kG4, 1, "TIF"},
        {2, 1002, {kGray}, {1002}, kGray, 1, "TIF"},
        {1, 1002, {kCals, kG4}, {1000, 1001}, "<none>", 0, "OLD"},  // the format is not offered
    };
    ASSERT_NE(Dialog(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.format));
        ScanSettings& s = Settings();
        s.CurrentRasterType = c.type;
        s.CurrentRasterFormat = c.format;
        CopyText(s.CurrentSaveExt, "OLD");
        CopyText(s.BilevelSaveExt, "OLD");
        CopyText(s.GrayscaleSaveExt, "OLD");
        // The fill must empty the list first; otherwise this item, or those of the previous case,
        // would appear in Items().
        SendDlgItemMessageA(dialog_, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Stale"));
        EXPECT_EQ(FillFormatCombo(dialog_, kCombo), c.result);
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(ItemCodes(), c.codes);
        EXPECT_EQ(Selection(), c.selected);
        EXPECT_STREQ(s.CurrentSaveExt, c.ext);
        // A successful selection writes the extension to the current field and to that of the
        // type; the failed one leaves "OLD" in both.
        EXPECT_STREQ(c.type == 1 ? s.BilevelSaveExt : s.GrayscaleSaveExt, c.ext);
        // A fill does not replace a format it cannot offer: with type 1 and 1002 it returns 0,
        // selects nothing and leaves 1002 in the settings.
        EXPECT_EQ(s.CurrentRasterFormat, c.format);
    }
}

TEST_F(FormatSettings, ComboOfTheHostFormatsSelectsByTheItemsCode) {
    // With type 2 the list takes codes 6 and 7; "Mono" with code 2 stands between them to show
    // that it is skipped and the order kept.
    OfferHostFormats({{"Gray", "GRY", 6}, {"Mono", "MON", 2}, {"Deep", "DEP", 7}});
    ASSERT_NE(Dialog(), nullptr);
    ScanSettings& s = Settings();
    s.CurrentRasterType = 2;
    s.CurrentRasterFormat = -2;
    // The keep-file entry and the grayscale host formats; host names keep their leading blank.
    EXPECT_EQ(FillFormatCombo(dialog_, kCombo), 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{kKeepFile, " Gray", " Deep"}));
    EXPECT_EQ(ItemCodes(), (std::vector<int32_t>{-2, 6, 7}));
    EXPECT_EQ(Selection(), kKeepFile);
    EXPECT_STREQ(s.GrayscaleSaveExt, "TIF");

    // The code is looked up in the item data, not used as a position: 7 belongs to the third item.
    EXPECT_EQ(SelectFormatInCombo(dialog_, kCombo, 7), 1);
    EXPECT_EQ(Selection(), " Deep");
    EXPECT_STREQ(s.CurrentSaveExt, "DEP");
    EXPECT_STREQ(s.GrayscaleSaveExt, "DEP");
    // A failed search leaves the earlier selection and extension in force.
    EXPECT_EQ(SelectFormatInCombo(dialog_, kCombo, 2), 0);  // a bilevel format is not in the list
    EXPECT_EQ(Selection(), " Deep");
    EXPECT_STREQ(s.CurrentSaveExt, "DEP");

    // An empty list is a plain failure with result 0.
    SendDlgItemMessageA(dialog_, kCombo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SelectFormatInCombo(dialog_, kCombo, 7), 0);
}

TEST_F(FormatSettings, ComboTakesTheFormatTheHostNames) {
    OfferHostFormats({{"Gray", "GRY", 6}, {"Deep", "DEP", 7}});
    ASSERT_NE(Dialog(), nullptr);
    ScanSettings& s = Settings();
    s.CurrentRasterType = 2;
    // Both fields start at 6, so the later change to -2 can be seen in each.
    s.CurrentRasterFormat = s.GrayscaleFormat = 6;
    NameInitialFormat("No Such Format");  // not a name of the host's: the format stays
    EXPECT_EQ(FillFormatCombo(dialog_, kCombo), 1);
    EXPECT_EQ(Selection(), " Gray");
    EXPECT_EQ(s.GrayscaleFormat, 6);

    // This differs from the list's text in case and in the placing of blanks, and still counts as
    // the same name. The named format then takes precedence over the 6 in the settings.
    NameInitialFormat("tiff lsb - raw (disk)");
    EXPECT_EQ(FillFormatCombo(dialog_, kCombo), 1);
    EXPECT_EQ(Selection(), kKeepFile);
    EXPECT_EQ(s.CurrentRasterFormat, -2);
    EXPECT_EQ(s.GrayscaleFormat, -2);
    EXPECT_STREQ(s.GrayscaleSaveExt, "TIF");
}

TEST_F(FormatSettings, SelectedFormatIsFoundByItsExactName) {
    ASSERT_NE(Dialog(), nullptr);
    Settings().CurrentRasterType = 1;
    Settings().CurrentRasterFormat = 1000;
    ASSERT_EQ(FillFormatCombo(dialog_, kCombo), 1);
    // Not a valid position, so the first check cannot pass unless the call stores one.
    int position = -1;
    // Positions are those of the whole list, whose first entry is the grayscale one.
    Choose(kG4);
    // In the combo G4 is item 1, but in the whole list it comes third, after Grayscale and CALS,
    // so the position is 2. A caller must not use it as a combo index.
    EXPECT_EQ(SelectedFormatIndex(dialog_, kCombo, &position), 1);
    EXPECT_EQ(position, 2);
    Choose(kCals);
    EXPECT_EQ(SelectedFormatIndex(dialog_, kCombo, &position), 1);
    EXPECT_EQ(position, 1);
    // CB_ADDSTRING returns the new item's index, which is needed to select it: Choose ignores case
    // and would stop at the upper-case entry. The result 0 shows that the lookup by name respects
    // case.
    LRESULT lower = SendDlgItemMessageA(dialog_, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("tiff lsb - ccitt g4"));
    SendDlgItemMessageA(dialog_, kCombo, CB_SETCURSEL, lower, 0);
    EXPECT_EQ(SelectedFormatIndex(dialog_, kCombo, &position), 0);
    // An index of -1 clears the selection.
    SendDlgItemMessageA(dialog_, kCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(SelectedFormatIndex(dialog_, kCombo, &position), 0);
    EXPECT_EQ(SelectedFormatIndex(dialog_, kAbsent, &position), 0);
}

TEST_F(FormatSettings, ChoosingAFormatChangesTheNameAndTheSettings) {
    // An extension counts from the last dot of the name part, so "PAGE.A.MIL" loses "MIL" alone
    // and the dot in "DIR.X" is passed over. A name without one gets it appended, even an empty
    // name.
    struct Case { const char* before; const char* after; } cases[] = {
        {"SCAN0001.MIL", "SCAN0001.TIF"},
        {"SCAN0001", "SCAN0001.TIF"},
        {"PAGE.A.MIL", "PAGE.A.TIF"},
        {"C:\\OUT\\P.MIL", "C:\\OUT\\P.TIF"},
        {"C:\\DIR.X\\NAME", "C:\\DIR.X\\NAME.TIF"},
        {"D:NAME.MIL", "D:NAME.TIF"},
        {"", ".TIF"},
    };
    ASSERT_NE(Dialog(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ScanSettings& s = Settings();
        s.CurrentRasterType = 1;
        // The previous case ended at 1001 and "TIF", so each starts again from CALS; the fill
        // below then selects that item.
        s.CurrentRasterFormat = s.BilevelFormat = 1000;
        s.GrayscaleFormat = 1002;
        CopyText(s.CurrentSaveExt, "MIL");
        CopyText(s.BilevelSaveExt, "MIL");
        CopyText(s.GrayscaleSaveExt, "GRY");
        ASSERT_EQ(FillFormatCombo(dialog_, kCombo), 1);
        SetDlgItemTextA(dialog_, kEdit, c.before);
        Choose(kG4);
        EXPECT_EQ(OnFormatSelected(dialog_, kCombo, kEdit), 1);
        EXPECT_EQ(EditText(), c.after);
        EXPECT_EQ(s.CurrentRasterFormat, 1001);
        EXPECT_EQ(s.BilevelFormat, 1001);
        EXPECT_STREQ(s.CurrentSaveExt, "TIF");
        EXPECT_STREQ(s.BilevelSaveExt, "TIF");
        // The choice was made under type 1, so the grayscale pair must keep its values.
        EXPECT_EQ(s.GrayscaleFormat, 1002);
        EXPECT_STREQ(s.GrayscaleSaveExt, "GRY");
    }
}

TEST_F(FormatSettings, ChoosingAHostFormatTakesItsExtension) {
    OfferHostFormats({{"Alpha", "AAA", 1}, {"Beta", "BBB", 2}, {"Wide", "WWW", 50}});
    ASSERT_NE(Dialog(), nullptr);
    ScanSettings& s = Settings();
    s.CurrentRasterType = 1;
    // Code 1 is in the list, which lets the fill succeed with "Alpha" selected.
    s.CurrentRasterFormat = 1;
    ASSERT_EQ(FillFormatCombo(dialog_, kCombo), 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{" Alpha", " Beta"}));  // 50 is offered for neither type
    SetDlgItemTextA(dialog_, kEdit, "SCAN0001.AAA");
    // The leading blank is needed, because the search compares from the first character of the
    // item.
    Choose(" Beta");
    EXPECT_EQ(OnFormatSelected(dialog_, kCombo, kEdit), 1);
    EXPECT_EQ(EditText(), "SCAN0001.BBB");
    EXPECT_EQ(s.BilevelFormat, 2);
    EXPECT_STREQ(s.BilevelSaveExt, "BBB");
}

TEST_F(FormatSettings, ChoosingWithoutEditSelectionOrRasterType) {
    ASSERT_NE(Dialog(), nullptr);
    ScanSettings& s = Settings();
    s.CurrentRasterType = 1;
    s.CurrentRasterFormat = s.BilevelFormat = 1000;
    // The steps below build on each other: the last one expects the bilevel values that the first
    // one stored.
    ASSERT_EQ(FillFormatCombo(dialog_, kCombo), 1);
    SetDlgItemTextA(dialog_, kEdit, "SCAN0001.MIL");

    // No edit control: only the settings change.
    Choose(kG4);
    EXPECT_EQ(OnFormatSelected(dialog_, kCombo, kAbsent), 1);
    EXPECT_EQ(EditText(), "SCAN0001.MIL");
    EXPECT_EQ(s.BilevelFormat, 1001);
    EXPECT_STREQ(s.BilevelSaveExt, "TIF");

    // No selection: nothing changes.
    SendDlgItemMessageA(dialog_, kCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The edit field exists this time, yet without a selection neither it nor the settings are
    // touched.
    EXPECT_EQ(OnFormatSelected(dialog_, kCombo, kEdit), 0);
    EXPECT_EQ(EditText(), "SCAN0001.MIL");
    EXPECT_EQ(s.CurrentRasterFormat, 1001);

    // No raster type in force: the current fields change, the result says 0.
    s.CurrentRasterType = 0;
    // The combo still holds the items filled in for type 1, so an item can be chosen although the
    // type is now 0.
    Choose(kCals);
    EXPECT_EQ(OnFormatSelected(dialog_, kCombo, kEdit), 0);
    EXPECT_EQ(EditText(), "SCAN0001.MIL");
    EXPECT_EQ(s.CurrentRasterFormat, 1000);
    EXPECT_STREQ(s.CurrentSaveExt, "MIL");
    // These are left from the first step: without a type, 1000 and "MIL" reach the current fields
    // and go no further.
    EXPECT_EQ(s.BilevelFormat, 1001);
    EXPECT_STREQ(s.BilevelSaveExt, "TIF");
}

}  // namespace
