// A host program for a test: its frame, configuration file, the module loaded
// fresh and a loaded test driver.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "dialog_answerer.h"
#include "host_control.h"
#include "host_reading.h"
#include "module_host.h"
#include "temp_files.h"
#include "test_driver.h"

namespace testsupport {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHostAndDriver();
        baseBlocks_ = HST_LiveBlocks();
        WriteIni("");
        GetCurrentDirectoryA(MAX_PATH, cwd_);
    }
    // The host and the driver as a new host session finds them.
    void ResetHostAndDriver() {
        ResetHostRecords();
        ResetDriver();
    }
    void ResetHostRecords() {
        HST_Reset();
        ApplyHostReading();
        HST_SetFrameWindow(frame_.Handle());
        HST_SetConfigFile(dir_.Path().c_str(), "host.ini");
        HST_SetSystemPath(SystemPathOf(dir_.Path()).c_str());
    }
    void ResetDriver() {
        driver_.Reset();
        // The driver's other reading: 0 from every entry whose result the module does not use.
        if (OtherHostReading())
            for (int ordinal : {9, 12, 14, 18, 19, 24}) driver_.SetResult(ordinal, 0);
    }
    // Whether the host's system path ends in a backslash is the host's choice.
    static std::string SystemPathOf(const std::string& dir) { return dir + (OtherHostReading() ? "\\" : ""); }
    // Binding makes SystemDir current; the temp directory must be free to go.
    void TearDown() override { SetCurrentDirectoryA(cwd_); }

    void WriteIni(const std::string& extra, const char* driver = "testdrv.dll") {
        // The profile reader takes a key's first line, so the test's own lines go first.
        WriteTextFile(ini_, "[Scan]\r\n" + extra + "ScanDriver=C:\\DRIVERS\\" + driver +
                                "\r\nScannerType=TST1\r\nLogFile=" + log_ + "\r\nLogTypes=E\r\n"
                                "FileTemplate=PAGE##\r\nDialogTemplate=1\r\n");
        FlushProfileCache(ini_);
    }
    std::string IniValue(const char* key) {
        FlushProfileCache(ini_);
        char v[512];
        GetPrivateProfileStringA("Scan", key, "<absent>", v, sizeof v, ini_.c_str());
        return v;
    }
    int32_t Open() { return mod_.OpenScanServices(frame_.Handle(), ini_.c_str(), "Host Scan"); }
    // Open services and the scan dialog; the dialog or null.
    HWND OpenDialog() {
        if (Open() != 0 || mod_.OnScan(&result_, driver_.Module(), nullptr) != 1) return nullptr;
        return FindScanDialog(frame_.Handle());
    }
    // The closing call after the dialog asked for it.
    int32_t Close() { return mod_.OnScan(&result_, driver_.Module(), nullptr); }
    std::string Log() {
        std::string text;
        ReadWholeFile(log_, &text);
        return text;
    }

    HostFrame frame_;
    TempDir dir_;
    std::string ini_ = dir_.File("host.ini");
    std::string log_ = dir_.File("scan.log");
    Module mod_;
    TestDriver driver_;
    ScanResultRecord result_{};
    long baseBlocks_ = 0;
    char cwd_[MAX_PATH] = "";
};

}  // namespace testsupport
