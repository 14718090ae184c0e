// Input from the host or the driver that must not change where pages go or
// crash the host: a file name with folders of its own set through parameter 341,
// a driver's page file name without its terminator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class OutsideInput : public ScanRunTest {
protected:
    HWND Start() {
        CreateDirectoryA(save_.c_str(), nullptr);
        // The system folder one below the test's own, so that ".." stays inside it.
        CreateDirectoryA(system_.c_str(), nullptr);
        HST_SetSystemPath(SystemPathOf(system_).c_str());
        WriteIni("AutoName=OFF\r\nFileName=PAGE\r\nReview=OFF\r\nSavePath=" + save_ +
                 "\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nBilevelSaveExt=MIL\r\n");
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(kParamVisibility, "VISIBLE");
        return dialog;
    }
    std::string save_ = dir_.File("SAVE");
    std::string system_ = dir_.File("SYS");
};

TEST_F(OutsideInput, FileNameWithAFolderOrDriveIsRefusedAndPagesStayInTheSavePath) {
    HWND dialog = Start();
    ASSERT_NE(dialog, nullptr);
    // Binding made SystemDir current: relative names would land around it.
    struct Case {
        const char* value;
        std::string wouldBe;
    } const cases[] = {
        {"..\\UP", dir_.File("UP")},
        {"..\\SENTINEL", dir_.File("SENTINEL")},
        {"C:X", system_ + "\\X"},
        {"a\\b", system_ + "\\a\\b"},
        {"/x", save_ + "\\x"},
    };
    CreateDirectoryA((system_ + "\\a").c_str(), nullptr);
    char before[260] = "";
    GetDlgItemTextA(dialog, kCtlFileName, before, sizeof before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A refused set reports -1 only: any box, during the set or the scan, fails the test.
        DialogAnswerer boxes;
        EXPECT_EQ(mod_.SetScanParameter(kParamFileName, c.value), -1);
        EXPECT_EQ(boxes.Count(), 0u);
        char text[260] = "";
        GetDlgItemTextA(dialog, kCtlFileName, text, sizeof text);
        EXPECT_STREQ(text, before);
        // The next page goes where the settings said before.
        std::string bytes(64, c.value[0]);
        QueuePage(kStatusPage, bytes);
        PressScan(dialog);
        EXPECT_EQ(boxes.Count(), 0u);
        std::string page;
        EXPECT_TRUE(ReadWholeFile(save_ + "\\PAGE.MIL", &page));
        EXPECT_EQ(page.size() > kCalsHeaderBytes ? page.substr(kCalsHeaderBytes) : "", bytes);
        DeleteFileA((save_ + "\\PAGE.MIL").c_str());
        // Under the name itself, with or without an extension.
        for (const char* ext : {"", ".", ".MIL"}) EXPECT_FALSE(FileExists(c.wouldBe + ext)) << c.wouldBe << ext;
    }
    // A full path names its folder, as a chosen save path does.
    EXPECT_EQ(mod_.SetScanParameter(kParamFileName, (save_ + "\\NEXT.MIL").c_str()), 0);
    EXPECT_EQ(Close(), 0);
}

TEST_F(OutsideInput, DriverPageFileNameWithoutTerminatorGivesMessage98) {
    // 4,096 name bytes without a NUL, and an unreadable page right behind them.
    char* region = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(region, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(region + 4096, 4096, PAGE_NOACCESS, &old));
    memset(region, 'N', 4096);
    HWND dialog = Start();
    ASSERT_NE(dialog, nullptr);
    RasterPage record{};
    record.Data = region;
    record.Width = 64;
    record.Height = 8;
    record.Resolution = 200;
    record.BitLayout = kBitsBilevel;
    record.Kind = kKindDriverFile;
    TdcPage answer{};
    memcpy(answer.Record, &record, sizeof record);
    answer.ParamIndex = -1;
    ASSERT_EQ(driver_.QueuePage(&answer), 1);
    {
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", ("Failed reading file " + std::string(259, 'N') + ".").substr(0, 255), IDOK);
        PressScan(dialog);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    EXPECT_EQ(mod_.OnScan(&result_, driver_.Module(), nullptr), 0);
    EXPECT_FALSE(FileExists(save_ + "\\PAGE.MIL"));
    VirtualFree(region, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace testsupport
