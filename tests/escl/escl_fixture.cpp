/*
 * Runs the eSCL test server through a control command on the Unix side, and gives tests a scratch
 * folder, an INI file and a way to run the scan host against that server. A test normally starts
 * the server, writes the INI with its current URL, runs the host, then compares the scanned pages
 * with the files the server kept. The process group and folder reported at start tie the server
 * calls together: the first is needed to end it, the second to read its log and served pages.
 */
#include "escl_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "driver_ini.h"
#include "host_process.h"
#include "native_command.h"
#include "server_start.h"

namespace escltest {

using testsupport::NativeResult;
using testsupport::RunNative;
using testsupport::ShellQuote;

namespace {

std::string Ctl() { return ShellQuote(ESCL_CTL); }

}  // namespace

// Any server still running is stopped first, since its group and folder are about to be
// overwritten. On failure the reason is left in why_.
bool EsclServer::Start(const std::string& switches) {
    Stop();
    return testsupport::ReadServerStart(RunNative(Ctl() + " start " + ShellQuote(ESCL_TEST_STATE) + " " + switches, 30000),
                                        &port_, &pgid_, &dir_, &why_);
}

void EsclServer::Stop() {
    // An empty pgid_ means nothing is running, which makes repeated calls harmless.
    if (!pgid_.empty()) RunNative(Ctl() + " stop " + pgid_ + " " + ShellQuote(dir_));
    pgid_.clear();
    port_ = 0;
}

void EsclServer::Kill() {
    // The folder stays: the test still reads what was served.
    if (!pgid_.empty()) RunNative(Ctl() + " kill " + pgid_);
    // Clearing the group also turns a later Stop into a no-op, so that call will not pass the
    // folder to the stop command.
    pgid_.clear();
    port_ = 0;
}

std::string EsclServer::Url(bool https) const {
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/eSCL";
}

std::string EsclServer::Requests() const {
    // A missing log and an empty one both give an empty string.
    NativeResult r = RunNative("cat " + ShellQuote(dir_ + "/requests.log") + " 2>/dev/null");
    return r.ran ? r.out : "";
}

std::string EsclServer::Served(int n) const {
    char name[16];
    // The dot ends the number: 7 becomes "007.", which matches page 7 whatever its extension.
    snprintf(name, sizeof name, "%03d.", n);
    // The star stays outside the quotes so that the shell expands it. With no match the result is
    // an empty path.
    NativeResult r = RunNative("ls -d " + ShellQuote(dir_ + "/served/") + name + "* 2>/dev/null | head -1");
    std::string path = r.ran ? r.out : "";
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

std::vector<std::string> EsclServer::ServedFiles() const {
    NativeResult r = RunNative("cd " + ShellQuote(dir_ + "/served") + " 2>/dev/null && ls | sort");
    std::vector<std::string> files;
    std::istringstream in(r.ran ? r.out : "");
    for (std::string name; std::getline(in, name);)
        if (!name.empty()) files.push_back(dir_ + "/served/" + name);
    return files;
}

// Both paths are built from dir_, so dir_ has to be declared before them in the class.
EsclTest::EsclTest() : ini_(dir_.File("scan.ini")), scans_(dir_.File("scans")) {}

void EsclTest::SetUp() {
    ASSERT_TRUE(dir_.Ok());
    ASSERT_TRUE(CreateDirectoryA(scans_.c_str(), nullptr));
}

// The URL is taken at the time of the call, so start the server first and write the INI again
// after a restart, as the port may differ.
void EsclTest::WriteIni(const std::string& section) {
    std::string text = testsupport::DriverIniText("escl.dll", "eSCL", scans_, dir_.File("scan.log"), "eSCL", section,
                                                  {{"Url", server_.Url()},
                                                   {"ConnectTimeout", "3000"},
                                                   {"ReadTimeout", "10000"},
                                                   {"PageTimeout", "20000"},
                                                   {"Resolution", "100"}});
    ASSERT_TRUE(testsupport::WriteTextFile(ini_, text));
    testsupport::FlushProfileCache(ini_);
}

testsupport::HostRun EsclTest::RunHost(const std::string& script, const std::function<void()>& during) {
    return testsupport::RunScanHost(ini_, "escl.dll", script, dir_.Path(), scans_, [&](HANDLE) {
        // Calling an empty std::function would throw, so the callback is optional only through
        // this check.
        if (during) during();
    });
}

std::string EsclTest::CompareWithServed(const std::string& page, const std::string& served, int threshold) {
    return CompareAllWithServed({{page, served}}, threshold);
}

// Returns an empty string when all pages match, otherwise the reason. In each pair the first part
// is a file name inside the scans folder, the second a Unix path as returned by Served.
std::string EsclTest::CompareAllWithServed(const std::vector<std::pair<std::string, std::string>>& pages,
                                           int threshold) {
    std::string work = testsupport::UnixPathOf(dir_.Path());
    if (work.empty()) return "no Unix path for " + dir_.Path();
    // One shell for all pages: each native command costs a trip out of Wine.
    std::string command = "set -e; cd " + ShellQuote(work);
    // Under set -e the first failing step ends the whole run. Each name is echoed before its
    // checks, so the last one in the output is the page that failed. plain.tif is reused from page
    // to page.
    for (const auto& p : pages) {
        std::string file = testsupport::UnixPathOf(scans_ + "\\" + p.first);
        if (file.empty()) return "no Unix path for " + p.first;
        if (p.second.empty()) return "the server served no page for " + p.first;
        // libtiff decodes the module's file, ImageMagick the served one; both become plain gray.
        command += "; echo " + ShellQuote(p.first) + "; tiffinfo -D " + ShellQuote(file) + " >/dev/null; tiffcp -c none " +
                   ShellQuote(file) + " plain.tif; python3 " + ShellQuote(PIXELS_PY) + " plain.tif " +
                   ShellQuote(p.second) + " " + std::to_string(threshold);
    }
    NativeResult r = RunNative(command, 120000);
    if (!r.ran) return r.why;
    if (r.exitCode != 0) return "exit " + std::to_string(r.exitCode) + ": " + r.out + r.err;
    return "";
}

std::string Dialogs(const std::string& out) { return testsupport::DialogLines(out); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matching lines, not occurrences: a line holding the part twice adds one.
int CountLines(const std::string& log, const std::string& part) {
    int n = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) n += Has(line, part) ? 1 : 0;
    return n;
}

}  // namespace escltest
