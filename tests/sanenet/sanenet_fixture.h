// The SANE network driver's suite: a private saned on 127.0.0.1 for the
// whole suite, the sample host run with an INI file and a script, and the
// pixels of the pages it wrote against scanimage's own reading.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "abi/raster_page.h"
#include "abi/scan_settings.h"
#include "host_process.h"
#include "temp_files.h"

namespace sanetest {

// Stopped at the latest when the object goes, also when a test fails.
class Saned {
public:
    Saned() = default;
    ~Saned() { Stop(); }
    Saned(const Saned&) = delete;
    Saned& operator=(const Saned&) = delete;

    // A fresh server on a free port, or on `port`; with `users`
    // ("user:password:test") it asks for that account; `logRequests` logs
    // every request it gets (see Requests).
    bool Start(int port = 0, const std::string& users = "", bool logRequests = false);
    // The codes of the requests logged so far, in order ("2 4 5 7 6 8").
    std::string Requests() const;
    void Stop();      // SIGTERM to its process group
    void Kill();      // SIGKILL to its process group: a server that dies
    bool Running() const { return port_ != 0; }
    int Port() const { return port_; }
    const std::string& ConfigDir() const { return configDir_; }  // Unix path
    const std::string& Why() const { return why_; }

private:
    int port_ = 0;
    std::string pgid_, configDir_, why_;
};

// The suite's server, started before the first test and stopped after the last.
Saned& Server();

using testsupport::HostRun;

class SanenetTest : public ::testing::Test {
protected:
    SanenetTest();
    void SetUp() override;

    // [SaneNetwork] holds `section` (lines ending in CR LF), then the server's
    // address, port and time-outs for the keys that `section` leaves out.
    void WriteIni(const std::string& section, int port = -1);
    // scanhost with the INI file and `script`; `during` runs while it does.
    HostRun RunHost(const std::string& script, const std::function<void()>& during = {});
    // Empty when the page file decodes (libtiff) to exactly the pixels that
    // scanimage gives for `args`; else what differs.
    std::string CompareWithScanimage(const std::string& page, const std::string& args);

    testsupport::TempDir dir_;
    std::string ini_, scans_;
};

// sanenet.dll loaded into the test itself, its entry points called by ordinal
// with a settings record that names the test's INI file.
class DriverInProcessTest : public SanenetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    template <typename T>
    T Entry(int ordinal) {
        return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    }

    // Ordinals 13 and 10 on the test's INI file; true when the scanner opened.
    bool LoadAndOpen();
    // A whole page (blocks included) through ordinal 11, and 18 after a page; the last status.
    int32_t ScanOne();
    // The driver's dialog template `name`, created modeless with `procedure`; null when it has none.
    HWND CreateDriverDialog(const char* name, DLGPROC procedure);

    HMODULE module_ = nullptr;
    ScanSettings record_{};
    RasterPage page_{};
};

// The lines of `out` that report a dialog, joined.
std::string Dialogs(const std::string& out);

}  // namespace sanetest
