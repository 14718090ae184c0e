// The eSCL driver's suite: a private eSCL test scanner (scripts/escl-ctl) for
// each test, the sample host run with an INI file and a script, and the
// pixels of the pages it wrote against the page files the server served.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_process.h"
#include "temp_files.h"

namespace escltest {

// Stopped at the latest when the object goes, also when a test fails.
class EsclServer {
public:
    EsclServer() = default;
    ~EsclServer() { Stop(); }
    EsclServer(const EsclServer&) = delete;
    EsclServer& operator=(const EsclServer&) = delete;

    // A fresh server on a free port with the switches of escl_server.py
    // ("--sources feeder --end 409"), or --https alone for TLS with a
    // certificate of its own.
    bool Start(const std::string& switches = "");
    void Stop();  // SIGTERM to its process group
    void Kill();  // SIGKILL: a server that vanishes
    bool Running() const { return port_ != 0; }
    int Port() const { return port_; }
    std::string Url(bool https = false) const;
    // Its request log, one "METHOD PATH STATUS" a line.
    std::string Requests() const;
    // The Unix path of the n-th page body it served (from 1), "" when none.
    std::string Served(int n) const;
    // Every page body served, in order (Unix paths).
    std::vector<std::string> ServedFiles() const;
    const std::string& StateDir() const { return dir_; }  // Unix path
    const std::string& Why() const { return why_; }

private:
    int port_ = 0;
    std::string pgid_, dir_, why_;
};

using testsupport::HostRun;

class EsclTest : public ::testing::Test {
protected:
    EsclTest();
    void SetUp() override;

    // [eSCL] holds `section` (lines ending in CR LF), then the server's URL
    // and short time-outs for the keys that `section` leaves out.
    void WriteIni(const std::string& section);
    // scanhost with the INI file and `script`; `during` runs while it does.
    HostRun RunHost(const std::string& script, const std::function<void()>& during = {});
    // Empty when the page file decodes (libtiff) to exactly the pixels of
    // the served file (ImageMagick), thresholded at `threshold` when it is
    // above 0; else what differs.
    std::string CompareWithServed(const std::string& page, const std::string& served, int threshold = 0);
    // The same for (page file, served file) pairs, all in one native command.
    std::string CompareAllWithServed(const std::vector<std::pair<std::string, std::string>>& pages, int threshold = 0);

    testsupport::TempDir dir_;
    std::string ini_, scans_;
    EsclServer server_;
};

// The lines of `out` that report a dialog, joined.
std::string Dialogs(const std::string& out);
bool Has(const std::string& text, const std::string& part);
// How many lines of `log` hold `part`.
int CountLines(const std::string& log, const std::string& part);

}  // namespace escltest
