#include "sanenet_fixture.h"


#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "driver_ini.h"
#include "native_command.h"
#include "server_start.h"
#include "support/copy_text.h"

namespace sanetest {

using testsupport::NativeResult;
using testsupport::RunNative;
using testsupport::ShellQuote;

namespace {

std::string Ctl() { return ShellQuote(SANED_CTL); }

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A non-fatal failure: the tests still run, and SanenetTest::SetUp tries the start again.
        if (!Server().Start()) ADD_FAILURE() << "saned: " << Server().Why();
    }
    void TearDown() override { Server().Stop(); }
};

// Registered while statics are initialized, before the tests run. GoogleTest owns and deletes the
// object.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

bool Saned::Start(int port, const std::string& users, bool logRequests) {
    NativeResult r = RunNative((users.empty() ? "" : "SANED_USERS=" + ShellQuote(users) + " ") +
                               (logRequests ? "SANED_DEBUG=4 " : "") + Ctl() + " start " +
                               ShellQuote(SANENET_TEST_STATE) + (port ? " " + std::to_string(port) : ""));
    return testsupport::ReadServerStart(r, &port_, &pgid_, &configDir_, &why_);
}

// sed prints just the number from lines ending in "got request N", and tr turns the line breaks
// into blanks, so each code is followed by one: "7 6 8 ". Start must have been given logRequests.
std::string Saned::Requests() const {
    NativeResult r = RunNative("sed -n 's/.*process_request: got request \\([0-9]*\\)$/\\1/p' " +
                               ShellQuote(configDir_ + "/saned.log") + " | tr '\\n' ' '");
    return r.ran ? r.out : "";
}

// Clearing pgid_ makes a second call do nothing, so the destructor may follow an explicit Stop.
void Saned::Stop() {
    if (!pgid_.empty()) RunNative(Ctl() + " stop " + pgid_ + " " + ShellQuote(configDir_));
    pgid_.clear();
    port_ = 0;
}

// Clears the same state as Stop, so a killed server also counts as not running.
void Saned::Kill() {
    if (!pgid_.empty()) RunNative(Ctl() + " kill " + pgid_ + " " + ShellQuote(configDir_));
    pgid_.clear();
    port_ = 0;
}

Saned& Server() {
    // Built at the first call, so it is ready whichever static initializer or test asks first.
    static Saned server;
    return server;
}

// dir_ is declared ahead of both strings and so is built first; their paths depend on it.
SanenetTest::SanenetTest() : ini_(dir_.File("scan.ini")), scans_(dir_.File("scans")) {}

void SanenetTest::SetUp() {
    ASSERT_TRUE(dir_.Ok());
    ASSERT_TRUE(CreateDirectoryA(scans_.c_str(), nullptr));
    // A test that stopped the server leaves a fresh one for the next.
    if (!Server().Running()) {
        ASSERT_TRUE(Server().Start()) << Server().Why();
    }
}

void DriverInProcessTest::SetUp() {
    SanenetTest::SetUp();
    module_ = LoadLibraryA("sanenet.dll");
    ASSERT_TRUE(module_) << GetLastError();
    // The record must name the INI file before a test calls ordinal 13 with it.
    ASSERT_TRUE(CopyText(record_.IniFileName, ini_.c_str()));
}

bool DriverInProcessTest::LoadAndOpen() {
    return Entry<DrvLoadSettings>(13)(&record_, "SANE") == 1 &&
           Entry<DrvOpenScanner>(10)(GetModuleHandleA(nullptr), nullptr, "C:\\windows\\") == 1;
}

int32_t DriverInProcessTest::ScanOne() {
    DriverParameter params[kDriverParameterCount]{};
    int32_t status = kStatusBlock;
    for (int i = 0; i < 10000 && status == kStatusBlock; ++i) status = Entry<DrvScanPage>(11)(&page_, params, 1);
    if (status == kStatusPage) Entry<DrvEndPage>(18)();
    return status;
}

HWND DriverInProcessTest::CreateDriverDialog(const char* name, DLGPROC procedure) {
    HRSRC found = FindResourceA(module_, name, MAKEINTRESOURCEA(5));
    HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
    const DLGTEMPLATE* layout = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    return layout ? CreateDialogIndirectParamA(module_, layout, nullptr, procedure, 0) : nullptr;
}

void DriverInProcessTest::TearDown() {
    // TearDown runs even when SetUp failed, and then there may be no module to call. Otherwise the
    // scanner is closed while the driver's code is still loaded.
    if (!module_) return;
    Entry<DrvCloseScanner>(12)();
    FreeLibrary(module_);
}

void SanenetTest::WriteIni(const std::string& section, int port) {
    if (port < 0) port = Server().Port();
    std::string text = testsupport::DriverIniText(
        "sanenet.dll", "SANE", scans_, dir_.File("scan.log"), "SaneNetwork", section,
        {{"Host", "127.0.0.1"}, {"Port", std::to_string(port)}, {"ConnectTimeout", "3000"}, {"ReadTimeout", "10000"}});
    ASSERT_TRUE(testsupport::WriteTextFile(ini_, text));
    testsupport::FlushProfileCache(ini_);
}

HostRun SanenetTest::RunHost(const std::string& script, const std::function<void()>& during) {
    return testsupport::RunScanHost(ini_, "sanenet.dll", script, dir_.Path(), scans_, [&](HANDLE) {
        if (during) during();
    });
}

std::string SanenetTest::CompareWithScanimage(const std::string& page, const std::string& args) {
    std::string file = testsupport::UnixPathOf(scans_ + "\\" + page);
    std::string work = testsupport::UnixPathOf(dir_.Path());
    if (file.empty() || work.empty()) return "no Unix path for " + page;
    std::string w = ShellQuote(work);
    // libtiff decodes the module's file; ImageMagick turns both into plain gray bytes.
    std::string command = "set -e; cd " + w + "; tiffinfo -D " + ShellQuote(file) + " >/dev/null; tiffcp -c none " +
                          ShellQuote(file) + " plain.tif; " + Ctl() + " scanimage " +
                          ShellQuote(Server().ConfigDir()) + " native.pnm " + args +
                          "; convert plain.tif -depth 8 gray:got.raw; convert native.pnm -depth 8 gray:want.raw; "
                          "echo \"$(identify -format '%w %h' plain.tif) / $(identify -format '%w %h' native.pnm)\"; "
                          "cmp got.raw want.raw";
    // `set -e` ends the chain at the first failing tool, and cmp fails on differing bytes, so both
    // show up as a non-zero exit code.
    NativeResult r = RunNative(command, 120000);
    if (!r.ran) return r.why;
    if (r.exitCode != 0) return "exit " + std::to_string(r.exitCode) + ": " + r.out + r.err;
    std::string sizes = r.out.substr(0, r.out.find('\n'));
    size_t slash = sizes.find(" / ");
    // Raw gray bytes carry no dimensions: 100 x 50 and 50 x 100 are both 5000 bytes, so the sizes
    // are compared as well.
    if (slash == std::string::npos || sizes.substr(0, slash) != sizes.substr(slash + 3)) return "sizes " + sizes;
    return "";
}

std::string Dialogs(const std::string& out) { return testsupport::DialogLines(out); }

}  // namespace sanetest
