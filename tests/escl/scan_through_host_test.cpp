// Pages from the eSCL test scanner through the driver, the real module and
// the sample host, against the page files the server served.
#include <string>

#include "escl_fixture.h"

namespace escltest {
namespace {

const char kOnePage[] = "open\nexpect-window\nclick 10000\nwait-idle\nclose\nexpect-closed\n";
// The driver's message box is answered OK.
const char kOnePageWithBox[] = "open\nexpect-window\nanswer ok\nclick 10000\nwait-idle\nclose\nexpect-closed\n";
// Batch on; "Out of Paper" is answered Cancel.
const char kBatch[] = "open\nexpect-window\ncheck 10005 on\nanswer 2\nclick 10000\nwait-idle\n"
                      "check 10005 off\nclose\nexpect-closed\n";
const char kCaption[] = "\"eSCL Scanner\"";

using PagesThroughHost = EsclTest;

TEST_F(PagesThroughHost, GrayAndBilevelPagesHoldExactlyTheServedPixels) {
    struct Case {
        const char* switches;
        const char* mode;
        int threshold;  // the served page is gray and the driver thresholds it
        const char* served;
    } cases[] = {{"", "Grayscale", 0, ".png"},
                 {"--formats jpeg,pdf", "Grayscale", 0, ".jpg"},
                 {"--formats tiff", "Grayscale", 0, ".tif"},
                 {"", "Bilevel", 0, ".png"},  // BlackAndWhite1 from the device
                 {"--no-bilevel", "Bilevel", 128, ".png"},
                 {"--formats jpeg", "Bilevel", 128, ".jpg"},
                 // A page of text from a file: long runs and fine detail for the Group 4 coder.
                 {"--page-file '" ESCL_TEXT_PAGE "'", "Bilevel", 0, ".png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.switches);
        ASSERT_TRUE(server_.Start(c.switches)) << server_.Why();
        WriteIni(std::string("Mode=") + c.mode + "\r\nResolution=" + (Has(c.switches, "page-file") ? "300" : "150") +
                 "\r\n");
        HostRun run = RunHost(kOnePage);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        ASSERT_EQ(run.pages.size(), 1u) << run.out;
        std::string served = server_.Served(1);
        EXPECT_TRUE(Has(served, c.served)) << served;
        EXPECT_EQ(CompareWithServed(run.pages[0], served, c.threshold), "");
        std::string log = server_.Requests();
        EXPECT_EQ(CountLines(log, "POST /eSCL/ScanJobs 201"), 1) << log;
        EXPECT_EQ(CountLines(log, "DELETE /eSCL/ScanJobs/1 200"), 1) << log;
        DeleteFileA((scans_ + "\\" + run.pages[0]).c_str());
    }
}

TEST_F(PagesThroughHost, FeederAndDuplexBatchesEndAtOutOfPaperWithEveryPage) {
    struct Case {
        const char* source;
        const char* switches;
        int pages;
    } cases[] = {{"Feeder", "--feeder-pages 3 --end 404", 3},
                 {"Feeder", "--feeder-pages 3 --end 409 --chunked --relative-location", 3},
                 {"Duplex", "--feeder-pages 2 --end 404", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.switches);
        ASSERT_TRUE(server_.Start(c.switches)) << server_.Why();
        WriteIni(std::string("Source=") + c.source + "\r\nMode=Grayscale\r\n");
        HostRun run = RunHost(kBatch);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        std::string dialogs = Dialogs(run.out);
        EXPECT_TRUE(Has(dialogs, "Out of Paper")) << run.out;
        EXPECT_FALSE(Has(dialogs, kCaption)) << dialogs << server_.Requests();
        ASSERT_EQ(run.pages.size(), static_cast<size_t>(c.pages)) << run.out;
        // Front, back, front, back: each page as the device sent it, in order.
        std::vector<std::string> served = server_.ServedFiles();
        ASSERT_EQ(served.size(), run.pages.size());
        std::vector<std::pair<std::string, std::string>> pairs;
        for (size_t i = 0; i < served.size(); ++i) pairs.emplace_back(run.pages[i], served[i]);
        EXPECT_EQ(CompareAllWithServed(pairs), "");
        // One job for the run, one NextDocument a page and one that ends it, then DELETE.
        std::string log = server_.Requests();
        EXPECT_EQ(CountLines(log, "POST /eSCL/ScanJobs 201"), 1) << log;
        EXPECT_EQ(CountLines(log, "/NextDocument 200"), c.pages) << log;
        EXPECT_EQ(CountLines(log, "/NextDocument " + std::string(Has(c.switches, "409") ? "409" : "404")), 1) << log;
        EXPECT_TRUE(Has(log, "GET /eSCL/ScannerStatus 200\nDELETE /eSCL/ScanJobs/1 ")) << log;
        for (const std::string& p : run.pages) DeleteFileA((scans_ + "\\" + p).c_str());
    }
}

TEST_F(PagesThroughHost, AnEmptyFeederGivesOutOfPaperAndNoPage) {
    ASSERT_TRUE(server_.Start("--adf empty --end 409")) << server_.Why();
    WriteIni("Source=Feeder\r\n");
    HostRun run = RunHost(kBatch);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_TRUE(run.pages.empty()) << run.out;
    std::string dialogs = Dialogs(run.out);
    EXPECT_TRUE(Has(dialogs, "Out of Paper")) << run.out;
    EXPECT_FALSE(Has(dialogs, kCaption)) << dialogs;
}

TEST_F(PagesThroughHost, AJamAndAnOpenDoorGiveTheirBoxesAndNoPage) {
    struct Case {
        const char* switches;
        const char* box;
    } cases[] = {{"--adf jam --end 404", "reports a paper jam in its feeder (ScannerAdfJam)."},
                 {"--adf open --end 409", "reports that its feeder's cover is open (ScannerAdfHatchOpen)."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        ASSERT_TRUE(server_.Start(c.switches)) << server_.Why();
        WriteIni("Source=Feeder\r\n");
        HostRun run = RunHost(kOnePageWithBox);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        EXPECT_TRUE(run.pages.empty()) << run.out;
        std::string dialogs = Dialogs(run.out);
        EXPECT_TRUE(Has(dialogs, std::string(kCaption) + " \"The scanner Mivora Test eSCL Scanner at " + server_.Url() +
                                     " " + c.box))
            << dialogs;
        EXPECT_FALSE(Has(dialogs, "Out of Paper")) << dialogs;
        EXPECT_TRUE(Has(server_.Requests(), "DELETE /eSCL/ScanJobs/1 ")) << server_.Requests();
    }
}

TEST_F(PagesThroughHost, ABusyDeviceIsAskedAgainAfterAPauseABoundedNumberOfTimes) {
    // 503 before the job and before the page; then more 503s than the driver tries.
    ASSERT_TRUE(server_.Start("--busy 2 --busy-job 1")) << server_.Why();
    WriteIni("Mode=Grayscale\r\n");
    HostRun run = RunHost(kOnePage);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    ASSERT_EQ(run.pages.size(), 1u) << run.out;
    EXPECT_EQ(CompareWithServed(run.pages[0], server_.Served(1)), "");
    std::string log = server_.Requests();
    EXPECT_TRUE(Has(log, "POST /eSCL/ScanJobs 503\nPOST /eSCL/ScanJobs 201\n")) << log;
    EXPECT_EQ(CountLines(log, "/NextDocument 503"), 2) << log;
    DeleteFileA((scans_ + "\\" + run.pages[0]).c_str());

    ASSERT_TRUE(server_.Start("--busy 5")) << server_.Why();
    WriteIni("BusyRetries=2\r\n");
    run = RunHost(kOnePageWithBox);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.pages.empty()) << run.out;
    EXPECT_TRUE(Has(Dialogs(run.out), "the device stayed busy (HTTP 503) through 3 tries")) << run.out;
    log = server_.Requests();
    EXPECT_EQ(CountLines(log, "/NextDocument 503"), 3) << log;
    EXPECT_TRUE(Has(log, "DELETE /eSCL/ScanJobs/1 ")) << log;
}

TEST_F(PagesThroughHost, AReplyLargerThanItsBoundIsRefused) {
    // With its length announced, and in chunks that announce nothing.
    for (const char* switches : {"--huge-xml", "--huge-xml --chunked"}) {
        SCOPED_TRACE(switches);
        ASSERT_TRUE(server_.Start(switches)) << server_.Why();
        WriteIni("");
        HostRun run = RunHost(kOnePageWithBox);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        EXPECT_TRUE(run.pages.empty()) << run.out;
        EXPECT_TRUE(Has(Dialogs(run.out), "cannot be reached: asking for ScannerCapabilities: the answer is larger than "
                                          "the 1024 KB the driver takes."))
            << run.out;
    }
}

TEST_F(PagesThroughHost, ADeviceThatOffersOnlyPdfIsToldWhatItOffers) {
    ASSERT_TRUE(server_.Start("--formats pdf")) << server_.Why();
    WriteIni("");
    HostRun run = RunHost(kOnePageWithBox);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.pages.empty()) << run.out;
    EXPECT_TRUE(Has(Dialogs(run.out), "offers its pages only as application/pdf, and the driver reads PNG, JPEG or "
                                      "TIFF pages only."))
        << run.out;
    EXPECT_FALSE(Has(server_.Requests(), "POST")) << server_.Requests();
}

TEST_F(PagesThroughHost, StopInTheMiddleOfAPageOrAPauseDeletesTheJob) {
    struct Case {
        const char* switches;  // what the driver waits for when Stop comes
        const char* before;    // the request log up to the DELETE
    } cases[] = {{"--trickle 2", "GET /eSCL/ScanJobs/1/NextDocument 200\nDELETE /eSCL/ScanJobs/1 200\n"},
                 {"--busy 9", "GET /eSCL/ScanJobs/1/NextDocument 503\nDELETE /eSCL/ScanJobs/1 200\n"},
                 // Stop while the device makes the job: the job it made is deleted, no page asked.
                 {"--job-delay 2", "POST /eSCL/ScanJobs 201\nDELETE /eSCL/ScanJobs/1 200\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        // Two seconds between the pieces of a page body, a second's pause after each 503, or a slow job.
        ASSERT_TRUE(server_.Start(c.switches)) << server_.Why();
        WriteIni("Mode=Grayscale\r\nBusyRetries=9\r\n");
        HostRun run =
            RunHost("open\nexpect-window\nclick 10000\nwait 1200\nclick 10000\nwait-idle\nclose\nexpect-closed\n");
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        EXPECT_TRUE(run.pages.empty()) << run.out;
        EXPECT_EQ(Dialogs(run.out), "");
        std::string log = server_.Requests();
        EXPECT_TRUE(Has(log, c.before)) << log;
        // Nothing asked after Stop: the page, or the retries, end there.
        EXPECT_EQ(log.substr(log.size() - std::string("DELETE /eSCL/ScanJobs/1 200\n").size()),
                  "DELETE /eSCL/ScanJobs/1 200\n")
            << log;
    }
}

TEST_F(PagesThroughHost, AServerThatVanishesOrTricklesFailsThePageWithinItsBound) {
    ASSERT_TRUE(server_.Start("--trickle 2")) << server_.Why();
    WriteIni("Mode=Grayscale\r\nReadTimeout=600000\r\nPageTimeout=600000\r\n");
    DWORD start = GetTickCount();
    HostRun run = RunHost(kOnePageWithBox, [this] {
        Sleep(1500);
        server_.Kill();
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_TRUE(run.pages.empty());
    EXPECT_TRUE(Has(Dialogs(run.out), std::string(kCaption) + " \"The page from the scanner Mivora Test eSCL Scanner at "))
        << run.out;
    // Far within the time-outs: the broken connection was seen at once.
    EXPECT_LT(GetTickCount() - start, 30000u);

    ASSERT_TRUE(server_.Start("--trickle 2")) << server_.Why();
    WriteIni("Mode=Grayscale\r\nPageTimeout=1500\r\n");
    run = RunHost(kOnePageWithBox);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.pages.empty());
    EXPECT_TRUE(Has(Dialogs(run.out), "was not completed: the answer did not come whole within 1.5 s.")) << run.out;
    EXPECT_TRUE(Has(server_.Requests(), "DELETE /eSCL/ScanJobs/1 ")) << server_.Requests();
}

TEST_F(PagesThroughHost, HttpsWithTheDevicesOwnCertificateOnlyWhenAccepted) {
    ASSERT_TRUE(server_.Start("--https")) << server_.Why();
    WriteIni("Url=" + server_.Url(true) + "\r\nMode=Grayscale\r\n");
    HostRun run = RunHost(kOnePageWithBox);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.pages.empty()) << run.out;
    EXPECT_TRUE(Has(Dialogs(run.out), "certificate is not trusted")) << run.out;
    EXPECT_FALSE(Has(server_.Requests(), "GET")) << server_.Requests();

    WriteIni("Url=" + server_.Url(true) + "\r\nMode=Grayscale\r\nAcceptUntrustedCertificate=ON\r\n");
    run = RunHost(kOnePage);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    ASSERT_EQ(run.pages.size(), 1u) << run.out;
    EXPECT_EQ(CompareWithServed(run.pages[0], server_.Served(1)), "");
}

TEST_F(PagesThroughHost, SetupOptionsConnectsAndListsWhatTheDeviceOffers) {
    ASSERT_TRUE(server_.Start("--sources platen,feeder")) << server_.Why();
    WriteIni("Url=http://127.0.0.1:1/eSCL\r\n");
    // Setup... opens the module's Setup Options procedure on the driver's template.
    HostRun run = RunHost("open\nexpect-window\nclick 2120\nexpect-modal\nset 2201 " + server_.Url() +
                          "\nclick 2202\nwait 1500\nselect 2204 Feeder\nselect 2205 Grayscale\nselect 2206 150\n"
                          "select 2207 Letter\nset 2208 100\nclick 1\nwait 300\nclick 2120\nexpect-modal\nclick 2\n"
                          "wait 300\nversion\nclose\nexpect-closed\n");
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    // Opened again, the dialog names the device that Connect reached.
    EXPECT_TRUE(Has(run.out, "\"Options - Mivora Test eSCL Scanner\"")) << run.out;
    testsupport::FlushProfileCache(ini_);
    char value[128];
    const std::pair<const char*, std::string> keys[] = {{"Url", server_.Url()}, {"Source", "Feeder"},
                                                        {"Mode", "Grayscale"},  {"Resolution", "150"},
                                                        {"Area", "Letter"},     {"Threshold", "100"},
                                                        {"AcceptUntrustedCertificate", "OFF"}};
    for (const auto& k : keys) {
        GetPrivateProfileStringA("eSCL", k.first, "", value, sizeof value, ini_.c_str());
        EXPECT_EQ(std::string(value), k.second) << k.first;
    }
    // The device has no duplex: the list does not offer it.
    run = RunHost("open\nexpect-window\nclick 2120\nexpect-modal\nclick 2202\nwait 1500\n"
                  "select 2204 Feeder, both sides\nclick 2\nclose\nexpect-closed\n");
    EXPECT_NE(run.exitCode, 0u) << run.out;
}

}  // namespace
}  // namespace escltest
