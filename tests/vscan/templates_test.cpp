// The dialog templates the module looks up in the driver's resource module:
// every control it addresses is there, of the right kind, and laid out so
// that nothing overlaps.
#include <string>
#include <vector>

#include "vscan_library.h"

namespace vscantest {
namespace {

// Mismatch turns each value into a window class and a style test. A value added here needs a case
// there too: without one, `ok` stays false and every control of that kind is reported.
enum class Kind { DefaultOrPush, Check, Radio, Edit, NumberEdit, DropDownList, Static, ListBox };

struct Control {
    int id;
    Kind kind;
};

// Both SCANDLG1 and SCANDLG2 are checked against this one table, so an ID listed here has to be in
// both templates. A control that a template has but the table lacks is not reported; only the
// layout check sees it.
const Control kScanDialog[] = {
    {1, Kind::DefaultOrPush},     {2, Kind::DefaultOrPush},     {10000, Kind::DefaultOrPush},
    {10001, Kind::DefaultOrPush}, {10002, Kind::DefaultOrPush}, {10004, Kind::DefaultOrPush},
    {10005, Kind::Check},         {10006, Kind::Edit},          {10007, Kind::Static},
    {10008, Kind::DropDownList},  {10010, Kind::DropDownList},  {10019, Kind::Check},
    {1059, Kind::Check},          {1060, Kind::Check},          {1061, Kind::Check},
    {1001, Kind::DropDownList},   {1005, Kind::DropDownList},   {1007, Kind::DropDownList},
    {1009, Kind::DropDownList},   {1011, Kind::NumberEdit},     {1014, Kind::NumberEdit},
    {1017, Kind::NumberEdit},     {1020, Kind::NumberEdit},     {1023, Kind::Check},
    {1024, Kind::Check},          {1051, Kind::Check},          {1053, Kind::Check},
    {1025, Kind::Radio},          {1026, Kind::Radio},
};
const Control kScanOptions[] = {
    {1, Kind::DefaultOrPush}, {2, Kind::DefaultOrPush}, {10003, Kind::DropDownList}, {10009, Kind::Check},
    {10011, Kind::Edit},      {10012, Kind::Edit},      {10013, Kind::Radio},        {10014, Kind::Radio},
    {10015, Kind::Radio},     {10016, Kind::Radio},     {10017, Kind::Check},        {10018, Kind::Check},
    {2001, Kind::Edit},
};
const Control kSetupOptions[] = {
    {1, Kind::DefaultOrPush}, {2, Kind::DefaultOrPush},   {2101, Kind::ListBox},
    {2102, Kind::Check},      {2103, Kind::DropDownList}, {2104, Kind::NumberEdit},
};

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the initial focus, and zero for
// everything else leaves the default handling in place. No control is altered here, so the checks
// see what the template itself produced.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// If GetClassNameA fails, the buffer keeps its initial empty string, which matches none of the
// class names compared below.
std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Why a control is not of its kind; empty when it is.
std::string Mismatch(HWND control, Kind kind) {
    LONG style = GetWindowLongA(control, GWL_STYLE);
    std::string cls = ClassOf(control);
    // The button type is a number in the low bits, not a set of flags, so it has to be masked out
    // and compared whole. BS_AUTOCHECKBOX is 3, for example, which shares a bit with
    // BS_DEFPUSHBUTTON, 1.
    LONG button = style & BS_TYPEMASK;
    bool ok = false;
    switch (kind) {
        case Kind::DefaultOrPush:
            ok = cls == "Button" && (button == BS_PUSHBUTTON || button == BS_DEFPUSHBUTTON);
            break;
        case Kind::Check: ok = cls == "Button" && button == BS_AUTOCHECKBOX; break;
        case Kind::Radio: ok = cls == "Button" && button == BS_AUTORADIOBUTTON; break;
        // ES_NUMBER is not tested here, so a numeric field also passes as Edit; use NumberEdit
        // where the digit restriction matters.
        case Kind::Edit: ok = cls == "Edit" && !(style & ES_READONLY); break;
        case Kind::NumberEdit: ok = cls == "Edit" && (style & ES_NUMBER); break;
        // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together, so
        // testing single bits would let the other two combo styles through.
        case Kind::DropDownList: ok = cls == "ComboBox" && (style & 3) == CBS_DROPDOWNLIST; break;
        case Kind::Static: ok = cls == "Static"; break;
        case Kind::ListBox: ok = cls == "ListBox" && (style & LBS_NOTIFY); break;
    }
    return ok ? "" : "class " + cls + ", style " + std::to_string(style);
}

class Templates_ : public VscanTest {
protected:
    // The template as the module finds it: a dialog resource named by text.
    HWND Create(const char* name) {
        HRSRC found = FindResourceA(drv_.Module(), name, RT_DIALOG);
        EXPECT_NE(found, nullptr) << name;
        if (!found) return nullptr;
        // The resource memory belongs to the loaded module and is not freed here; the pointer is
        // good only while drv_ keeps the DLL loaded.
        const void* bytes = LockResource(LoadResource(drv_.Module(), found));
        const WORD* words = static_cast<const WORD*>(bytes);
        // An extended template starts with the words 1 and 0xFFFF, where a plain one starts with
        // its style. These are EXPECT checks, so creation is still tried after a mismatch.
        EXPECT_EQ(words[0], 1) << name << ": DIALOGEX version";
        EXPECT_EQ(words[1], 0xFFFF) << name << ": DIALOGEX signature";
        // The dialog is modeless: the call returns its handle at once, and the window lives until
        // TearDown destroys it.
        HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(bytes),
                                                 nullptr, PlainProc, 0);
        EXPECT_NE(dialog, nullptr) << name << ", error " << GetLastError();
        if (dialog) windows_.push_back(dialog);
        return dialog;
    }
    // Runs before the fixture's members are destroyed, so the dialogs are gone by the time drv_
    // unloads the DLL.
    void TearDown() override {
        for (HWND w : windows_) DestroyWindow(w);
    }
    template <size_t N>
    void ExpectControls(HWND dialog, const Control (&controls)[N]) {
        for (const Control& c : controls) {
            HWND control = GetDlgItem(dialog, c.id);
            EXPECT_NE(control, nullptr) << "control " << c.id;
            // A missing control is reported once and skipped, so the rest of the table is still
            // checked.
            if (control) {
                EXPECT_EQ(Mismatch(control, c.kind), "") << "control " << c.id;
            }
        }
    }
    // Every control inside the client area, none over another (group boxes frame others).
    void ExpectTidyLayout(HWND dialog) {
        RECT client;
        GetClientRect(dialog, &client);
        std::vector<std::pair<int, RECT>> placed;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassOf(child) == "Button" && (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) continue;
            RECT r;
            GetWindowRect(child, &r);
            // GetWindowRect gives screen coordinates. Mapping the RECT as two points brings it
            // into the dialog's client coordinates, which the comparison with `client` needs.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            int id = GetDlgCtrlID(child);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << "control " << id << " leaves the dialog";
            // Only controls placed earlier are compared, so each pair is tested once. Shared edges
            // are no overlap: a control ending at x = 50 and another starting at x = 50 pass,
            // because a RECT excludes its right and bottom edges.
            for (const auto& other : placed) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &r, &other.second)) << "controls " << id << " and " << other.first;
            }
            placed.emplace_back(id, r);
        }
    }
    std::vector<HWND> windows_;
};

TEST_F(Templates_, BothScanDialogsHoldEveryControlTheModuleAndTheDriverUse) {
    for (const char* name : {"SCANDLG1", "SCANDLG2"}) {
        SCOPED_TRACE(name);
        HWND dialog = Create(name);
        // Leaves the whole test, not just this round of the loop; the helpers below need a real
        // window.
        ASSERT_NE(dialog, nullptr);
        ExpectControls(dialog, kScanDialog);
        ExpectTidyLayout(dialog);
        // One radio group: choosing one mode clears the other.
        EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 1025), FALSE), GetDlgItem(dialog, 1026));
        // Stepping on from 1026 must wrap round to 1025, which shows that no further button
        // follows in the group.
        EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 1026), FALSE), GetDlgItem(dialog, 1025));
    }
    EXPECT_EQ(FindResourceA(drv_.Module(), "SCANDLG3", RT_DIALOG), nullptr);  // the list offers two layouts
}

TEST_F(Templates_, TheTwoLayoutsDiffer) {
    HWND full = Create("SCANDLG1"), compact = Create("SCANDLG2");
    ASSERT_TRUE(full && compact);
    RECT a, b;
    GetWindowRect(full, &a);
    GetWindowRect(compact, &b);
    // Compares outer window areas and asks for more than one and a half times. Multiplying by 3
    // before halving keeps the integer arithmetic exact enough: a compact area of 120000 needs a
    // full one above 180000.
    EXPECT_GT((a.right - a.left) * (a.bottom - a.top), (b.right - b.left) * (b.bottom - b.top) * 3 / 2);
}

TEST_F(Templates_, OptionDialogsHoldTheirControls) {
    HWND options = Create("SCANOPTIONS");
    ASSERT_NE(options, nullptr);
    ExpectControls(options, kScanOptions);
    ExpectTidyLayout(options);
    // The rotation buttons form one group, in the order 0, 270, 180, 90.
    HWND button = GetDlgItem(options, 10013);
    // Each step starts from the button the last one reached, beginning at 10013. Ending the list
    // with 10013 checks that the group closes on itself.
    for (int id : {10014, 10015, 10016, 10013}) {
        button = GetNextDlgGroupItem(options, button, FALSE);
        EXPECT_EQ(GetDlgCtrlID(button), id);
    }

    HWND setup = Create("SETUPOPTIONS");
    ASSERT_NE(setup, nullptr);
    ExpectControls(setup, kSetupOptions);
    ExpectTidyLayout(setup);
}

}  // namespace
}  // namespace vscantest
