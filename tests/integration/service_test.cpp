/*
 * Checks the module's service entry points as the host calls them: opening and closing the
 * services, the scan call, initial parameters, version texts and message yielding. Open has to
 * succeed before the scan call is used; OnScan then opens the dialog when none is up and closes it
 * when one is, so most tests run it in pairs. What the driver received is read back from the test
 * driver, and what the host was told from its frame window and record. Live block counts measured
 * against baseBlocks_ show who owns the memory that crosses the border.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "abi/scan_settings.h"
#include "dialog_answerer.h"
#include "host/host_suite.h"
#include "host_control.h"
#include "host_fixture.h"
#include "test_driver.h"

namespace testsupport {
namespace {

// The %s takes the driver's file name as the INI file gives it.
const char kNoDriver[] = "Could not load scan driver %s .";

// The pattern has to contain exactly one %s. A result of more than 511 characters is cut, with its
// terminator kept.
std::string Format(const char* pattern, const std::string& arg) {
    char text[512];
    snprintf(text, sizeof text, pattern, arg.c_str());
    return text;
}

class Service : public HostTest {
protected:
    // Closing goes through the same entry as opening; it is the open dialog that makes this call
    // the closing one. It returns 0, or 1 in the test whose initial parameters ask for the host to
    // be shown and the frame closed.
    int32_t Close(ScanResultRecord* result) { return mod_.OnScan(result, driver_.Module(), nullptr); }
};

// The return values are 1 for a refusal and 0 for success, so the second pair shows that a refused
// close does not spoil a later open.
TEST_F(Service, CloseBeforeOpenIsRefused) {
    EXPECT_EQ(mod_.CloseScanServices(), 1);
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(mod_.CloseScanServices(), 0);
}

TEST_F(Service, OpeningCallShowsTheDialogAndTheDriverSeesEveryField) {
    WriteIni("SavePath=C:\\SCANS\r\nBilevelFormat=1001\r\nRasterRotation=90\r\nAutoName=OFF\r\n"
             "AcceptProc=ACC.DLL, Take\r\nDdeTimeout=7\r\nBatchScan=ON\r\nReview=OFF\r\n");
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    // 1 means the dialog is open. The codes 4, 5 and 6 in the tests below each stand for a
    // different reason why it is not.
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    // The settings go to the driver at ordinal 13 before anything else is called; 9 comes next.
    EXPECT_EQ(driver_.CallSequence().substr(0, 4), "13 9");

    // Ordinal 13 gets the record's address and ScannerType.
    EXPECT_EQ(driver_.Text(kOrdLoadSettings), "TST1");
    std::string bytes(sizeof(ScanSettings), '\0');
    // The driver keeps its own copy of the record, and the count it returns has to be the full
    // size of ScanSettings, which also proves that no part is missing.
    ASSERT_EQ(driver_.GetSettingsCopy(kOrdLoadSettings, &bytes[0], static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
    // Reads up to the first zero byte, so it suits the text fields, which are zero-terminated
    // inside the record.
    auto text = [&](size_t at) { return std::string(bytes.c_str() + at); };
    // The record is packed and many numbers lie at odd offsets, 995 or 2549 for example, so they
    // are copied out and not read through an int pointer.
    auto word = [&](size_t at) { int32_t v; memcpy(&v, bytes.data() + at, 4); return v; };
    // The offsets are written as plain numbers on purpose of the binary layout: a field that is
    // moved or resized fails here, while a test using offsetof would simply follow it. The first
    // text takes 129 bytes, 128 characters and a zero, so the next one starts at 129.
    EXPECT_EQ(text(0), ini_);
    EXPECT_EQ(text(129), dir_.Path() + "\\");
    EXPECT_EQ(text(258), "testdrv.dll");
    EXPECT_EQ(text(387), "TST1");
    EXPECT_EQ(text(663), "C:\\SCANS");
    EXPECT_EQ(word(812), kFormatTiffG4);
    EXPECT_EQ(word(820), 90);
    EXPECT_EQ(word(840), 0);
    EXPECT_EQ(text(977), "PAGE##");
    EXPECT_EQ(word(995), 1);
    // The value "ACC.DLL, Take" is split at the comma into module and function, and the blank
    // after it is dropped.
    EXPECT_EQ(text(999), "ACC.DLL");
    EXPECT_EQ(text(1256), "Take");
    EXPECT_EQ(word(2549), 1);
    // The INI file gives seconds and the record holds milliseconds: 7 becomes 7000.
    EXPECT_EQ(static_cast<uint32_t>(word(3589)), 7000u);
    EXPECT_EQ(text(3597), log_);
    EXPECT_EQ(text(3726), "E");
    EXPECT_EQ(word(4501), 1);
    EXPECT_EQ(word(4525), 0);

    // The dialog comes from SCANDLG1, owned by the frame, and the hook saw its start.
    HWND dialog = FindScanDialog(frame_.Handle());
    ASSERT_NE(dialog, nullptr);
    // One WM_INITDIALOG through ordinal 17, for this very window; a second one would mean that the
    // hook was called twice for a start.
    EXPECT_EQ(driver_.InitDialogCount(17), 1);
    EXPECT_EQ(driver_.InitDialogWindow(17), dialog);
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "TST1");
    HST_Record host;
    HST_GetRecord(&host);
    EXPECT_EQ(host.DialogId, kHostDialogOther);

    EXPECT_EQ(Close(&result), 0);
    EXPECT_FALSE(IsWindow(dialog));
}

// Whatever CFG_GetFileName returns, the record it points at names the host's file.
class HostConfigFile : public HostTest, public ::testing::WithParamInterface<int> {
protected:
    // The opening call; the settings record the driver received at ordinal 13, or empty.
    std::string OpenAndTakeSettings() {
        ScanResultRecord result;
        std::string bytes(sizeof(ScanSettings), '\0');
        if (mod_.OnScan(&result, driver_.Module(), nullptr) != 1 ||
            driver_.GetSettingsCopy(kOrdLoadSettings, &bytes[0], static_cast<int32_t>(bytes.size())) !=
                static_cast<int32_t>(bytes.size()))
            return std::string();
        return bytes;
    }
};

TEST_P(HostConfigFile, EverySettingReachesTheDriverAtOrdinal13) {
    HST_SetConfigResult(GetParam());
    std::string otherLog = dir_.File("other.log");
    // One row for each INI line: the text to write and the field where it has to arrive. Some
    // values change on the way: the driver's path loses its folder, DdeTimeout=9 becomes 9000, and
    // the procedure lines are split whether a comma or just a blank stands between the names.
    // Those lines check either the module or the function half.
    struct Field {
        std::string line;  // the INI line
        size_t offset;
        int width;         // 0 a text, 2 or 4 a number of that many bytes
        std::string text;
        int32_t number;
    } const fields[] = {
        {"ScanDriver=C:\\DRIVERS\\testdrv.dll", offsetof(ScanSettings, ScanDriver), 0, "testdrv.dll", 0},
        {"ScannerType=TSTZ", offsetof(ScanSettings, ScannerType), 0, "TSTZ", 0},
        {"ImagePath=D:\\IMG\\VIEW.EXE", offsetof(ScanSettings, ImagePath), 0, "D:\\IMG\\VIEW.EXE", 0},
        {"ImageLoadWait=12", offsetof(ScanSettings, ImageLoadWait), 2, "", 12},
        {"ImageRun=ON", offsetof(ScanSettings, ImageRun), 4, "", 1},
        {"ImageTerminate=ON", offsetof(ScanSettings, ImageTerminate), 4, "", 1},
        {"X=31", offsetof(ScanSettings, X), 4, "", 31},
        {"Y=47", offsetof(ScanSettings, Y), 4, "", 47},
        {"SavePath=C:\\HOSTSCANS", offsetof(ScanSettings, SavePath), 0, "C:\\HOSTSCANS", 0},
        {"BilevelSaveExt=B4X", offsetof(ScanSettings, BilevelSaveExt), 0, "B4X", 0},
        {"GrayscaleSaveExt=G8X", offsetof(ScanSettings, GrayscaleSaveExt), 0, "G8X", 0},
        {"BilevelFormat=1001", offsetof(ScanSettings, BilevelFormat), 4, "", kFormatTiffG4},
        {"GrayscaleFormat=1002", offsetof(ScanSettings, GrayscaleFormat), 4, "", kFormatTiffGray},
        {"RasterRotation=270", offsetof(ScanSettings, RasterRotation), 4, "", 270},
        {"MultipageSaveExt=MPX", offsetof(ScanSettings, MultipageSaveExt), 0, "MPX", 0},
        {"Multipage=ON", offsetof(ScanSettings, Multipage), 4, "", 1},
        {"AutoName=OFF", offsetof(ScanSettings, AutoName), 4, "", 0},
        {"AutoViewRemote=ON", offsetof(ScanSettings, AutoViewRemote), 4, "", 1},
        {"FileName=HOST0007", offsetof(ScanSettings, FileName), 0, "HOST0007", 0},
        {"FileTemplate=HOST####", offsetof(ScanSettings, FileTemplate), 0, "HOST####", 0},
        {"TemplateValues=0007", offsetof(ScanSettings, TemplateValues), 0, "0007", 0},
        {"AcceptProc=ACC.DLL, Take", offsetof(ScanSettings, AcceptProcModule), 0, "ACC.DLL", 0},
        {"RejectProc=REJ.EXE Drop", offsetof(ScanSettings, RejectProcFunction), 0, "Drop", 0},
        {"ScanProc=SCP.DLL,Begin", offsetof(ScanSettings, ScanProcFunction), 0, "Begin", 0},
        {"DialogTemplate=2", offsetof(ScanSettings, DialogTemplate), 4, "", 2},
        {"AcceptMPProc=AMP.DLL, Gather", offsetof(ScanSettings, AcceptMPProcModule), 0, "AMP.DLL", 0},
        {"RejectMPProc=RMP.DLL, Scatter", offsetof(ScanSettings, RejectMPProcFunction), 0, "Scatter", 0},
        {"DdeTimeout=9", offsetof(ScanSettings, DdeTimeout), 4, "", 9000},
        {"ImageIgnore=ON", offsetof(ScanSettings, ImageIgnore), 4, "", 1},
        {"LogFile=" + otherLog, offsetof(ScanSettings, LogFile), 0, otherLog, 0},
        {"LogTypes=EW", offsetof(ScanSettings, LogTypes), 0, "EW", 0},
        {"Debug=ON", offsetof(ScanSettings, Debug), 4, "", 1},
        {"BilevelFormatList=3, 4", offsetof(ScanSettings, BilevelFormatList), 0, "3, 4", 0},
        {"GrayscaleFormatList=6", offsetof(ScanSettings, GrayscaleFormatList), 0, "6", 0},
        {"BatchScan=ON", offsetof(ScanSettings, BatchScan), 4, "", 1},
        {"AutoAccept=OFF", offsetof(ScanSettings, AutoAccept), 4, "", 0},
        {"Invert=ON", offsetof(ScanSettings, Invert), 4, "", 1},
        {"Mirror=ON", offsetof(ScanSettings, Mirror), 4, "", 1},
        {"DataRotation=180", offsetof(ScanSettings, DataRotation), 4, "", 180},
        {"AutoDeskew=ON", offsetof(ScanSettings, AutoDeskew), 4, "", 1},
        {"Review=OFF", offsetof(ScanSettings, Review), 4, "", 0},
        {"AutoDespeckle=ON", offsetof(ScanSettings, AutoDespeckle), 4, "", 1},
    };
    std::string lines;
    for (const Field& f : fields) lines += f.line + "\r\n";
    WriteIni(lines);
    // Opened with another file: only the host's record can bring these settings back.
    std::string other = dir_.File("other.ini");
    ASSERT_TRUE(WriteTextFile(other, "[Scan]\r\nScanDriver=testdrv.dll\r\n"));
    // The services are opened with a file that holds none of the tested lines except the driver's
    // name, so values that do arrive must have been loaded later, by the scan call.
    ASSERT_EQ(mod_.OpenScanServices(frame_.Handle(), other.c_str(), "Host Scan"), 0);
    std::string bytes = OpenAndTakeSettings();
    ASSERT_EQ(bytes.size(), sizeof(ScanSettings));
    // The record names the host's file, no longer the one given to OpenScanServices.
    EXPECT_EQ(std::string(bytes.c_str()), ini_);
    EXPECT_EQ(std::string(bytes.c_str() + offsetof(ScanSettings, SystemDir)), dir_.Path() + "\\");
    for (const Field& f : fields) {
        SCOPED_TRACE(f.line);
        if (f.width == 0) {
            EXPECT_EQ(std::string(bytes.c_str() + f.offset), f.text);
        } else {
            // Starting from 0 matters for ImageLoadWait, which is 2 bytes wide: the upper half
            // stays 0 and the bytes of the neighbouring field stay out of the comparison.
            int32_t v = 0;
            memcpy(&v, bytes.data() + f.offset, static_cast<size_t>(f.width));
            EXPECT_EQ(v, f.number);
        }
    }
    // The switches of the procedures came with them.
    for (size_t at : {offsetof(ScanSettings, AcceptProcSet), offsetof(ScanSettings, RejectProcSet),
                      offsetof(ScanSettings, ScanProcSet), offsetof(ScanSettings, AcceptMPProcSet),
                      offsetof(ScanSettings, RejectMPProcSet)}) {
        // A procedure line sets a switch besides its two names, and all five of them were in the
        // table.
        int32_t v = 0;
        memcpy(&v, bytes.data() + at, 4);
        EXPECT_EQ(v, 1) << at;
    }
    EXPECT_EQ(Close(), 0);
}

// A name longer than the record's field is not cut into the name of another file:
// the settings of the opening call stay.
TEST_P(HostConfigFile, NameTooLongForTheRecordKeepsTheOpeningSettings) {
    HST_SetConfigResult(GetParam());
    // 150 characters for the folder name alone are more than the 129 bytes of the field, wherever
    // the test folder lies.
    std::string longDir = dir_.File(std::string(150, 'L'));
    ASSERT_TRUE(CreateDirectoryA(longDir.c_str(), nullptr));
    // The 9 is the length of "\host.ini", the part the host adds to the folder.
    ASSERT_GT(longDir.size() + 9, sizeof(ScanSettings::IniFileName));
    // This file exists and is readable, so the length of its name is the one reason not to load
    // it.
    ASSERT_TRUE(WriteTextFile(longDir + "\\host.ini", "[Scan]\r\nSavePath=C:\\FROMLONG\r\nScanDriver=testdrv.dll\r\n"));
    HST_SetConfigFile(longDir.c_str(), "host.ini");
    WriteIni("SavePath=C:\\FROMOPEN\r\n");
    ASSERT_EQ(Open(), 0);
    std::string bytes = OpenAndTakeSettings();
    ASSERT_EQ(bytes.size(), sizeof(ScanSettings));
    // Both the name and SavePath have to come from the file of the opening call; a mixture of the
    // two files would be caught by one of these checks.
    EXPECT_EQ(std::string(bytes.c_str()), ini_);
    EXPECT_EQ(std::string(bytes.c_str() + offsetof(ScanSettings, SavePath)), "C:\\FROMOPEN");
    // Nothing was written under the cut name.
    EXPECT_FALSE(FileExists((longDir + "\\host.ini").substr(0, sizeof(ScanSettings::IniFileName) - 1)));
    EXPECT_EQ(Close(), 0);
}

// Runs both tests three times, once for each return value.
INSTANTIATE_TEST_SUITE_P(CfgResult, HostConfigFile, ::testing::Values(1, 0, -1));

// Without SavePath in the INI file the default is this module's folder as the host's
// FLR_SplitPath gives it, with or without the trailing backslash (both readings).
TEST_F(Service, DefaultSavePathIsTheModulesFolderSplitByTheHost) {
    char module[MAX_PATH] = "";
    ASSERT_GT(GetModuleFileNameA(mod_.Handle(), module, sizeof module), 0u);
    // Everything before the last backslash, so the expected folder has no backslash at its end.
    std::string path = module, folder = path.substr(0, path.find_last_of('\\'));
    // Called without a buffer it returns the length of the host's log so far. That marks where
    // this test's entries begin.
    int before = HST_FileOperations(nullptr, 0);
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    std::string bytes(sizeof(ScanSettings), '\0');
    ASSERT_EQ(driver_.GetSettingsCopy(kOrdLoadSettings, &bytes[0], static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
    EXPECT_STRCASEEQ(bytes.c_str() + offsetof(ScanSettings, SavePath), folder.c_str());
    // Asks for the length again, now with the new entries, and adds one byte for the terminator.
    std::vector<char> log(static_cast<size_t>(HST_FileOperations(nullptr, 0)) + 1);
    HST_FileOperations(log.data(), static_cast<int>(log.size()));
    // Cutting off the old part keeps a split logged before this test from satisfying the search.
    std::string asked = std::string(log.data()).substr(static_cast<size_t>(before));
    EXPECT_NE(asked.find("split " + path + " = 0"), std::string::npos) << asked;
    EXPECT_EQ(Close(&result), 0);
}

// The host's own name longer than the record's field: the opening call fails with 2 and
// writes neither the named file nor the one its first 128 characters would name.
TEST_F(Service, OpeningWithANameTooLongForTheRecordFailsAndTouchesNoFile) {
    // With 150 letters in the folder name the cut after 128 characters falls inside that name, so
    // the cut path names a file beside the folder and can be created.
    std::string longDir = dir_.File(std::string(150, 'L'));
    ASSERT_TRUE(CreateDirectoryA(longDir.c_str(), nullptr));
    std::string named = longDir + "\\host.ini";
    std::string cut = named.substr(0, sizeof(ScanSettings::IniFileName) - 1);
    const std::string namedBytes = "[Scan]\r\nSavePath=C:\\FROMLONG\r\n",
                      cutBytes = "[Scan]\r\nSavePath=C:\\FROMCUT\r\n";
    // Both files exist beforehand with known contents, so a write to either one shows as a changed
    // byte.
    ASSERT_TRUE(WriteTextFile(named, namedBytes));
    ASSERT_TRUE(WriteTextFile(cut, cutBytes));
    EXPECT_EQ(mod_.OpenScanServices(frame_.Handle(), named.c_str(), "Host Scan"), 2);
    // Windows may hold back what was written through the profile functions, so both files are
    // flushed before their bytes are compared.
    FlushProfileCache(named);
    FlushProfileCache(cut);
    std::string after;
    EXPECT_TRUE(ReadWholeFile(named, &after));
    EXPECT_EQ(after, namedBytes);
    EXPECT_TRUE(ReadWholeFile(cut, &after));
    EXPECT_EQ(after, cutBytes) << "SystemDir was written into the file the cut name gives";
    // A name of exactly 128 characters fits.
    std::string fits = dir_.File(std::string(sizeof(ScanSettings::IniFileName) - 2 - dir_.Path().size(), 'F'));
    ASSERT_EQ(fits.size(), sizeof(ScanSettings::IniFileName) - 1);
    ASSERT_TRUE(WriteTextFile(fits, "[Scan]\r\n"));
    EXPECT_EQ(mod_.OpenScanServices(frame_.Handle(), fits.c_str(), "Host Scan"), 0);
}

TEST_F(Service, TemplateByNumberThenByScannerType) {
    // The number picks SCANDLG1 or SCANDLG2 whatever the scanner type is; for 3 the template is
    // named after the type, TYPED_3. The two flags tell which optional controls that template has,
    // so the dialog is known by its contents as well as by its name.
    struct Case { const char* type; int number; const char* name; bool options, browse; } cases[] = {
        {"TST1", 2, "SCANDLG2", true, false},
        {"TYPED", 3, "TYPED_3", false, false},
        {"TYPED", 1, "SCANDLG1", true, true},
    };
    // One Open serves all three cases, because each opening scan call loads the INI file anew.
    ASSERT_EQ(Open(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages recorded in the case before would otherwise be found first by the search for
        // WM_INITDIALOG below.
        ResetDriver();
        WriteIni(std::string("ScannerType=") + c.type + "\r\nDialogTemplate=" + std::to_string(c.number) + "\r\n");
        ScanResultRecord result;
        ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
        HWND dialog = FindScanDialog(frame_.Handle());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetDlgItem(dialog, kCtlScanOptions) != nullptr, c.options);
        EXPECT_EQ(GetDlgItem(dialog, kCtlBrowse) != nullptr, c.browse);
        // The hook sees the template's name with WM_INITDIALOG.
        TdcMessage init{};
        // Walks the recorded hook messages until WM_INITDIALOG or the end of the list. The
        // assertion after it is needed because running off the end also stops the loop.
        for (int i = 0; driver_.GetHookMessage(kOrdDialogHook, i, &init) && init.Message != WM_INITDIALOG; ++i) {}
        ASSERT_EQ(init.Message, static_cast<uint32_t>(WM_INITDIALOG));
        // The name is passed as an address in LParam and is read here while the dialog is still
        // open.
        EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(init.LParam)), c.name);
        EXPECT_EQ(Close(&result), 0);
    }
}

TEST_F(Service, MissingTemplateShowsMessage19AndStaysIdle) {
    WriteIni("ScannerType=TYPED\r\nDialogTemplate=4\r\n");
    ASSERT_EQ(Open(), 0);
    DialogAnswerer boxes;
    const std::string text = "Dialog resource TYPED_4 could not be locked.  Resource may not exist in scan driver.";
    // Two boxes with the same text, one for each of the two calls below. The name in it is the one
    // built from the scanner type, TYPED_4.
    boxes.ExpectBox("Host Scan", text, IDOK);
    boxes.ExpectBox("Host Scan", text, IDOK);
    ScanResultRecord result;
    // 6 reports the missing template, and no dialog may be left behind.
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 6);
    EXPECT_EQ(FindScanDialog(frame_.Handle()), nullptr);
    // Still idle: the next call opens again.
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 6);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Record(0).owner, frame_.Handle());
}

// Each variant of the test driver lacks one ordinal. The scan call has to look up the whole set
// before it uses any of it, and to give code 4, a box and a log line naming the ordinal.
TEST_F(Service, DriverLackingAnOrdinalIsRefused) {
    for (int missing : {15, 20, 26}) {
        SCOPED_TRACE(missing);
        std::string name = "testdrv_no" + std::to_string(missing) + ".dll";
        TestDriver variant(name.c_str());
        ASSERT_TRUE(variant.Ok());
        WriteIni("", name.c_str());
        // A fresh log in each pass, so that the line found below was written for this ordinal.
        DeleteFileA(log_.c_str());
        ASSERT_EQ(Open(), 0);
        DialogAnswerer boxes;
        boxes.ExpectBox("Host Scan", Format(kNoDriver, name), IDOK);
        boxes.ExpectBox("Host Scan", Format(kNoDriver, name), IDOK);
        ScanResultRecord result;
        EXPECT_EQ(mod_.OnScan(&result, variant.Module(), nullptr), 4);
        EXPECT_EQ(mod_.OnScan(&result, variant.Module(), nullptr), 4);  // still an opening call
        std::string line = "Could not find function with ordinal value " + std::to_string(missing) +
                           " in scan driver " + name + ".\r\n";
        std::string log = Log();
        // The E between blanks is the type letter of the log line; the time in front of it is not
        // compared.
        EXPECT_NE(log.find(" E " + line), std::string::npos) << log;
        EXPECT_EQ(variant.CallCount(), 0);  // nothing called through a half-filled table
    }
}

// Settings out of range take their defaults; the entry that loaded them tells
// each in a box of its own, before what else fails in the same call.
TEST_F(Service, SettingsOutOfRangeAreToldByTheEntryThatLoadedThem) {
    const std::string reset = "RasterRotation setting in INI file incorrect.  Setting to default.";
    TestDriver variant("testdrv_no15.dll");
    ASSERT_TRUE(variant.Ok());
    // Two settings are out of range, 45 and 720, and each brings a box of its own with the same
    // text.
    WriteIni("RasterRotation=45\r\nDataRotation=720\r\n", "testdrv_no15.dll");
    DialogAnswerer boxes;
    boxes.ExpectBox("Host Scan", reset, IDOK);
    boxes.ExpectBox("Host Scan", reset, IDOK);
    // Values that were reset do not fail the opening; it still returns 0.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(boxes.Count(), 2u);
    // The opening call loads the file again, then finds the driver lacking.
    boxes.ExpectBox("Host Scan", reset, IDOK);
    boxes.ExpectBox("Host Scan", reset, IDOK);
    boxes.ExpectBox("Host Scan", Format(kNoDriver, "testdrv_no15.dll"), IDOK);
    ScanResultRecord result;
    EXPECT_EQ(mod_.OnScan(&result, variant.Module(), nullptr), 4);
    // Two boxes from Open and three from the scan call: the settings were loaded twice and
    // reported both times.
    EXPECT_EQ(boxes.Count(), 5u);
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_EQ(boxes.Record(0).owner, frame_.Handle());
}

TEST_F(Service, DriverSettingsLoadFailureGivesCode5WithoutABox) {
    ASSERT_EQ(Open(), 0);
    // Makes ordinal 13 answer 0, which is how a driver says that it could not load its settings.
    driver_.SetResult(kOrdLoadSettings, 0);
    DialogAnswerer boxes;  // any box fails the test
    ScanResultRecord result;
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 5);
    EXPECT_EQ(FindScanDialog(frame_.Handle()), nullptr);
    driver_.SetResult(kOrdLoadSettings, 1);
    // The same call succeeds once the driver does, so the failure left the module ready to open
    // again.
    EXPECT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    EXPECT_EQ(Close(&result), 0);
}

TEST_F(Service, CancelAsksTheHostAndTheClosingCallFillsTheResult) {
    WriteIni("RasterRotation=270\r\nMirror=ON\r\nInvert=OFF\r\n");
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    HWND dialog = FindScanDialog(frame_.Handle());
    ASSERT_NE(dialog, nullptr);
    frame_.Clear();
    // The click does no more than send the host a command; closing is left to the host's next scan
    // call.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    auto commands = frame_.Seen(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 1030u);
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_TRUE(IsWindow(dialog));  // the dialog never closes itself

    // A fill other than zero shows that the closing call really writes the fields checked below,
    // the empty names included.
    memset(&result, 0xCC, sizeof result);
    EXPECT_EQ(Close(&result), 0);
    EXPECT_FALSE(IsWindow(dialog));
    // No page was scanned, so both names are empty texts, while the raster settings come from the
    // INI file all the same.
    EXPECT_STREQ(result.TempFileName, "");
    EXPECT_STREQ(result.TargetFileName, "");
    EXPECT_EQ(result.Invert, 0u);
    EXPECT_EQ(result.Mirror, 1u);
    EXPECT_EQ(result.Rotation, 270);
    // The close box asks the same way.
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    dialog = FindScanDialog(frame_.Handle());
    frame_.Clear();
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame_.Seen(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Close(&result), 0);
}

// The host's block with texts allocated by its memory manager.
uint32_t* HostBlock(bool showHost, bool closeFrame) {
    auto* block = static_cast<uint32_t*>(RMM_CallocName(1, kInitialWords * 4, "host", 1));
    // A text has to fit into 64 bytes with its terminator. Its address travels in the block as a
    // 32-bit word.
    auto text = [](const char* t) {
        char* p = static_cast<char*>(RMM_CallocName(1, 64, "host", 2));
        memcpy(p, t, strlen(t) + 1);
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    };
    block[kWordCloseFrame] = closeFrame;
    block[kWordSavePath] = text("C:\\INIT");
    block[kWordFileName] = text("INIT0001");
    block[kWordFormatName] = text("Host Fax");
    // A word without a name of its own gets a recognisable value, so the comparison of the whole
    // block also covers words the module does not use by name.
    block[9] = 0x12345678;
    block[kWordShowHost] = showHost;
    return block;
}

TEST_F(Service, InitialParametersAreCopiedOwnedAndReleased) {
    ASSERT_EQ(Open(), 0);
    uint32_t* block = HostBlock(true, true);
    uint32_t words[kInitialWords];
    // The words are saved first, because the call frees the block and it could not be compared
    // afterwards.
    memcpy(words, block, sizeof words);
    EXPECT_EQ(mod_.SetInitialParamaters(block), 0);
    uint32_t* copy = mod_.GetInitialParamaters();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    // Equal words include equal text addresses: the texts themselves are not copied but pass to
    // the module.
    EXPECT_EQ(memcmp(copy, words, sizeof words), 0);
    EXPECT_EQ(HST_BadFrees(), 0);
    // The host block went back; the copy and its three texts are live.
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_ + 4);

    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    frame_.Clear();
    // With the parameters set, closing also shows the host and sends the frame WM_CLOSE with
    // wParam 1, and the result is 1 where a plain close gives 0.
    EXPECT_EQ(Close(&result), 1);
    HST_Record host;
    HST_GetRecord(&host);
    EXPECT_EQ(host.ShowMivoraCalls, 1);
    EXPECT_EQ(host.ShowMivoraLast, kShowHostValue);
    auto closes = frame_.Seen(WM_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].wParam, 1u);
    EXPECT_EQ(closes[0].lParam, 0);
    // The parameters serve for one closing: the copy and its texts are released with it.
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_);
    EXPECT_EQ(HST_BadFrees(), 0);
}

TEST_F(Service, PlainCloseWithoutInitialParametersReturns0) {
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    EXPECT_EQ(Close(&result), 0);
    HST_Record host;
    HST_GetRecord(&host);
    EXPECT_EQ(host.ShowMivoraCalls, 0);
    EXPECT_TRUE(frame_.Seen(WM_CLOSE).empty());
}

TEST_F(Service, InitialParametersReplacedOrLostAllocation) {
    ASSERT_EQ(Open(), 0);
    mod_.SetInitialParamaters(HostBlock(false, false));
    // Eight blocks would be live if the first copy and its texts were kept; four shows that they
    // were released.
    mod_.SetInitialParamaters(HostBlock(false, true));  // the first copy is released
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_ + 4);
    // Word 3 is the close-frame flag, set just in the second block, so this is the second copy.
    EXPECT_EQ(mod_.GetInitialParamaters()[3], 1u);

    uint32_t* block = HostBlock(true, true);
    // Set after the block has been built, so the allocation that fails is the module's own and not
    // one made by HostBlock.
    HST_FailAllocations(1);
    EXPECT_EQ(mod_.SetInitialParamaters(block), 0);
    // The old copy is gone although no new one could be made, so no outdated parameters are left
    // to act on.
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    // The host's block is freed all the same; its texts stay the host's.
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_ + 3);
    EXPECT_EQ(mod_.CloseScanServices(), 0);
}

// The services can be closed without a scan call ever having been made, and the parameters must
// not outlive them.
TEST_F(Service, CloseServicesReleasesTheCopy) {
    ASSERT_EQ(Open(), 0);
    mod_.SetInitialParamaters(HostBlock(true, false));
    EXPECT_EQ(mod_.CloseScanServices(), 0);
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr);
    EXPECT_EQ(HST_LiveBlocks(), baseBlocks_);
}

TEST_F(Service, VersionTextsFromTheDriverOrUnknown) {
    ASSERT_EQ(Open(), 0);
    ScanResultRecord result;
    ASSERT_EQ(mod_.OnScan(&result, driver_.Module(), nullptr), 1);
    ASSERT_EQ(Close(&result), 0);

    driver_.SetVersionTexts("Test driver 2.5", "Test scanner firmware 7");
    ResetDriver();
    driver_.SetVersionTexts("Test driver 2.5", "Test scanner firmware 7");
    // Filling with X makes a missing terminator visible: the comparison would run on into the
    // fill.
    std::string buffer(kVersionBufferBytes, 'X');
    EXPECT_EQ(mod_.GetCurrentScanVersion(&buffer[0]), 0);
    EXPECT_STREQ(buffer.c_str(), "Test driver 2.5");
    // The scanner's text has a fixed place, kVersionTextBytes into the buffer, however short the
    // driver's text is.
    EXPECT_STREQ(buffer.c_str() + kVersionTextBytes, "Test scanner firmware 7");
    std::string seq = driver_.CallSequence();
    // The two version requests, 24 and 12, follow directly on ordinal 10.
    EXPECT_NE(seq.find("10 24 12"), std::string::npos) << seq;

    // With the scanner refusing to open, both texts become "Unknown", the driver's too, and the
    // call still returns 0.
    driver_.SetResult(kOrdOpenScanner, 0);
    // The texts of the first call are wiped, so "Unknown" has to be written in both places.
    buffer.assign(kVersionBufferBytes, 'X');
    EXPECT_EQ(mod_.GetCurrentScanVersion(&buffer[0]), 0);
    EXPECT_STREQ(buffer.c_str(), "Unknown");
    EXPECT_STREQ(buffer.c_str() + kVersionTextBytes, "Unknown");
}

TEST_F(Service, YieldRunsWaitingMessages) {
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(mod_.YieldMessages(nullptr), 0);  // nothing waiting: back at once
    frame_.Clear();
    // Posted, so it stays in the queue until something fetches it; in this test that is the yield
    // call.
    PostMessageA(frame_.Handle(), WM_COMMAND, 4242, 0);
    EXPECT_EQ(mod_.YieldMessages(reinterpret_cast<HWND>(0x1234)), 0);  // not a window: the dialog is used
    MSG msg;
    // The queue is empty afterwards: the call handled everything that was waiting before it came
    // back.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    auto seen = frame_.Seen(WM_COMMAND);
    // The message was dispatched to the frame, once and with its wParam intact, and not just taken
    // out of the queue.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 4242u);
}

}  // namespace
}  // namespace testsupport
