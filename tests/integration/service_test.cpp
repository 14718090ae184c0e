#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "host/host_suite.h"
#include "host_control.h"
#include "host_fixture.h"
#include "settings/scan_settings.h"
#include "test_driver.h"

using namespace testsupport;

namespace {

const char kNoDriver[] = "Could not load scan driver %s .";

std::string Format(const char* pattern, const std::string& arg) {
    char text[512];
    snprintf(text, sizeof text, pattern, arg.c_str());
    return text;
}

class Service : public HostTest {
protected:
    int32_t Close(ScanResultRecord* result) { return mod_.OnScan(result, driver_.Module(), nullptr); }
};

TEST_F(Service, CloseBeforeOpenIsRefused) {
    EXPECT_EQ(mod_.CloseScanServices(), 1);
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(mod_.CloseScanServices(), 0);
}

TEST_F(Service, OpeningCallShowsTheDialogAndTheDriverSeesEveryField) {
    WriteIni("SavePath=C:\\SCANS\r\nBilevelFormat=1001\r\nRasterRotation=90\r\nAutoName=OFF\r\n"
             "AcceptProc=ACC.DLL, Take\r\nDdeTimeout=7\r\nBatchScan=ON\r\nReview=OFF\r\n");
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    EXPECT_EQ(driver_.CallSequence().substr(0, 4), "13 9");

    // Ordinal 13 gets the record's address and ScannerType.
    EXPECT_EQ(driver_.Text(13), "TST1");
    std::string bytes(sizeof(ScanSettings), '\0');
    ASSERT_EQ(driver_.GetSettingsCopy(13, &bytes[0], static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
    auto text = [&](size_t at) { return std::string(bytes.c_str() + at); };
    auto word = [&](size_t at) { int32_t v; memcpy(&v, bytes.data() + at, 4); return v; };
    EXPECT_EQ(text(0), ini_);
    EXPECT_EQ(text(129), dir_.Path() + "\\");
    EXPECT_EQ(text(258), "testdrv.dll");
    EXPECT_EQ(text(387), "TST1");
    EXPECT_EQ(text(663), "C:\\SCANS");
    EXPECT_EQ(word(812), 1001);
    EXPECT_EQ(word(820), 90);
    EXPECT_EQ(word(840), 0);
    EXPECT_EQ(text(977), "PAGE##");
    EXPECT_EQ(word(995), 1);
    EXPECT_EQ(text(999), "ACC.DLL");
    EXPECT_EQ(text(1256), "Take");
    EXPECT_EQ(word(2549), 1);
    EXPECT_EQ(static_cast<uint32_t>(word(3589)), 7000u);
    EXPECT_EQ(text(3597), log_);
    EXPECT_EQ(text(3726), "E");
    EXPECT_EQ(word(4501), 1);
    EXPECT_EQ(word(4525), 0);

    // The dialog comes from SCANDLG1, owned by the frame, and the hook saw its start.
    HWND dialog = FindScanDialog(frame_.Handle());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(driver_.InitDialogCount(17), 1);
    EXPECT_EQ(driver_.InitDialogWindow(17), dialog);
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "TST1");
    HST_Record host;
    HST_GetRecord(&host);
    EXPECT_EQ(host.DialogId, 1179);

    EXPECT_EQ(Close(&result), 0);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(Service, TemplateByNumberThenByScannerType) {
    struct Case { const char* type; int number; const char* name; bool options, browse; } cases[] = {
        {"TST1", 2, "SCANDLG2", true, false},
        {"TYPED", 3, "TYPED_3", false, false},
        {"TYPED", 1, "SCANDLG1", true, true},
    };
    ASSERT_EQ(Open(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_.Reset();
        WriteIni(std::string("ScannerType=") + c.type + "\r\nDialogTemplate=" + std::to_string(c.number) + "\r\n");
        ScanResultRecord result;
        ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
        HWND dialog = FindScanDialog(frame_.Handle());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetDlgItem(dialog, 10002) != nullptr, c.options);
        EXPECT_EQ(GetDlgItem(dialog, 10004) != nullptr, c.browse);
        // The hook sees the template's name with WM_INITDIALOG.
        TdcMessage init{};
        for (int i = 0; driver_.GetHookMessage(17, i, &init) && init.Message != WM_INITDIALOG; ++i) {}
        ASSERT_EQ(init.Message, static_cast<uint32_t>(WM_INITDIALOG));
        EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(init.LParam)), c.name);
        EXPECT_EQ(Close(&result), 0);
    }
}

TEST_F(Service, MissingTemplateShowsMessage19AndStaysIdle) {
    WriteIni("ScannerType=TYPED\r\nDialogTemplate=4\r\n");
    ASSERT_EQ(Open(), 0);
    DialogAnswerer boxes;
    const std::string text = "Dialog resource TYPED_4 could not be locked.  Resource may not exist in scan driver.";
    boxes.ExpectBox("Host Scan", text, IDOK);
    boxes.ExpectBox("Host Scan", text, IDOK);
    ScanResultRecord result;
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 6);
    EXPECT_EQ(FindScanDialog(frame_.Handle()), nullptr);
    // Still idle: the next call opens again.
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 6);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Record(0).owner, frame_.Handle());
}

TEST_F(Service, DriverLackingAnOrdinalIsRefused) {
    for (int missing : {15, 20, 26}) {
        SCOPED_TRACE(missing);
        std::string name = "testdrv_no" + std::to_string(missing) + ".dll";
        TestDriver variant(name.c_str());
        ASSERT_TRUE(variant.Ok());
        WriteIni("", name.c_str());
        DeleteFileA(log_.c_str());
        ASSERT_EQ(Open(), 0);
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", Format(kNoDriver, name), IDOK);
        boxes.ExpectBox("Host Scan", Format(kNoDriver, name), IDOK);
        ScanResultRecord result;
        EXPECT_EQ(mod_.OnScan(&result, variant.Module(), nullptr), 4);
        EXPECT_EQ(mod_.OnScan(&result, variant.Module(), nullptr), 4);  // still an opening call
        std::string line = "Could not find function with ordinal value " + std::to_string(missing) +
                           " in scan driver " + name + ".\r\n";
        std::string log = Log();
        EXPECT_NE(log.find(" E " + line), std::string::npos) << log;
        EXPECT_EQ(variant.CallCount(), 0);  // nothing called through a half-filled table
    }
}

TEST_F(Service, DriverSettingsLoadFailureGivesCode5WithoutABox) {
    ASSERT_EQ(Open(), 0);
    driver_.SetResult(13, 0);
    DialogAnswerer boxes;  // any box fails the test
    ScanResultRecord result;
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 5);
    EXPECT_EQ(FindScanDialog(frame_.Handle()), nullptr);
    driver_.SetResult(13, 1);
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    EXPECT_EQ(Close(&result), 0);
}

TEST_F(Service, CancelAsksTheHostAndTheClosingCallFillsTheResult) {
    WriteIni("RasterRotation=270\r\nMirror=ON\r\nInvert=OFF\r\n");
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    HWND dialog = FindScanDialog(frame_.Handle());
    ASSERT_NE(dialog, nullptr);
    frame_.Clear();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    auto commands = frame_.Seen(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 1030u);
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_TRUE(IsWindow(dialog));  // the dialog never closes itself

    memset(&result, 0xCC, sizeof result);
    EXPECT_EQ(Close(&result), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_STREQ(result.TempFileName, "");
    EXPECT_STREQ(result.TargetFileName, "");
    EXPECT_EQ(result.Invert, 0u);
    EXPECT_EQ(result.Mirror, 1u);
    EXPECT_EQ(result.Rotation, 270);
    // The close box asks the same way.
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    dialog = FindScanDialog(frame_.Handle());
    frame_.Clear();
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame_.Seen(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Close(&result), 0);
}

// The host's block with texts allocated by its memory manager.
uint32_t* HostBlock(bool showHost, bool closeFrame) {
    auto* block = static_cast<uint32_t*>(RMM_CallocName(1, 72, "host", 1));
    auto text = [](const char* t) {
        char* p = static_cast<char*>(RMM_CallocName(1, 64, "host", 2));
        memcpy(p, t, strlen(t) + 1);
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    };
    block[3] = closeFrame;
    block[4] = text("C:\\INIT");
    block[5] = text("INIT0001");
    block[6] = text("Host Fax");
    block[9] = 0x12345678;
    block[17] = showHost;
    return block;
}

TEST_F(Service, InitialParametersAreCopiedOwnedAndReleased) {
    ASSERT_EQ(Open(), 0);
    uint32_t* block = HostBlock(true, true);
    uint32_t words[18];
    memcpy(words, block, sizeof words);
    EXPECT_EQ(mod_.SetInitialParamaters(block), 0);
    uint32_t* copy = mod_.GetInitialParamaters();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(memcmp(copy, words, sizeof words), 0);
    EXPECT_EQ(HST_BadFrees(), 0);
    // The host block went back; the copy and its three texts are live.
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_ + 4);

    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    frame_.Clear();
    EXPECT_EQ(Close(&result), 1);
    HST_Record host;
    HST_GetRecord(&host);
    EXPECT_EQ(host.ShowMivoraCalls, 1);
    EXPECT_EQ(host.ShowMivoraLast, 6);
    auto closes = frame_.Seen(WM_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].wParam, 1u);
    EXPECT_EQ(closes[0].lParam, 0);
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_);
    EXPECT_EQ(HST_BadFrees(), 0);
}

TEST_F(Service, PlainCloseWithoutInitialParametersReturns0) {
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    EXPECT_EQ(Close(&result), 0);
    HST_Record host;
    HST_GetRecord(&host);
    EXPECT_EQ(host.ShowMivoraCalls, 0);
    EXPECT_TRUE(frame_.Seen(WM_CLOSE).empty());
}

TEST_F(Service, InitialParametersReplacedOrLostAllocation) {
    ASSERT_EQ(Open(), 0);
    mod_.SetInitialParamaters(HostBlock(false, false));
    mod_.SetInitialParamaters(HostBlock(false, true));  // the first copy is released
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_ + 4);
    EXPECT_EQ(mod_.GetInitialParamaters()[3], 1u);

    uint32_t* block = HostBlock(true, true);
    HST_FailAllocations(1);
    EXPECT_EQ(mod_.SetInitialParamaters(block), 0);
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    // The host's block is freed all the same; its texts stay the host's.
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_ + 3);
    EXPECT_EQ(mod_.CloseScanServices(), 0);
}

TEST_F(Service, CloseServicesReleasesTheCopy) {
    ASSERT_EQ(Open(), 0);
    mod_.SetInitialParamaters(HostBlock(true, false));
    EXPECT_EQ(mod_.CloseScanServices(), 0);
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_);
}

TEST_F(Service, VersionTextsFromTheDriverOrUnknown) {
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    ASSERT_EQ(Close(&result), 0);

    driver_.SetVersionTexts("Test driver 2.5", "Test scanner firmware 7");
    driver_.Reset();
    driver_.SetVersionTexts("Test driver 2.5", "Test scanner firmware 7");
    std::string buffer(2048, 'X');
    EXPECT_EQ(mod_.GetCurrentScanVersion(&buffer[0]), 0);
    EXPECT_STREQ(buffer.c_str(), "Test driver 2.5");
    EXPECT_STREQ(buffer.c_str() + 1024, "Test scanner firmware 7");
    std::string seq = driver_.CallSequence();
    EXPECT_NE(seq.find("10 24 12"), std::string::npos) << seq;

    driver_.SetResult(10, 0);
    buffer.assign(2048, 'X');
    EXPECT_EQ(mod_.GetCurrentScanVersion(&buffer[0]), 0);
    EXPECT_STREQ(buffer.c_str(), "Unknown");
    EXPECT_STREQ(buffer.c_str() + 1024, "Unknown");
}

TEST_F(Service, YieldRunsWaitingMessages) {
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(mod_.YieldMessages(nullptr), 0);  // nothing waiting: back at once
    frame_.Clear();
    PostMessageA(frame_.Handle(), WM_COMMAND, 4242, 0);
    EXPECT_EQ(mod_.YieldMessages(reinterpret_cast<HWND>(0x1234)), 0);  // not a window: the dialog is used
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    auto seen = frame_.Seen(WM_COMMAND);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 4242u);
}

}  // namespace
