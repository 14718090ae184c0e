// Pages from the SANE test device through the driver, the real module and
// the sample host, against what scanimage reads from the same device.
#include <algorithm>
#include <string>
#include <utility>

#include "sanenet_fixture.h"

namespace sanetest {
namespace {

const char kOnePage[] = "open\nexpect-window\nclick 10000\nwait-idle\nclose\nexpect-closed\n";
// The driver's message box is answered OK.
const char kOnePageWithBox[] = "open\nexpect-window\nanswer ok\nclick 10000\nwait-idle\nclose\nexpect-closed\n";
const char kCaption[] = "\"SANE Network Scanner\"";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using PagesThroughHost = SanenetTest;

TEST_F(PagesThroughHost, BilevelAndGrayPagesHoldExactlyTheDevicesPixels) {
    // The hand scanner sends pages of unknown length: the driver hands them over in blocks.
    struct Case {
        const char* mode;
        const char* options;
        const char* native;
    } cases[] = {{"Bilevel", "", "--mode Gray --depth 1 -l 0 -t 0 -x 210 -y 297"},
                 {"Grayscale", "", "--mode Gray --depth 8 -l 0 -t 0 -x 210 -y 297"},
                 {"Bilevel", ";hand-scanner=yes", "--mode Gray --depth 1 --hand-scanner=yes"},
                 {"Grayscale", ";hand-scanner=yes", "--mode Gray --depth 8 --hand-scanner=yes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + c.options);
        WriteIni(std::string("Mode=") + c.mode + "\r\nResolution=150\r\nOptions=test-picture=Color pattern" +
                 c.options + "\r\n");
        HostRun run = RunHost(kOnePage);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        ASSERT_EQ(run.pages.size(), 1u) << run.out;
        EXPECT_EQ(CompareWithScanimage(run.pages[0], std::string(c.native) +
                                                         " --resolution 150 --test-picture 'Color pattern'"),
                  "");
        DeleteFileA((scans_ + "\\" + run.pages[0]).c_str());
    }
}

TEST_F(PagesThroughHost, AFeederBatchEndsWithOutOfPaperAfterItsTenPages) {
    Saned logged;
    ASSERT_TRUE(logged.Start(0, "", true)) << logged.Why();
    WriteIni("Mode=Bilevel\r\nResolution=50\r\nSource=Automatic Document Feeder\r\n", logged.Port());
    // Batch on; "Out of Paper" is answered Cancel.
    HostRun run = RunHost("open\nexpect-window\ncheck 10005 on\nanswer 2\nclick 10000\nwait-idle\n"
                          "check 10005 off\nclose\nexpect-closed\n");
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_EQ(run.pages.size(), 10u) << run.out;
    std::string dialogs = Dialogs(run.out);
    EXPECT_TRUE(Has(dialogs, "Out of Paper")) << run.out;
    EXPECT_FALSE(Has(dialogs, kCaption)) << dialogs;
    // One START a page and one for the empty feeder, one CANCEL for the batch;
    // the device is closed and the connection ended with the dialog.
    std::string requests = logged.Requests();
    logged.Stop();
    size_t from = requests.find("7 ");
    ASSERT_NE(from, std::string::npos) << requests;
    EXPECT_EQ(requests.substr(from), "7 6 7 6 7 6 7 6 7 6 7 6 7 6 7 6 7 6 7 6 7 8 3 10 ") << requests;
}

TEST_F(PagesThroughHost, ForcedDeviceStatusesFailThePageWithTheirCause) {
    struct Case {
        const char* status;
        const char* cause;
    } cases[] = {{"SANE_STATUS_JAMMED", "paper jam (JAMMED)"},
                 {"SANE_STATUS_DEVICE_BUSY", "is busy (DEVICE_BUSY)"},
                 {"SANE_STATUS_COVER_OPEN", "cover is open (COVER_OPEN)"},
                 {"SANE_STATUS_IO_ERROR", "input/output error (IO_ERROR)"}};
    size_t withCause = 0;
    std::string seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        WriteIni(std::string("Resolution=50\r\nOptions=read-return-value=") + c.status + "\r\n");
        HostRun run = RunHost(kOnePageWithBox);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        EXPECT_TRUE(run.pages.empty()) << run.out;
        std::string dialogs = Dialogs(run.out);
        EXPECT_TRUE(Has(dialogs, kCaption)) << run.out;
        seen += dialogs;
        // saned sometimes drops the connection after a forced fault: then only the failure counts.
        if (Has(dialogs, c.cause)) {
            ++withCause;
        } else {
            EXPECT_TRUE(Has(dialogs, "connection") || Has(dialogs, "not completed")) << dialogs;
        }
    }
    // A dropped connection is the exception: most pages must have shown their cause.
    EXPECT_GE(withCause, 3u) << seen;
}

TEST_F(PagesThroughHost, StopInTheMiddleOfASlowPageCancelsIt) {
    Saned logged;
    ASSERT_TRUE(logged.Start(0, "", true)) << logged.Why();
    // Gray at 300 dpi, a fifth of a second after every buffer: the page takes minutes.
    WriteIni("Mode=Grayscale\r\nResolution=300\r\nOptions=read-delay=yes;read-delay-duration=200000\r\n",
             logged.Port());
    HostRun run = RunHost("open\nexpect-window\nclick 10000\nwait 1500\nclick 10000\nwait-idle\n"
                          "param set 960 read-delay=no\nset 10006 SCAN0100\nclick 10000\nwait-idle\n"
                          "close\nexpect-closed\n");
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    // The stopped page is gone; the device scans the next one at once.
    ASSERT_EQ(run.pages.size(), 1u) << run.out;
    EXPECT_EQ(Dialogs(run.out), "");
    // Stop cancels the page at once (START, GET_PARAMETERS, CANCEL); the single
    // page after it is cancelled at the end of its run, and the device closed
    // with the dialog.
    std::string requests = logged.Requests();
    logged.Stop();
    size_t stop = requests.find("7 6 8 ");
    ASSERT_NE(stop, std::string::npos) << requests;
    std::string after = requests.substr(stop + 6);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '8'), 2) << requests;
    ASSERT_GE(after.size(), 11u) << requests;
    EXPECT_EQ(after.substr(after.size() - 11), "7 6 8 3 10 ") << requests;
}

TEST_F(PagesThroughHost, SetupOptionsListsTheServersChoicesAndKeepsWhatIsPicked) {
    WriteIni("Device=test:0\r\nMode=Bilevel\r\nResolution=50\r\n");
    // Setup... opens the module's Setup Options procedure on the driver's template.
    HostRun run = RunHost("open\nexpect-window\nclick 2120\nexpect-modal\nselect 2107 Automatic Document Feeder\n"
                          "select 2108 Grayscale\nselect 2109 150\nclick 1\nwait 300\nclose\nexpect-closed\n");
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_TRUE(Has(run.out, "\"Options - Noname frontend-tester (test:0)\"")) << run.out;
    testsupport::FlushProfileCache(ini_);
    char value[64];
    const std::pair<const char*, const char*> keys[] = {
        {"Source", "Automatic Document Feeder"}, {"Mode", "Grayscale"}, {"Resolution", "150"}, {"Device", "test:0"}};
    for (const auto& k : keys) {
        GetPrivateProfileStringA("SaneNetwork", k.first, "", value, sizeof value, ini_.c_str());
        EXPECT_STREQ(value, k.second) << k.first;
    }
}

TEST_F(PagesThroughHost, NoServerRunningFailsCleanly) {
    int port = Server().Port();
    Server().Stop();
    WriteIni("Resolution=50\r\n", port);
    HostRun run = RunHost(kOnePageWithBox);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_TRUE(run.pages.empty());
    std::string dialogs = Dialogs(run.out);
    EXPECT_TRUE(Has(dialogs, std::string(kCaption) + " \"The SANE server at 127.0.0.1:" + std::to_string(port) +
                             " cannot be reached")) << run.out;
}

TEST_F(PagesThroughHost, AServerKilledInTheMiddleOfAPageFailsItWithoutHanging) {
    // A read time-out far beyond scanhost's own: only a driver that sees the
    // broken connection at once gets the page failed before that watchdog ends the run.
    WriteIni("Mode=Grayscale\r\nResolution=300\r\nOptions=read-delay=yes;read-delay-duration=100000\r\n"
             "ReadTimeout=600000\r\n");
    HostRun run = RunHost(kOnePageWithBox, [] {
        Sleep(2000);
        Server().Kill();
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_TRUE(run.pages.empty());
    EXPECT_TRUE(Has(Dialogs(run.out), std::string(kCaption) + " \"The page from the SANE server at 127.0.0.1:"))
        << run.out;
}

}  // namespace
}  // namespace sanetest
