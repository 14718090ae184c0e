/*
 * Runs the driver's Setup Options dialog with the module's dialog procedure and checks title,
 * result and the driver calls made. The driver is bound into the global DriverTable first, since
 * the procedure gets that table as its parameter. DialogAnswerer hands the open dialog to
 * ReadTitleAndPress, which passes the title back through Seen and presses the chosen button.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_answerer.h"
#include "dialogs/option_dialogs.h"
#include "driver/scan_driver.h"
#include "settings/settings.h"
#include "test_driver.h"

using namespace testsupport;

namespace {

struct Seen {
    std::string title;
    int press;
};

void ReadTitleAndPress(HWND dialog, void* ctx) {
    auto* seen = static_cast<Seen*>(ctx);
    char title[128] = "";
    GetWindowTextA(dialog, title, sizeof title);
    seen->title = title;
    // Posted rather than sent, so the callback has returned before the dialog handles the button
    // and closes.
    PostMessageA(dialog, WM_COMMAND, seen->press, 0);
}

// The module never opens Setup Options; a host or driver runs it with the
// module's procedure and the driver table.
TEST(SetupOptions, TitleNamesTheScannerAndOkSavesTheDriverSettings) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    ASSERT_EQ(BindScanDriver(driver.Module(), DriverTable()), 1);
    driver.SetCurrentScanner(1);
    HRSRC found = FindResourceA(driver.Module(), "SETUPOPTIONS", RT_DIALOG);
    ASSERT_NE(found, nullptr);
    auto* tmpl = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(driver.Module(), found)));
    TestWindow owner("Host");
    for (int press : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(press);
        // The driver's counter runs on over both rounds, so each round compares with the count
        // before it: OK adds one call of ordinal 14, Cancel none.
        int saves = driver.CountCalls(14);
        Seen seen{"", press};
        DialogAnswerer dialogs;
        dialogs.ExpectDialog("", ReadTitleAndPress, &seen);
        INT_PTR r = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), tmpl, owner.Handle(), SetupOptionsDlgProc,
                                            reinterpret_cast<LPARAM>(&DriverTable()));
        EXPECT_EQ(r, press == IDOK ? 1 : 0);
        EXPECT_EQ(seen.title, "Options - Test Scanner B");
        EXPECT_EQ(driver.CountCalls(14), saves + (press == IDOK ? 1 : 0));
        EXPECT_GT(driver.MessageCount(23), 0);  // the driver's hook saw the dialog's messages
    }
}

}  // namespace
