// What the driver does with replies of the SANE protocol that are easy to get
// wrong: option values of no elements, and page descriptions that do not add up.
#include <winsock2.h>

#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/scan_settings.h"
#include "dialog_answerer.h"
#include "sane_client.h"
#include "sanenet_fixture.h"
#include "scripted_server.h"

namespace sanetest {
namespace {

TEST(PageDescription, ALineMustHoldItsPixels) {
    struct Case {
        int32_t bytesPerLine, pixelsPerLine, lines, depth;
        bool sound;
    } cases[] = {
        {100, 100, 10, 8, true},   {13, 100, 10, 1, true},   {200, 100, -1, 16, true}, {99, 100, 10, 8, false},
        {12, 100, 10, 1, false},   {0, 100, 10, 8, false},   {100, 0, 10, 8, false},   {100, 100, -2, 8, false},
        {100, 100, 10, 0, false},  {-8, 100, 10, 8, false},  {1 << 30, 1 << 30, 1, 8, true},
        {1 << 30, 1 << 30, 1, 16, false},
    };
    for (const Case& c : cases) {
        sane::Parameters p;
        p.format = sane::kFrameGray;
        p.bytesPerLine = c.bytesPerLine;
        p.pixelsPerLine = c.pixelsPerLine;
        p.lines = c.lines;
        p.depth = c.depth;
        EXPECT_EQ(sane::ParametersConsistent(p), c.sound)
            << c.bytesPerLine << " bytes, " << c.pixelsPerLine << " pixels, " << c.lines << " lines, depth " << c.depth;
    }
}

const std::string kInitReply = W(sane::kGood) + W(sane::kVersionCode);

TEST(StartReply, ADataPortOutsideTheTcpRangeIsALostConnection) {
    struct Case {
        int32_t port;
        bool good;
    } cases[] = {{6566, true}, {65535, true}, {0, false}, {-1, false}, {65536, false}, {70000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // START: status, port, byte order, no resource.
        ScriptedServer server({kInitReply, W(sane::kGood) + W(c.port) + W(0x1234) + W(0)});
        sane::Client client;
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port(), 5000, 5000, sane::Credentials{}), sane::kGood);
        uint16_t port = 0;
        int32_t status = client.Start(0, &port);
        if (c.good) {
            EXPECT_EQ(status, sane::kGood);
            EXPECT_EQ(port, c.port);
            EXPECT_TRUE(client.Connected());
        } else {
            EXPECT_EQ(status, sane::kConnectionLost);
            EXPECT_FALSE(client.Connected());
            EXPECT_EQ(client.Connection().Error(), "the server sent a malformed reply");
        }
        client.Disconnect();
    }
}

std::string ThePassword() { return "pa55-word"; }

// OPEN of test:0 by user "scan" against a server whose reply names `resource`;
// after AUTHORIZE's dummy word the reply comes again, without one.
struct Opened {
    int32_t status = 0, handle = 0;
    std::string error, sent;  // the connection's last error; everything the client sent
};
Opened OpenNaming(const char* resource) {
    Opened out;
    ScriptedServer server({kInitReply, W(sane::kGood) + W(0) + S(resource), W(0) + W(sane::kGood) + W(7) + W(0)});
    sane::Client client;
    if (client.Connect("127.0.0.1", server.Port(), 5000, 5000, sane::Credentials{"scan", ThePassword}) != sane::kGood)
        ADD_FAILURE() << "INIT failed";
    out.status = client.Open("test:0", &out.handle);
    out.error = client.Connection().Error();
    client.Disconnect();
    out.sent = server.Received();
    return out;
}

TEST(Authorization, OnlyTheSaltedHashOfThePasswordTravels) {
    struct Case {
        const char* resource;
        std::string answer;  // the password string of AUTHORIZE
    } cases[] = {{"test:0$MD5$a1b2c3", S("$MD5$0c5893089dab599fa36c6e7e9c5ff13b")}, {"test:0", S("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        Opened o = OpenNaming(c.resource);
        EXPECT_EQ(o.status, sane::kGood);
        EXPECT_EQ(o.handle, 7);
        EXPECT_EQ(o.sent.find("pa55-word"), std::string::npos);
        EXPECT_NE(o.sent.find(W(sane::kAuthorize) + S("test:0") + S("scan") + c.answer), std::string::npos);
    }
}

TEST(Authorization, TheAccountIsGivenOnlyForTheDeviceOpened) {
    // saned names a device by its backend (the name up to its colon) or whole.
    struct Case {
        const char* resource;
        bool answered;
    } cases[] = {{"test$MD5$a1b2c3", true},   {"test:0$MD5$a1b2c3", true}, {"test:0", true},
                 {"other$MD5$a1b2c3", false}, {"test:1", false},           {"tes$MD5$a1b2c3", false},
                 {"$MD5$a1b2c3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        Opened o = OpenNaming(c.resource);
        if (c.answered) {
            EXPECT_EQ(o.status, sane::kGood);
            EXPECT_NE(o.sent.find(W(sane::kAuthorize)), std::string::npos);
        } else {
            // Refused: nothing of the account travels, and the connection ends.
            EXPECT_EQ(o.status, sane::kConnectionLost);
            EXPECT_EQ(o.sent.find(W(sane::kAuthorize)), std::string::npos);
            EXPECT_EQ(o.sent.find(S("scan")), o.sent.rfind(S("scan")));  // INIT's user name only
            std::string name = std::string(c.resource).substr(0, std::string(c.resource).find("$MD5$"));
            EXPECT_EQ(o.error, "the server asked for an account for \"" + name + "\", not for the device test:0");
        }
    }
}

using WireFaults = DriverInProcessTest;

TEST_F(WireFaults, AButtonOptionIsPressedAndTheConnectionStaysInStep) {
    // Pressed from the settings before the first page, then by parameter between pages.
    WriteIni("Resolution=50\r\nOptions=print-options=\r\n");
    ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "SANE"), 1);
    ASSERT_EQ(Entry<DrvOpenScanner>(10)(GetModuleHandleA(nullptr), nullptr, "C:\\windows\\"), 1);
    EXPECT_EQ(ScanOne(), 0);
    EXPECT_EQ(Entry<DrvSetParameter>(26)(960, "print-options="), 0);
    EXPECT_EQ(ScanOne(), 0);
    EXPECT_GT(page_.Height, 0u);
}

TEST_F(WireFaults, APageTheDriverCannotTakeOrTheDeviceCancelledIsCancelledAndEndsTheRequest) {
    struct Case {
        const char* what;
        int32_t bytesPerLine, lines;
        std::string stream;  // the data connection: no records, the end mark and the status byte
        int32_t status;
        const char* box;  // a part of the driver's message, or null for none
    } cases[] = {{"larger than 256 MB", 20000, 20000, "", 3, "larger than the driver can hold"},
                 {"cancelled at the device", 10, 10, W(-1) + '\x02', 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer data({c.stream}, true);
        ScriptedServer control({kInitReply,
                                // GET_DEVICES: one device, then the null entry
                                W(sane::kGood) + W(2) + W(0) + S("test:0") + S("Noname") + S("scripted") +
                                    S("virtual device") + W(1),
                                W(sane::kGood) + W(0) + W(0),  // OPEN
                                W(0),                          // no options
                                W(sane::kGood) + W(data.Port()) + W(0x1234) + W(0),
                                // GET_PARAMETERS: gray, last frame, bytes a line, pixels a line, lines, depth
                                W(sane::kGood) + W(sane::kFrameGray) + W(1) + W(c.bytesPerLine) + W(c.bytesPerLine) +
                                    W(c.lines) + W(8),
                                W(0),    // CANCEL
                                W(0)});  // CLOSE
        WriteIni("Resolution=50\r\nReadTimeout=5000\r\n", control.Port());
        ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "SANE"), 1);
        ASSERT_EQ(Entry<DrvOpenScanner>(10)(GetModuleHandleA(nullptr), nullptr, "C:\\windows\\"), 1);
        {
            testsupport::DialogAnswerer answers;
            if (c.box) answers.ExpectBox("SANE Network Scanner", "", IDOK);
            EXPECT_EQ(ScanOne(), c.status);
            ASSERT_EQ(answers.Count(), c.box ? 1u : 0u);
            if (c.box) {
                EXPECT_NE(answers.Record(0).text.find(c.box), std::string::npos) << answers.Record(0).text;
            }
        }
        Entry<DrvCloseScanner>(12)();
        std::string sent = control.Received();
        size_t described = sent.find(W(sane::kGetParameters) + W(0));
        ASSERT_NE(described, std::string::npos);
        EXPECT_NE(sent.find(W(sane::kCancel) + W(0), described), std::string::npos);
    }
}

using ScriptReport = SanenetTest;

TEST_F(ScriptReport, APasswordSetFromAScriptIsNotPrinted) {
    WriteIni("Resolution=50\r\n");
    HostRun run = RunHost("open\nexpect-window\nparam set 962 pa55-word\nclose\nexpect-closed\n");
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.out.find("pa55-word"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SCN_SetScanParameter(962, \"***\") = 0"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace sanetest
