// escl.dll loaded into the test itself, its settings entries called by
// ordinal with a settings record that names the test's INI file.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "abi/driver_records.h"
#include "escl_fixture.h"
#include "abi/scan_settings.h"
#include "support/copy_text.h"

namespace escltest {
namespace {

// The module is loaded into the test process afresh for each test, and the record carries the INI
// path that the settings entries work from. No server is started here, so the URLs in these tests
// serve only as text.
class DriverEntries : public EsclTest {
protected:
    void SetUp() override {
        EsclTest::SetUp();
        module_ = LoadLibraryA("escl.dll");
        ASSERT_TRUE(module_) << GetLastError();
        ASSERT_TRUE(CopyText(record_.IniFileName, ini_.c_str()));
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the module may still be null
        // here.
        if (module_) FreeLibrary(module_);
    }
    template <typename T>
    T Entry(int ordinal) {
        // MAKEINTRESOURCEA makes GetProcAddress look up by ordinal instead of by name. Nothing
        // checks T against the export, so it has to match the signature and calling convention
        // exactly.
        return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    }
    std::string Key(const char* key) {
        char value[600];
        // The "(none)" default tells a missing key apart from one saved with an empty value.
        GetPrivateProfileStringA("eSCL", key, "(none)", value, sizeof value, ini_.c_str());
        return value;
    }

    HMODULE module_ = nullptr;
    ScanSettings record_{};
};

// Each case makes a round trip: text to record through ordinal 13, then record to text through
// ordinal 14. Threshold=999, for example, has to come back as 255, and an empty section has to
// yield OFF for the certificate key.
TEST_F(DriverEntries, SettingsComeBackInRangeAndTheCertificateIsRefusedUnlessSaid) {
    struct Case {
        const char* written;
        const char* key;
        const char* saved;
    } cases[] = {{"", "AcceptUntrustedCertificate", "OFF"},
                 {"AcceptUntrustedCertificate=yes\r\n", "AcceptUntrustedCertificate", "ON"},
                 {"Threshold=0\r\n", "Threshold", "1"},
                 {"Threshold=999\r\n", "Threshold", "255"},
                 {"ReadTimeout=5\r\n", "ReadTimeout", "100"},
                 {"PageTimeout=99999999\r\n", "PageTimeout", "600000"},
                 {"BusyRetries=-3\r\n", "BusyRetries", "0"},
                 {"Source=duplex\r\n", "Source", "Duplex"},
                 {"Source=Tray\r\n", "Source", "Platen"},
                 {"Mode=Grayscale\r\n", "Mode", "Grayscale"},
                 {"Area=legal\r\n", "Area", "Legal"},
                 {"Url=https://scanner.local/eSCL\r\n", "Url", "https://scanner.local/eSCL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(testsupport::WriteTextFile(ini_, std::string("[eSCL]\r\n") + c.written));
        // The file was written directly, so the profile cache is flushed to keep the module from
        // reading the previous case's values.
        testsupport::FlushProfileCache(ini_);
        ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "eSCL"), 1);
        // Emptying the file proves that the saved value comes from the record; otherwise the input
        // line could still be there and pass for output.
        ASSERT_TRUE(testsupport::WriteTextFile(ini_, ""));
        testsupport::FlushProfileCache(ini_);
        ASSERT_EQ(Entry<DrvSaveSettings>(14)(&record_, "eSCL"), 1);
        testsupport::FlushProfileCache(ini_);
        EXPECT_EQ(Key(c.key), c.saved);
    }
}

TEST_F(DriverEntries, TheRasterTypeFollowsTheModeAndTheVersionNamesTheDevice) {
    ASSERT_TRUE(testsupport::WriteTextFile(ini_, "[eSCL]\r\nMode=Grayscale\r\nUrl=http://127.0.0.1:1/eSCL\r\n"));
    testsupport::FlushProfileCache(ini_);
    ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "eSCL"), 1);
    int32_t type = 0;
    EXPECT_NE(Entry<DrvGetRasterType>(22)(&type), 0);
    EXPECT_EQ(type, 2);
    char texts[2048];
    // The filler leaves no stray zero bytes, so both texts must be terminated by the entry itself.
    memset(texts, 'x', sizeof texts);
    Entry<DrvGetVersion>(24)(texts, texts + 1024);
    EXPECT_EQ(std::string(texts).find("eSCL scan driver"), 0u) << texts;
    EXPECT_STREQ(texts + 1024, "eSCL scanner at http://127.0.0.1:1/eSCL");
    // Nothing the module does not offer itself.
    char out[300] = "";
    EXPECT_NE(Entry<DrvGetParameter>(25)(310, out), 0);
    EXPECT_NE(Entry<DrvSetParameter>(26)(310, "300"), 0);
    DriverInfo info;
    // With 0xcc in every byte, CurrentScanner reads 0 only if the entry really writes it.
    memset(&info, 0xcc, sizeof info);
    Entry<DrvGetInfo>(9)(&info);
    ASSERT_NE(info.ScannerList, nullptr);
    EXPECT_EQ(info.CurrentScanner, 0);
    EXPECT_EQ(info.ResourceModule, module_);
    EXPECT_STREQ(static_cast<const char*>(info.ScannerList) + kScannerEntryText,
                 "eSCL scanner at http://127.0.0.1:1/eSCL");
}

}  // namespace
}  // namespace escltest
