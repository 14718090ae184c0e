// The driver's entry points called by ordinal as the module calls them,
// against the suite's saned: the scanner list, settings and password, option
// read-back, pages of unknown length, reconnecting, version texts.
#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "abi/scan_settings.h"
#include "dialog_answerer.h"
#include "sanenet_fixture.h"
#include "sanenet_ids.h"

namespace sanetest {
namespace {

// Drives the driver through the base fixture's module_, record_ and page_, which last for one
// test. The order is Load, then Open, then Scan and ordinal 18 for each page. The fixture's
// TearDown calls ordinal 12, so a test that opened the scanner need not close it.
class Entries : public DriverInProcessTest {
protected:
    // A negative port means the suite's own server. The INI file is written first because ordinal
    // 13 reads it through the path that SetUp put into record_.
    int32_t Load(const std::string& section, int port = -1) {
        WriteIni(section, port);
        return Entry<DrvLoadSettings>(13)(&record_, "SANE");
    }
    // The flush comes first so that the read sees the file as it now stands. A missing key gives
    // "<absent>", which a test can tell from a key with an empty value.
    std::string Key(const char* key) {
        testsupport::FlushProfileCache(ini_);
        char value[2048];
        GetPrivateProfileStringA("SaneNetwork", key, "<absent>", value, sizeof value, ini_.c_str());
        return value;
    }
    // Ordinal 25 returns 0 when it has filled the buffer; other results become "<not handled>", so
    // a refusal cannot pass for an empty value.
    std::string Get(int32_t id) {
        char out[300] = "";
        return Entry<DrvGetParameter>(25)(id, out) == 0 ? out : "<not handled>";
    }
    int32_t Set(int32_t id, const char* value) { return Entry<DrvSetParameter>(26)(id, value); }
    int32_t Open() { return Entry<DrvOpenScanner>(10)(GetModuleHandleA(nullptr), nullptr, "C:\\windows\\"); }
    // Ordinal 11 until the status is not 4: statuses, block sizes and all bytes.
    struct Scanned {
        int32_t status = -1;
        std::vector<int32_t> statuses;
        std::vector<uint32_t> blocks;
        std::vector<uint8_t> bytes;
    };
    // Gathers one page. Status 4 means a block with more to come, 0 the last block, and anything
    // else a failure that carries no block. The count of 10000 ends a page that would never
    // finish.
    Scanned Scan() {
        Scanned r;
        DriverParameter params[kDriverParameterCount]{};
        for (int i = 0; i < 10000; ++i) {
            r.status = Entry<DrvScanPage>(11)(&page_, params, 1);
            r.statuses.push_back(r.status);
            // A failing status is kept in `statuses` without an entry in `blocks`, so the two
            // lists then differ in length by one.
            if (r.status != 0 && r.status != 4) break;
            r.blocks.push_back(page_.DataSize);
            const uint8_t* data = static_cast<const uint8_t*>(page_.Data);
            // Copied before the next call, which gets the same page_ to fill again.
            r.bytes.insert(r.bytes.end(), data, data + page_.DataSize);
            if (r.status != 4) break;
        }
        return r;
    }
};

// The driver's Setup Options hook as the module's dialog procedure calls it: every message.
DrvSetupOptionsHook g_setupHook;
INT_PTR CALLBACK SetupProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_setupHook(dialog, message, wParam, lParam);
}

std::string EntryText(const DriverInfo& info, int index) {
    const char* entry = static_cast<const char*>(info.ScannerList) + index * kScannerEntryBytes;
    // The length is bounded by what is left of the entry, so a text without a terminator cannot
    // run into the next entry.
    return std::string(entry + kScannerEntryText, strnlen(entry + kScannerEntryText, kScannerEntryBytes - kScannerEntryText));
}

TEST_F(Entries, TheScannerListIsTheServersDeviceListWithTheTemplatesBeside) {
    ASSERT_EQ(Load("Device=test:1\r\n"), 1);
    DriverInfo info{};
    Entry<DrvGetInfo>(9)(&info);
    uint16_t count = 0;
    // The list's count is the 16-bit value at the start of DriverOwned2.
    memcpy(&count, info.DriverOwned2, sizeof count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(EntryText(info, 0), "Noname frontend-tester (test:0)");
    EXPECT_EQ(EntryText(info, 1), "Noname frontend-tester (test:1)");
    // The index counts from zero: "test:1" is the second entry, hence 1.
    EXPECT_EQ(info.CurrentScanner, 1);
    EXPECT_EQ(info.ResourceModule, module_);
    // Type 5 is RT_DIALOG, so each name must be a dialog template in the driver's own module.
    for (const char* name : {"SCANDLG1", "SCANDLG2", "SCANOPTIONS", "SETUPOPTIONS"})
        EXPECT_TRUE(FindResourceA(module_, name, MAKEINTRESOURCEA(5))) << name;
}

TEST_F(Entries, SettingsLiveInTheirOwnSectionAndThePasswordOnlyProtected) {
    ASSERT_EQ(Load("Device=test:0\r\nMode=Grayscale\r\nResolution=200\r\nArea=Letter\r\nUserName=scan\r\n"
                   "Source=Flatbed\r\n"),
              1);
    int32_t type = 0;
    ASSERT_EQ(Entry<DrvGetRasterType>(22)(&type), 1);
    EXPECT_EQ(type, 2);
    // This only hands the password to the driver; the save that follows puts its protected form
    // into the file.
    ASSERT_EQ(Set(962, "pa55-word"), 0);
    ASSERT_EQ(Entry<DrvSaveSettings>(14)(&record_, "SANE"), 1);
    EXPECT_EQ(Key("Mode"), "Grayscale");
    EXPECT_EQ(Key("Resolution"), "200");
    EXPECT_EQ(Key("Area"), "Letter");
    EXPECT_EQ(Key("UserName"), "scan");
    EXPECT_EQ(Key("Source"), "Flatbed");
    EXPECT_EQ(Key("Port"), std::to_string(Server().Port()));
    std::string blob = Key("ProtectedPassword");
    // The password has 9 characters, so a value of more than 32 cannot be the plain text.
    EXPECT_GT(blob.size(), 32u);
    std::string file;
    ASSERT_TRUE(testsupport::ReadWholeFile(ini_, &file));
    EXPECT_EQ(file.find("pa55-word"), std::string::npos) << file;
    // The leading line break ties the match to a whole key name; without it "ProtectedPassword="
    // would match too.
    EXPECT_EQ(file.find("\nPassword="), std::string::npos) << file;
    // Loaded again, saved again: the protected password stays.
    ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "SANE"), 1);
    ASSERT_EQ(Entry<DrvSaveSettings>(14)(&record_, "SANE"), 1);
    EXPECT_NE(Key("ProtectedPassword"), "<absent>");
}

TEST_F(Entries, AValueTheDeviceCannotMeetIsReadBackAsItTookIt) {
    ASSERT_EQ(Load("Resolution=75\r\n"), 1);
    ASSERT_EQ(Open(), 1);
    // The test device takes whole dots per inch only.
    ASSERT_EQ(Set(960, "resolution=100.4"), 0);
    // Parameter 960 sets an option as name=value. Rounding is no failure: the call returns 0, and
    // reading 960 back shows the value asked for and the one taken.
    EXPECT_EQ(Get(960), "resolution: 100.4 -> 100");
    // Parameter 961 works in two steps: setting it names an option, reading it gives that option's
    // present value. An unknown name already fails at the first step.
    ASSERT_EQ(Set(961, "resolution"), 0);
    EXPECT_EQ(Get(961), "100");
    ASSERT_EQ(Set(961, "test-picture"), 0);
    EXPECT_EQ(Get(961), "Solid black");
    EXPECT_NE(Set(961, "no-such-option"), 0);
    EXPECT_NE(Set(960, "mode=Purple"), 0);
    char first[1024] = "", second[1024] = "";
    Entry<DrvGetVersion>(24)(first, second);
    EXPECT_STREQ(first, "SANE network scan driver 1.0 (network protocol 3)");
    EXPECT_EQ(std::string(second), "Noname frontend-tester (test:0) at 127.0.0.1:" + std::to_string(Server().Port()));
}

TEST_F(Entries, APageOfUnknownLengthComesInBlocks) {
    ASSERT_EQ(Load("Mode=Grayscale\r\nResolution=100\r\nOptions=hand-scanner=yes;test-picture=Color pattern\r\n"), 1);
    ASSERT_EQ(Open(), 1);
    Scanned r = Scan();
    ASSERT_EQ(r.status, 0);
    // At least three statuses, so two or more full blocks come before the last one.
    ASSERT_GT(r.statuses.size(), 2u);
    // The last entry is left out: its status is 0 and its block may be shorter than 65536 bytes.
    for (size_t i = 0; i + 1 < r.statuses.size(); ++i) {
        EXPECT_EQ(r.statuses[i], 4);
        EXPECT_EQ(r.blocks[i], 65536u);
    }
    EXPECT_EQ(page_.BitLayout, kLayoutGray);
    EXPECT_EQ(page_.Width, 433u);  // the hand scanner's 11 cm at 100 dpi
    // Gray takes one byte a pixel with no padding, even at the odd width of 433. Height after the
    // last call therefore counts the lines of the whole page, not those of the last block.
    EXPECT_EQ(r.bytes.size(), static_cast<size_t>(page_.Width) * page_.Height);
    EXPECT_GT(page_.Height, 0u);
    Entry<DrvEndPage>(18)();
}

TEST_F(Entries, AfterTheServerWentAwayTheNextPageReconnects) {
    ASSERT_EQ(Load("Resolution=50\r\n"), 1);
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(Scan().status, 0);
    Entry<DrvEndPage>(18)();
    // Taken before Kill, which sets the port to 0. The message check and the restart both need the
    // old number.
    int port = Server().Port();
    Server().Kill();
    {
        // The message box holds up the scan until it is answered, so the answerer is in place
        // before the call.
        testsupport::DialogAnswerer answers;
        answers.ExpectBox("SANE Network Scanner", "", IDOK);
        EXPECT_EQ(Scan().status, 3);
        ASSERT_EQ(answers.Count(), 1u);
        EXPECT_NE(answers.Record(0).text.find("127.0.0.1:" + std::to_string(port)), std::string::npos)
            << answers.Record(0).text;
    }
    // The same port again, because the loaded settings still name it. Open is not repeated: the
    // next scan itself has to reconnect.
    ASSERT_TRUE(Server().Start(port)) << Server().Why();
    Scanned again = Scan();
    EXPECT_EQ(again.status, 0);
    // page_ describes the last block only, so equal sizes mean that the page came in one piece.
    EXPECT_EQ(again.bytes.size(), page_.DataSize);
    EXPECT_GT(page_.DataSize, 0u);
}

TEST_F(Entries, AServerThatAsksForAnAccountGetsTheUserAndThePassword) {
    // A server of its own keeps the account away from the suite's shared one. Its destructor stops
    // it if an ASSERT leaves the test early.
    Saned guarded;
    ASSERT_TRUE(guarded.Start(0, "scan:pa55-word:test")) << guarded.Why();
    struct Case {
        const char* password;
        bool opens;
    } cases[] = {{"pa55-word", true}, {"wrong", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // The password reaches the server only through the protected form saved
        // and read back: loading drops the one set before.
        ASSERT_EQ(Load("UserName=scan\r\nResolution=50\r\n", guarded.Port()), 1);
        ASSERT_EQ(Set(962, c.password), 0);
        ASSERT_EQ(Entry<DrvSaveSettings>(14)(&record_, "SANE"), 1);
        ASSERT_NE(Key("ProtectedPassword"), "<absent>");
        ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "SANE"), 1);
        testsupport::DialogAnswerer answers;
        if (!c.opens) answers.ExpectBox("SANE Network Scanner", "", IDOK);
        EXPECT_EQ(Open(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(Scan().status, 0);
            Entry<DrvEndPage>(18)();
        } else if (answers.Count() == 1) {
            EXPECT_NE(answers.Record(0).text.find("ACCESS_DENIED"), std::string::npos) << answers.Record(0).text;
        }
        // Runs after a refused open as well, so each round ends closed before the next loads its
        // settings.
        Entry<DrvCloseScanner>(12)();
    }
    guarded.Stop();
}

TEST_F(Entries, AnAccountTheServerAsksForIsAskedForWhereItGoes) {
    Saned guarded;
    ASSERT_TRUE(guarded.Start(0, "scan:pa55-word:test")) << guarded.Why();
    ASSERT_EQ(Load("Device=test:0\r\nResolution=50\r\n", guarded.Port()), 1);
    // Setup Options on the driver's own template: it says where the account goes
    // instead of leaving the device's lists empty without a word.
    g_setupHook = Entry<DrvSetupOptionsHook>(23);
    HWND setup = CreateDriverDialog("SETUPOPTIONS", SetupProcedure);
    ASSERT_TRUE(setup);
    char state[512] = "";
    GetDlgItemTextA(setup, IDC_SERVER_STATE, state, sizeof state);
    DestroyWindow(setup);
    EXPECT_STREQ(state,
                 "Access to the device was denied: it asks for an account, and none is set. Type the user name and "
                 "password in the fields below, then press Connect.");
    // A scan names the same place.
    Entry<DrvCloseScanner>(12)();
    testsupport::DialogAnswerer answers;
    answers.ExpectBox("SANE Network Scanner", "", IDOK);
    EXPECT_EQ(Open(), 0);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Record(0).text, "The SANE server at 127.0.0.1:" + std::to_string(guarded.Port()) +
                                          " denied access to the device test:0 (ACCESS_DENIED): it asks for an "
                                          "account, and none is set. Type the user name and password in Setup "
                                          "Options (the scan dialog's Setup...).");
    Entry<DrvCloseScanner>(12)();
    guarded.Stop();
}

}  // namespace
}  // namespace sanetest
