// The driver against a SANE server that answers slowly, endlessly, hugely or
// wrongly: each fault ends the request in bounded time and memory, with a box
// that names it, and the next request starts on a fresh connection.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_status.h"
#include "abi/module_control_ids.h"
#include "dialog_answerer.h"
#include "abi/driver_records.h"
#include "sane_client.h"
#include "sanenet_fixture.h"
#include "scripted_server.h"

namespace sanetest {
namespace {

const char kCaption[] = "SANE Network Scanner";
constexpr size_t kReplyParameters = kReplyOptions + 2;  // after START, with no options set

class ServerFaults : public DriverInProcessTest {
protected:
    struct Outcome {
        bool opened = false;
        int32_t status = -1;  // of the page, when the scanner opened
        std::string box;      // the one box shown, if any
        size_t boxes = 0;
    };
    // Ordinals 13, 10 and one page against the server on `port`; the driver's
    // box answered with OK when `box` is set, none allowed otherwise.
    Outcome Run(uint16_t port, const std::string& section, bool box) {
        WriteIni(section, port);
        Outcome out;
        testsupport::DialogAnswerer answers;
        if (box) answers.ExpectBox(kCaption, "", IDOK);
        out.opened = LoadAndOpen();
        if (out.opened) out.status = ScanOne();
        out.boxes = answers.Count();
        if (out.boxes) out.box = answers.Record(0).text;
        return out;
    }
};

// A string of 1 MB as it travels, its terminator included: the most one string may hold.
std::string Megabyte(char c) { return S(std::string((1 << 20) - 1, c)); }

TEST_F(ServerFaults, AWholeReplyIsBoundByTheReadTimeOut) {
    // One byte every 0.4 s: each wait is shorter than the time-out, the reply is not.
    struct Case {
        const char* what;
        size_t slow;
        bool opens;
        const char* box;
    } cases[] = {
        {"option list", kReplyOptions, false,
         "did not describe the options of test:0: the server did not answer in time"},
        {"page description", kReplyParameters, true,
         "failed when the page was described: the server did not answer in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer data({PageStream(std::string(20, '\x80'))}, true);
        std::vector<Reply> script = DeviceScript(data.Port(), ParametersReply(10, 10, 2, 8));
        script[c.slow].byteEveryMs = 400;
        ScriptedServer control(script);
        DWORD started = GetTickCount();
        Outcome out = Run(control.Port(), "ReadTimeout=1000\r\n", true);
        DWORD took = GetTickCount() - started;
        EXPECT_EQ(out.opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(out.status, kStatusFailed);
        }
        ASSERT_EQ(out.boxes, 1u);
        EXPECT_NE(out.box.find(c.box), std::string::npos) << out.box;
        printf("[ measured ] a slow %s failed after %lu ms\n", c.what, static_cast<unsigned long>(took));
        Entry<DrvCloseScanner>(12)();
    }
}

TEST_F(ServerFaults, APageKeptOpenByAByteNowAndThenEndsAtThePageLimit) {
    // Every byte well within the read time-out; the page never within its limit.
    ScriptedServer data({Reply(PageStream(std::string(20, '\x80')), 100)}, true);
    ScriptedServer control(DeviceScript(data.Port(), ParametersReply(10, 10, 2, 8)));
    Outcome out = Run(control.Port(), "ReadTimeout=1000\r\nPageTimeout=1000\r\n", true);
    ASSERT_TRUE(out.opened);
    EXPECT_EQ(out.status, kStatusFailed);
    EXPECT_NE(out.box.find("was not completed: the page did not end within 1 s, the longest a page may take"),
              std::string::npos)
        << out.box;
    Entry<DrvCloseScanner>(12)();
    // The device's scan was cancelled after the failed page.
    EXPECT_NE(control.Received().find(W(sane::kCancel) + W(0)), std::string::npos);
}

TEST_F(ServerFaults, AReplyLargerThanAnyDevicesIsRefusedAndTheNextRequestReconnects) {
    const std::string tooLarge = "the server's reply is too large (more than 16 MB)";
    // Within every limit of one item: 4,096 devices of four 1 MB strings; an
    // option whose list holds 65,536 strings of 1 MB.
    std::string mb = Megabyte('d');
    struct Case {
        const char* what;
        std::vector<Reply> replies;
        const char* box;
    } cases[] = {
        {"device list",
         {W(sane::kGood) + W(sane::kVersionCode), Reply(W(sane::kGood) + W(4096), W(0) + mb + mb + mb + mb, 4096)},
         "did not list its devices"},
        {"option list",
         {W(sane::kGood) + W(sane::kVersionCode),
          W(sane::kGood) + W(2) + W(0) + S("test:0") + S("Noname") + S("scripted") + S("virtual device") + W(1),
          W(sane::kGood) + W(0) + W(0),
          Reply(W(1) + W(0) + S("source") + S("Source") + S("") + W(sane::kString) + W(0) + W(64) + W(5) +
                    W(sane::kStringList) + W(65536),
                mb, 65536)},
         "did not describe the options of test:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer data({PageStream(std::string(20, '\x80'))}, true);
        ScriptedServer control(c.replies, false, DeviceScript(data.Port(), ParametersReply(10, 10, 2, 8)));
        Outcome out = Run(control.Port(), "", true);
        EXPECT_FALSE(out.opened);
        ASSERT_EQ(out.boxes, 1u);
        EXPECT_NE(out.box.find(c.box), std::string::npos) << out.box;
        EXPECT_NE(out.box.find(tooLarge), std::string::npos) << out.box;
        PROCESS_MEMORY_COUNTERS memory{};
        if (K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
            printf("[ measured ] peak working set after the %s: %lu MB\n", c.what,
                   static_cast<unsigned long>(memory.PeakWorkingSetSize >> 20));
        // The rest of the refused reply is not taken for the next one: a fresh connection scans.
        Outcome again = Run(control.Port(), "", false);
        EXPECT_TRUE(again.opened);
        EXPECT_EQ(again.status, kStatusPage);
        EXPECT_EQ(again.boxes, 0u) << again.box;
        EXPECT_EQ(page_.Height, 2u);
        Entry<DrvCloseScanner>(12)();
        EXPECT_EQ(control.Connections(), 2);
    }
}

TEST_F(ServerFaults, ThePageIsCheckedAgainstTheLinesItDeclared) {
    const std::string line(10, '\x40');
    auto lines = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += line;
        return out;
    };
    struct Case {
        const char* what;
        int32_t declared;
        std::string bytes;
        int32_t status;
        uint32_t height;  // of a page delivered
        const char* box;
    } cases[] = {
        {"30 lines of 60", 60, lines(30), kStatusFailed, 0,
         "was cut short: it ended after 30 whole lines of the 60 it declared"},
        {"the last line 5 bytes short", 60, lines(60).substr(0, 595), kStatusFailed, 0,
         "was cut short: it ended after 59 whole lines of the 60 it declared"},
        {"70 lines of 60", 60, lines(70), kStatusPage, 60, nullptr},
        {"unknown length", -1, lines(30), kStatusPage, 30, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer data({PageStream(c.bytes)}, true);
        ScriptedServer control(DeviceScript(data.Port(), ParametersReply(10, 10, c.declared, 8)));
        Outcome out = Run(control.Port(), "Mode=Grayscale\r\n", c.box != nullptr);
        ASSERT_TRUE(out.opened);
        EXPECT_EQ(out.status, c.status);
        if (c.box) {
            ASSERT_EQ(out.boxes, 1u);
            EXPECT_NE(out.box.find(c.box), std::string::npos) << out.box;
        } else {
            EXPECT_EQ(out.boxes, 0u) << out.box;
            EXPECT_EQ(page_.Height, c.height);
            EXPECT_EQ(page_.Width, 10u);
        }
        Entry<DrvCloseScanner>(12)();
    }
}

TEST_F(ServerFaults, AFailureNamesItsRealCause) {
    // An option list with a mode the driver sets first.
    std::string modeOption = W(1) + W(0) + S("mode") + S("Mode") + S("") + W(sane::kString) + W(0) + W(32) + W(5) +
                             W(sane::kStringList) + W(3) + S("Lineart") + S("Gray") + W(0);
    struct Case {
        const char* what;
        std::string options, control, parameters;
        bool opens;
        const char* box;
    } cases[] = {
        {"a set answered with a value of -5 bytes", modeOption,
         W(sane::kGood) + W(0) + W(sane::kString) + W(32) + W(-5), ParametersReply(10, 10, 2, 8), true,
         "failed while setting the device's options: the server sent a malformed reply."},
        {"lines of a billion gray pixels", W(0), "", ParametersReply(1000000000, 1000000000, -1, 8), true,
         "(1000000000 pixels wide, 1000000000 bytes a line) is larger than the driver can hold"},
        {"lines of a billion bilevel pixels", W(0), "", ParametersReply(125000000, 1000000000, -1, 1), true,
         "(1000000000 pixels wide, 125000000 bytes a line) is larger than the driver can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer data({PageStream("")}, true);
        std::vector<Reply> controls;
        if (!c.control.empty()) controls.push_back(c.control);
        ScriptedServer control(DeviceScript(data.Port(), c.parameters, c.options, controls));
        Outcome out = Run(control.Port(), "Mode=Bilevel\r\n", true);
        EXPECT_EQ(out.opened, c.opens);
        EXPECT_EQ(out.status, kStatusFailed);
        ASSERT_EQ(out.boxes, 1u);
        EXPECT_NE(out.box.find(c.box), std::string::npos) << out.box;
        Entry<DrvCloseScanner>(12)();
    }
}

TEST_F(ServerFaults, AnAccountAskedForAnotherResourceIsRefused) {
    ScriptedServer data({PageStream(std::string(20, '\x80'))}, true);
    std::vector<Reply> script = DeviceScript(data.Port(), ParametersReply(10, 10, 2, 8));
    script[kReplyOpen] = W(sane::kGood) + W(0) + S("other$MD5$a1b2c3");
    ScriptedServer control(script);
    Outcome out = Run(control.Port(), "UserName=scan\r\n", true);
    EXPECT_FALSE(out.opened);
    ASSERT_EQ(out.boxes, 1u);
    EXPECT_EQ(out.box, "The connection to the SANE server at 127.0.0.1:" + std::to_string(control.Port()) +
                           " failed when the device test:0 was opened: the server asked for an account for \"other\", "
                           "not for the device test:0.");
    Entry<DrvCloseScanner>(12)();
    EXPECT_EQ(control.Received().find(W(sane::kAuthorize)), std::string::npos);
}

// The driver's scan dialog hook as the module's dialog procedure calls it: every message.
DrvScanDialogHook g_scanHook;
INT_PTR CALLBACK ScanProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_scanHook(dialog, message, wParam, lParam);
}

TEST_F(ServerFaults, TheDeviceListShowsALongDeviceNameWhole) {
    const std::string name = "escl:https://192.168.100.200:443/eSCL", vendor = "Manufacturer",
                      model = "Color Laser MFP 4000 series";
    ScriptedServer control({W(sane::kGood) + W(sane::kVersionCode),
                            W(sane::kGood) + W(2) + W(0) + S(name) + S(vendor) + S(model) + S("scanner") + W(1),
                            W(sane::kGood) + W(0) + W(0), W(0), W(0)});
    WriteIni("Device=" + name + "\r\n", control.Port());
    ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "SANE"), 1);
    g_scanHook = Entry<DrvScanDialogHook>(17);
    HWND dialog = CreateDriverDialog("SCANDLG1", ScanProcedure);
    ASSERT_TRUE(dialog);
    HWND combo = GetDlgItem(dialog, IDC_SCANNER);
    char text[512] = "";
    SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), vendor + " " + model + " (" + name + ")");
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(combo, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    RECT box{};
    GetWindowRect(combo, &box);
    LRESULT dropped = SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
    DestroyWindow(dialog);
    // Wider than the box the layout gives it, and wide enough for the whole text.
    EXPECT_GT(size.cx, box.right - box.left);
    EXPECT_GE(dropped, size.cx);
    Entry<DrvCloseScanner>(12)();
}

using ThroughHost = SanenetTest;

TEST_F(ThroughHost, StopWorksWhileAReplyTrickles) {
    // The page description one byte every 2 s (a minute in all) and a read time-out beyond it.
    ScriptedServer data({PageStream(std::string(20, '\x80'))}, true);
    std::vector<Reply> script = DeviceScript(data.Port(), ParametersReply(10, 10, 2, 8));
    script[kReplyParameters].byteEveryMs = 2000;
    ScriptedServer control(script);
    WriteIni("ReadTimeout=120000\r\n", control.Port());
    DWORD started = GetTickCount();
    HostRun run =
        RunHost("open\nexpect-window\nclick 10000\nwait 1500\nclick 10000\nwait-idle\nclose\nexpect-closed\n");
    DWORD took = GetTickCount() - started;
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    // Stopped: no page, nothing to tell, and the Stop press was not taken for another Scan.
    EXPECT_TRUE(run.pages.empty()) << run.out;
    EXPECT_EQ(Dialogs(run.out), "") << run.out;
    EXPECT_EQ(control.Connections(), 1);
    printf("[ measured ] the run with a Stop 1.5 s into a trickling reply took %lu ms\n",
           static_cast<unsigned long>(took));
}

TEST_F(ThroughHost, AHugeDeviceListIsToldOnceAndTheScanDialogOpens) {
    // 4,096 devices of four 1 MB strings, to each connection the dialog makes.
    std::string mb = Megabyte('d');
    std::vector<Reply> bomb = {W(sane::kGood) + W(sane::kVersionCode),
                               Reply(W(sane::kGood) + W(4096), W(0) + mb + mb + mb + mb, 4096)};
    ScriptedServer control(bomb, false, bomb);
    WriteIni("", control.Port());
    HostRun run = RunHost("answer ok\nopen\nexpect-window\nclose\nexpect-closed\n");
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_EQ(Dialogs(run.out), std::string("dialog: \"") + kCaption + "\" \"The SANE server at 127.0.0.1:" +
                                    std::to_string(control.Port()) +
                                    " did not list its devices: the server's reply is too large (more than 16 MB).\" "
                                    "-> answered with button 1\n")
        << run.out;
}

}  // namespace
}  // namespace sanetest
