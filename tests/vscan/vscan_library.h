// vscan.dll loaded as the module loads a driver, its entry points by ordinal,
// and the fixture the suite shares: a temp directory, an INI file holding
// the driver's section, and page requests as the scan sequence makes them.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/scan_settings.h"
#include "temp_files.h"

namespace vscantest {

class VirtualScanner {
public:
    VirtualScanner();
    ~VirtualScanner();  // unloads, so the next test starts from a fresh driver
    VirtualScanner(const VirtualScanner&) = delete;
    VirtualScanner& operator=(const VirtualScanner&) = delete;

    HMODULE Module() const { return module_; }
    FARPROC Ordinal(int ordinal) const;

    DrvGetInfo GetInfo = nullptr;              // 9
    DrvOpenScanner Open = nullptr;             // 10
    DrvScanPage ScanPage = nullptr;            // 11
    DrvCloseScanner Close = nullptr;           // 12
    DrvLoadSettings Load = nullptr;            // 13
    DrvSaveSettings Save = nullptr;            // 14
    DrvReserved15 Reserved15 = nullptr;        // 15
    DrvReserved16 Reserved16 = nullptr;        // 16
    DrvScanDialogHook ScanHook = nullptr;      // 17
    DrvEndPage EndPage = nullptr;              // 18
    DrvAbortScan Abort = nullptr;              // 19
    DrvPreparePage Prepare = nullptr;          // 20
    DrvScanOptionsHook OptionsHook = nullptr;  // 21
    DrvGetRasterType RasterType = nullptr;     // 22
    DrvSetupOptionsHook SetupHook = nullptr;   // 23
    DrvGetVersion Version = nullptr;           // 24
    DrvGetParameter GetParam = nullptr;        // 25
    DrvSetParameter SetParam = nullptr;        // 26

private:
    HMODULE module_ = nullptr;
};

// One page request as the scan sequence makes it: every block gathered.
struct Delivery {
    int32_t status = -999;          // of the last call
    RasterPage page{};              // the record after the last call
    std::vector<uint8_t> bytes;     // all raster data (Kind 1) or the file's strip (Kind 3)
    std::vector<uint32_t> blocks;   // DataSize of each call
    std::vector<int32_t> statuses;  // result of each call
    std::string sheet;              // the driver's note of the sheet's name
};

// A TIFF read back: the tags of its first directory and its single strip.
struct TiffFile {
    bool ok = false;
    std::map<uint16_t, uint32_t> tags;  // SHORT and LONG values, offsets for the others
    std::vector<uint8_t> strip;
};
TiffFile ReadTiff(const std::string& path);

// "P5" file of w x h pixels.
std::string PgmBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
// A small page whose pixels tell their position.
std::vector<uint8_t> Gradient(uint32_t width, uint32_t height, uint8_t seed);

class VscanTest : public ::testing::Test {
protected:
    VscanTest();
    void SetUp() override;

    // Writes [VirtualScanner] with `body` and loads it (ordinal 13); returns its result.
    int32_t Configure(const std::string& body, int32_t rotation = 0);
    // A key of the INI file as it stands, "<absent>" when missing.
    std::string Key(const char* key, const char* section = "VirtualScanner");
    // Saves through ordinal 14 into the record's INI file.
    int32_t SaveSettings();
    // Opens the scanner; true when it opened.
    bool OpenScanner();
    // Prepare (20), then scan (11) until the status is not 4.
    Delivery Request();
    // A page file in the pages folder.
    void AddPage(const std::string& name, const std::string& bytes);

    testsupport::TempDir dir_;
    VirtualScanner drv_;
    ScanSettings record_{};
    std::string ini_;
    std::string pages_;  // a folder for feeder pages
    DriverParameter params_[kDriverParameterCount]{};
};

}  // namespace vscantest
