// What the driver does with replies of the SANE protocol that are easy to get
// wrong: option values of no elements, and page descriptions that do not add up.
#include <winsock2.h>

#include <string>
#include <thread>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/scan_settings.h"
#include "dialog_answerer.h"
#include "sane_client.h"
#include "sanenet_fixture.h"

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

// One connection on a free port of 127.0.0.1: each request read is answered
// with the next of `replies` (bytes as they travel), whatever it asked; what
// came in is kept. A server that `speaksFirst` (a data connection) sends the
// first reply at once.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> replies, bool speaksFirst = false)
        : replies_(std::move(replies)), speaksFirst_(speaksFirst) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listen_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof a;
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 1);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        closesocket(listen_);
        if (thread_.joinable()) thread_.join();
        WSACleanup();
    }
    uint16_t Port() const { return port_; }
    // Everything the client sent; read once the client has disconnected.
    std::string Received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void Serve() {
        // A client that fails the test by never coming or never closing does not hang it.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listen_, &ready);
        timeval wait{10, 0};
        if (select(0, &ready, nullptr, nullptr, &wait) != 1) return;
        SOCKET s = accept(listen_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        DWORD recvMs = 10000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&recvMs), sizeof recvMs);
        char buffer[4096];
        int got = 0;
        for (size_t i = 0; i < replies_.size(); ++i) {
            const std::string& reply = replies_[i];
            if ((i > 0 || !speaksFirst_) && (got = recv(s, buffer, sizeof buffer, 0)) <= 0) break;
            if (i > 0 || !speaksFirst_) received_.append(buffer, static_cast<size_t>(got));
            send(s, reply.data(), static_cast<int>(reply.size()), 0);
        }
        while ((got = recv(s, buffer, sizeof buffer, 0)) > 0) received_.append(buffer, static_cast<size_t>(got));
        closesocket(s);
    }

    std::vector<std::string> replies_;
    bool speaksFirst_ = false;
    std::string received_;
    SOCKET listen_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::thread thread_;
};

// A word and a string as the protocol encodes them.
std::string W(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                       static_cast<char>(u)};
    return std::string(b, 4);
}
std::string S(const std::string& text) { return W(static_cast<int32_t>(text.size() + 1)) + text + '\0'; }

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

TEST(Authorization, OnlyTheSaltedHashOfThePasswordTravels) {
    struct Case {
        const char* resource;
        std::string answer;  // the password string of AUTHORIZE
    } cases[] = {{"test:0$MD5$a1b2c3", S("$MD5$0c5893089dab599fa36c6e7e9c5ff13b")}, {"test:0", S("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        // OPEN: status, handle, resource; after AUTHORIZE's dummy word the reply again, without one.
        ScriptedServer server({kInitReply, W(sane::kGood) + W(0) + S(c.resource), W(0) + W(sane::kGood) + W(7) + W(0)});
        sane::Client client;
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port(), 5000, 5000, sane::Credentials{"scan", ThePassword}),
                  sane::kGood);
        int32_t handle = 0;
        EXPECT_EQ(client.Open("test:0", &handle), sane::kGood);
        EXPECT_EQ(handle, 7);
        client.Disconnect();
        std::string sent = server.Received();
        EXPECT_EQ(sent.find("pa55-word"), std::string::npos);
        EXPECT_NE(sent.find(W(sane::kAuthorize) + S("test:0") + S("scan") + c.answer), std::string::npos);
    }
}

class WireFaults : public DriverInProcessTest {
protected:
    // A whole page (blocks included); the last status.
    int32_t ScanOne() {
        DriverParameter params[kDriverParameterCount]{};
        int32_t status = 4;
        for (int i = 0; i < 10000 && status == 4; ++i) status = Entry<DrvScanPage>(11)(&page_, params, 1);
        if (status == 0) Entry<DrvEndPage>(18)();
        return status;
    }
};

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
