// Scan parameters through ordinals 25 and 26: the driver's own identifiers,
// and its controls' identifiers, which it answers only while no scan dialog
// is there for the module to work.
#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "vscan_library.h"

namespace vscantest {
namespace {

using Parameters_ = VscanTest;

constexpr int32_t kHandled = 0;

// The test thread's hook; the dialog procedure has no other way to reach it.
DrvScanDialogHook g_hook;
INT_PTR CALLBACK HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_hook ? g_hook(dialog, message, wParam, lParam) : FALSE;
}

TEST_F(Parameters_, SetThenGetWithoutADialog) {
    ASSERT_EQ(Configure("Scanner=1\r\nTestPages=3\r\n"), 1);
    struct Case {
        int32_t id;
        const char* value;
        int32_t setResult;
        const char* got;  // null: get not checked
    } cases[] = {
        {301, "virtual flat", kHandled, "Virtual Flatbed 300 dpi"},
        {310, "600", 1, "300 dpi"},  // the flatbed has no such item
        {310, "15", kHandled, "150 dpi"},
        {301, "Virtual Feeder", kHandled, "Virtual Feeder (ADF)"},
        {310, "600", kHandled, "600 dpi"},
        {311, "a4", kHandled, "A4 (210 x 297 mm)"},
        {351, "built", kHandled, "Built-in test page"},
        {352, "black", kHandled, "Black and white"},
        {321, "300", kHandled, "255"},
        {322, "abc", 1, "128"},
        {323, "40", kHandled, "40"},
        {324, "0", kHandled, "3"},
        {320, "adaptive area", kHandled, "ADAPTIVE AREA"},
        {320, "sideways", 1, "ADAPTIVE AREA"},
        {326, "on", kHandled, "ON"},
        {326, "TOGGLE", kHandled, "OFF"},
        {361, "maybe", 1, "OFF"},
        {901, "C:\\stack", kHandled, "C:\\stack"},
        {902, "file", kHandled, "FILE"},
        {902, "fax", 1, "FILE"},
        {904, "TOGGLE", kHandled, "OFF"},
        {903, "5", 1, "3"},  // read only: the feeder holds three test pages
        {999, "x", 1, nullptr},
        {10310, "x", 1, "75 dpi,100 dpi,150 dpi,200 dpi,300 dpi,400 dpi,600 dpi"},
        {10352, "x", 1, "Black and white,Grayscale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.value);
        EXPECT_EQ(drv_.SetParam(c.id, c.value), c.setResult);
        if (!c.got) continue;
        char out[kScannerEntryBytes];
        memset(out, 0xCC, sizeof out);
        out[0] = '\0';
        ASSERT_EQ(drv_.GetParam(c.id, out), kHandled);
        EXPECT_STREQ(out, c.got);
    }
    char out[64] = "";
    EXPECT_NE(drv_.GetParam(999, out), kHandled);
    // What the parameters set is what the driver works with.
    int32_t type = 0;
    drv_.RasterType(&type);
    EXPECT_EQ(type, 1);
    {
        testsupport::DialogAnswerer boxes;
        boxes.ExpectBox("Virtual Scanner", "The scanner is offline.\nSwitch it on in Setup Options.", IDOK);
        EXPECT_FALSE(OpenScanner());
    }
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_EQ(Key("Resolution"), "600");
    EXPECT_EQ(Key("Delivery"), "File");
}

TEST_F(Parameters_, WithTheScanDialogOpenItsControlsAreTheModules) {
    ASSERT_EQ(Configure("Scanner=0\r\n"), 1);
    g_hook = drv_.ScanHook;
    HRSRC found = FindResourceA(drv_.Module(), "SCANDLG1", RT_DIALOG);
    ASSERT_NE(found, nullptr);
    HWND dialog = CreateDialogIndirectParamA(
        GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(drv_.Module(), found))),
        nullptr, HookProc, 0);
    ASSERT_NE(dialog, nullptr);
    char out[kScannerEntryBytes] = "";
    for (int32_t id : {310, 311, 320, 321, 325, 350, 351, 352, 361, 10310}) {
        EXPECT_NE(drv_.GetParam(id, out), kHandled) << id;
        EXPECT_NE(drv_.SetParam(id, "1"), kHandled) << id;
    }
    // The driver's own identifiers stay the driver's, and the dialog follows them.
    EXPECT_EQ(drv_.SetParam(301, "Virtual Feeder"), kHandled);
    char text[64] = "";
    GetDlgItemTextA(dialog, 10010, text, sizeof text);
    EXPECT_STREQ(text, "Virtual Feeder (ADF)");
    EXPECT_EQ(SendDlgItemMessageA(dialog, 1007, CB_GETCOUNT, 0, 0), 7);

    DestroyWindow(dialog);
    g_hook = nullptr;
    EXPECT_EQ(drv_.GetParam(310, out), kHandled);  // no dialog: the driver answers again
}

}  // namespace
}  // namespace vscantest
