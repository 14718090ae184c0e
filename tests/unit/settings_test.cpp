/*
 * Runs LoadScanSettings and the savers against a real INI file in a temporary folder and checks
 * the record and the file text they leave behind. The record is the one global that Settings()
 * returns; the fixture zeroes it before each test, but Load does not clear it between two loads of
 * one test. That is what lets tests see which fields a load carries over. Control runs from a
 * [Scan] body through Load to LoadScanSettings, and Value reads single keys back from the file.
 * Both go through the Windows profile functions, so the profile cache is flushed before the file
 * is read again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "dialogs/failure_report.h"
#include "host_control.h"
#include "settings/settings.h"
#include "temp_files.h"
#include "host_reading.h"

using testsupport::DialogAnswerer;
using testsupport::FlushProfileCache;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteTextFile;

namespace {

// Compared as a whole string, so the two spaces between the sentences count.
const char kRotationMessage[] = "RasterRotation setting in INI file incorrect.  Setting to default.";

class Settings_ : public ::testing::Test {
protected:
    void SetUp() override {
        HST_Reset();
        testsupport::ApplyHostReading();
        // The record is global to the process and a load leaves some fields as it finds them, such
        // as the run-time ones and the procedure names. Without this a test would see values from
        // the test before it.
        memset(&Settings(), 0, sizeof(ScanSettings));
    }
    // Loads the record from an INI file holding `body` under [Scan]; resets_ takes
    // the values reset to their defaults.
    ScanSettings& Load(const std::string& body) {
        WriteTextFile(ini_, "[Scan]\r\n" + body);
        // Windows may answer profile reads from its cached copy of a file; flushing makes the load
        // see the text just written.
        FlushProfileCache(ini_);
        // Starts an empty list, so resets_.count speaks of this load alone even when a test loads
        // several times.
        resets_ = FailureList();
        EXPECT_EQ(LoadScanSettings(&Settings(), ini_.c_str(), resets_), 1);
        return Settings();
    }
    std::string Value(const char* key) {
        FlushProfileCache(ini_);
        char v[512];
        // The default text tells a missing key from an empty one: a key without a value gives an
        // empty string, a missing key gives <absent>.
        GetPrivateProfileStringA("Scan", key, "<absent>", v, sizeof v, ini_.c_str());
        return v;
    }
    TempDir dir_;
    // Must stay below dir_: members are initialised in the order of declaration, and this one
    // calls dir_.
    std::string ini_ = dir_.File("scan.ini");
    FailureList resets_;
};

TEST_F(Settings_, EmptyFileLoadsDefaults) {
    // Given without a final backslash, so the SystemDir check below also shows that the load
    // appends one.
    HST_SetSystemPath("C:\\HOST\\SYSTEM");
    ScanSettings& s = Load("");
    EXPECT_STREQ(s.IniFileName, ini_.c_str());
    EXPECT_STREQ(s.SystemDir, "C:\\HOST\\SYSTEM\\");
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string exeDir(exe);
    // SavePath defaults to the folder of the executable without its last backslash: C:\T\x.exe
    // becomes C:\T.
    exeDir.resize(exeDir.rfind('\\'));
    EXPECT_STREQ(s.SavePath, exeDir.c_str());
    EXPECT_EQ(s.X, 0);
    EXPECT_EQ(s.BilevelFormat, 1);
    EXPECT_EQ(s.GrayscaleFormat, 32);
    // Nine characters cover exactly the three leading entries; the next line checks the tail, so
    // the middle of the list is left open.
    EXPECT_EQ(strncmp(s.BilevelFormatList, "1, 2, 3, ", 9), 0);
    EXPECT_NE(strstr(s.BilevelFormatList, ", 48, 49"), nullptr);
    EXPECT_STREQ(s.GrayscaleFormatList, "6, 7, 20, 21, 32, 33, 34, 35, 36, 37, 38, 39");
    EXPECT_STREQ(s.BilevelSaveExt, "TIF");  // the host format of code 1
    EXPECT_STREQ(s.GrayscaleSaveExt, "TIF");
    EXPECT_EQ(s.AutoName, 1);
    EXPECT_STREQ(s.FileName, "SCAN0000");
    EXPECT_STREQ(s.FileTemplate, "SCAN####");
    // The three naming defaults agree with each other: SCAN#### with its four marks replaced by
    // 0000 is SCAN0000.
    EXPECT_STREQ(s.TemplateValues, "0000");
    EXPECT_STREQ(s.MultipageSaveExt, "DAS");
    EXPECT_EQ(s.Review, 1);
    EXPECT_EQ(s.AutoAccept, 1);
    // The OR is 0 only when each of the switches is 0, so one line covers them all, though a
    // failure does not say which one was set.
    EXPECT_EQ(s.Multipage | s.BatchScan | s.Mirror | s.Invert | s.AutoDeskew | s.AutoDespeckle, 0);
    EXPECT_EQ(s.AcceptProcSet | s.RejectProcSet | s.ScanProcSet | s.AcceptMPProcSet | s.RejectMPProcSet, 0);
    EXPECT_STREQ(s.ImagePath, "C:\\MIVORA\\MIVORA.EXE");
    EXPECT_EQ(s.ImageLoadWait, 30);
    EXPECT_EQ(s.DdeTimeout, 120000u);
    EXPECT_EQ(s.ImageIgnore, 0);
    EXPECT_EQ(s.DialogTemplate, 1);
    EXPECT_STREQ(s.ScannerType, "");
    EXPECT_STREQ(s.LogTypes, "");
    // Loading adds nothing but SystemDir to the file.
    std::string text;
    ReadWholeFile(ini_, &text);
    EXPECT_EQ(text.find("NeverUsed"), std::string::npos);
    EXPECT_EQ(Value("SystemDir"), "C:\\HOST\\SYSTEM\\");
    // A default lives in the record alone: AutoName was loaded as 1 above, yet no key for it was
    // written.
    EXPECT_EQ(Value("AutoName"), "<absent>");
}

TEST_F(Settings_, RunTimeFieldsSurviveALoad) {
    // No INI key sets these four. They are filled before the load, so a load that cleared the
    // whole record first would fail here.
    Settings().CurrentRasterType = 2;
    Settings().CurrentRasterFormat = 1002;
    strcpy(Settings().CurrentSaveExt, "TIF");
    Settings().NameAdvanceMode = 3;
    ScanSettings& s = Load("FileName=OTHER\r\n");
    EXPECT_EQ(s.CurrentRasterType, 2);
    EXPECT_EQ(s.CurrentRasterFormat, 1002);
    EXPECT_STREQ(s.CurrentSaveExt, "TIF");
    EXPECT_EQ(s.NameAdvanceMode, 3);
}

// Each value out of range is one reason, told by whoever loaded the record, in
// the order read; the load itself shows nothing.
TEST_F(Settings_, RotationsOutsideTheFourAngles) {
    DialogAnswerer boxes;
    // Angles are not reduced to a full turn: 450 is one turn and 90 degrees, yet it falls back to
    // 0 like -90 does.
    ScanSettings& s = Load("RasterRotation=450\r\nDataRotation=-90\r\n");
    EXPECT_EQ(s.RasterRotation, 0);
    EXPECT_EQ(s.DataRotation, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_EQ(resets_.count, 2);
    for (int i = 0; i < resets_.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(resets_.items[i].code), static_cast<int>(FailureCode::SettingReset));
        char text[kMessageBytes];
        FormatFailure(text, resets_.items[i]);
        // Both reasons give the same text, the one for DataRotation as well.
        EXPECT_STREQ(text, kRotationMessage);
    }

    // s already refers to the record that Load returns, so the assignment copies the record onto
    // itself; the work is done by the load.
    s = Load("RasterRotation=270\r\nDataRotation=180\r\n");
    EXPECT_EQ(s.RasterRotation, 270);
    EXPECT_EQ(s.DataRotation, 180);
    EXPECT_EQ(resets_.count, 0);
}

TEST_F(Settings_, Switches) {
    // A switch is on for the word ON in any case and off for every other text here, 1 and YES
    // included. An empty value is off too, although AutoName defaults to 1 when its key is
    // missing.
    struct Case { const char* value; int32_t want; } cases[] = {
        {"on", 1}, {"ON", 1}, {"On", 1}, {"1", 0}, {"YES", 0}, {"", 0}, {"ONE", 0}, {"OFF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Load(std::string("AutoName=") + c.value + "\r\n").AutoName, c.want);
        EXPECT_EQ(SwitchValue(c.value), c.want);
    }
}

TEST_F(Settings_, TextsAreCutToTheirWidth) {
    // 303 characters, well past the 128 that SavePath keeps.
    std::string longPath = "C:\\" + std::string(300, 'p');
    ScanSettings& s = Load("FileName=ABCDEFGHIJ\r\nFileTemplate=TTTTTTTTTTTT\r\nBilevelSaveExt=TIFF\r\n"
                           "SavePath=" + longPath + "\r\nLogTypes=" + std::string(400, 'E') + "\r\n");
    EXPECT_STREQ(s.FileName, "ABCDEFGH");
    EXPECT_STREQ(s.FileTemplate, "TTTTTTTT");
    EXPECT_STREQ(s.BilevelSaveExt, "TIF");
    EXPECT_EQ(strlen(s.SavePath), 128u);
    EXPECT_EQ(strlen(s.LogTypes), 256u);
    EXPECT_EQ(s.Debug, 0);  // the field after LogTypes is untouched by the long value
}

// A value is a module name, then optionally a comma and a function name. Blanks and tabs around
// either part go, but those inside stay, as in Run Fast. Without a comma the function is empty and
// the switch is still set.
TEST_F(Settings_, Procedures) {
    ScanSettings& s = Load("AcceptProc=ACCEPT.DLL, OnAccept\r\nRejectProc=REJECT.EXE\r\n"
                           "ScanProc=\t SCAN.DLL\t,  Run Fast \r\n");
    EXPECT_EQ(s.AcceptProcSet, 1);
    EXPECT_STREQ(s.AcceptProcModule, "ACCEPT.DLL");
    EXPECT_STREQ(s.AcceptProcFunction, "OnAccept");
    EXPECT_EQ(s.RejectProcSet, 1);
    EXPECT_STREQ(s.RejectProcModule, "REJECT.EXE");
    EXPECT_STREQ(s.RejectProcFunction, "");
    EXPECT_EQ(s.ScanProcSet, 1);
    EXPECT_STREQ(s.ScanProcModule, "SCAN.DLL");
    EXPECT_STREQ(s.ScanProcFunction, "Run Fast");  // the profile reader drops trailing blanks

    // An empty value clears the switch and leaves the names as they were.
    s = Load("AcceptProc=\r\n");
    EXPECT_EQ(s.AcceptProcSet, 0);
    EXPECT_STREQ(s.AcceptProcModule, "ACCEPT.DLL");
}

TEST_F(Settings_, NumbersDriverNameAndTimeout) {
    // The driver loses everything up to the last backslash or colon. The timeout is given in
    // seconds and kept in milliseconds: 5 becomes 5000. Text without digits reads as 0, not as the
    // default of 120000, which needs the key to be missing. Reading a number stops at the first
    // other character, so 7x is 7.
    struct Case { const char* body; const char* driver; uint32_t timeout; int32_t x; } cases[] = {
        {"ScanDriver=C:\\DRIVERS\\SUB\\VSCAN.DLL\r\nDdeTimeout=5\r\nX=-12\r\n", "VSCAN.DLL", 5000, -12},
        {"ScanDriver=D:VSCAN.DLL\r\nDdeTimeout=abc\r\nX=7x\r\n", "VSCAN.DLL", 0, 7},
        {"ScanDriver=VSCAN.DLL\r\n", "VSCAN.DLL", 120000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScanSettings& s = Load(c.body);
        EXPECT_STREQ(s.ScanDriver, c.driver);
        EXPECT_EQ(s.DdeTimeout, c.timeout);
        EXPECT_EQ(s.X, c.x);
    }
    // The value is kept to its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(Load("ImageLoadWait=70000\r\n").ImageLoadWait, 70000 & 0xFFFF);
}

TEST_F(Settings_, SaveExtensionDefaultsComeFromTheFormatList) {
    // With the host's formats in use, its extension for the code.
    HST_Format formats[] = {{"Host Fax", "FAX", 5}, {"Host Gray", "GRY", 32}};
    HST_SetDefaults(5, formats, 2);
    ScanSettings& s = Load("BilevelFormat=5\r\n");
    EXPECT_STREQ(s.BilevelSaveExt, "FAX");
    // GrayscaleFormat has no key here, so its default code 32 picks the second host entry.
    EXPECT_STREQ(s.GrayscaleSaveExt, "GRY");
    // A code that no entry has gives an empty extension.
    EXPECT_STREQ(Load("BilevelFormat=77\r\n").BilevelSaveExt, "");
    // With ImageIgnore on from the last load, the built-in list is used.
    Load("ImageIgnore=ON\r\nBilevelFormat=1000\r\nGrayscaleFormat=1002\r\n");
    // The extensions are chosen by the ImageIgnore value already in the record, so it takes a
    // first load to switch it on and a second one to see the built-in list used.
    ScanSettings& again = Load("ImageIgnore=ON\r\nBilevelFormat=1000\r\nGrayscaleFormat=1002\r\n");
    EXPECT_STREQ(again.BilevelSaveExt, "MIL");
    EXPECT_STREQ(again.GrayscaleSaveExt, "TIF");
}

TEST_F(Settings_, SystemPathBackslash) {
    // A backslash is added only where one is missing, and an empty path stays empty instead of
    // turning into the root.
    struct Case { const char* path; const char* want; } cases[] = {
        {"C:\\SYS", "C:\\SYS\\"}, {"C:\\SYS\\", "C:\\SYS\\"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HST_SetSystemPath(c.path);
        EXPECT_STREQ(Load("").SystemDir, c.want);
        // The key is written for the empty path as well; otherwise Value would give <absent>.
        EXPECT_EQ(Value("SystemDir"), c.want);
    }
}

TEST_F(Settings_, MissingFileLoadsDefaults) {
    std::string missing = dir_.File("absent.ini");
    // Calls the loader directly because Load would create the file first.
    EXPECT_EQ(LoadScanSettings(&Settings(), missing.c_str(), resets_), 1);
    EXPECT_STREQ(Settings().FileTemplate, "SCAN####");
}

TEST_F(Settings_, DefaultFileNameIsTheModuleNameWithIniExtension) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string want(exe);
    want = want.substr(0, want.rfind('.')) + ".INI";
    // Room for 128 characters and the terminator.
    char name[129];
    ASSERT_TRUE(DefaultIniFileName(name));
    EXPECT_STRCASEEQ(name, want.c_str());
    // A null file name makes the loader use the name that DefaultIniFileName gives.
    ASSERT_EQ(LoadScanSettings(&Settings(), nullptr, resets_), 1);
    EXPECT_STRCASEEQ(Settings().IniFileName, want.c_str());
    // This file lies beside the executable and not in dir_, so the temporary folder does not take
    // it away.
    DeleteFileA(want.c_str());
}

TEST_F(Settings_, SaversWriteTheirKeys) {
    ScanSettings& s = Load("");
    s.BatchScan = 1;
    s.Multipage = 0;
    s.Review = 1;
    s.AutoName = 0;
    strcpy(s.FileName, "PAGE7");
    strcpy(s.FileTemplate, "PAGE#");
    strcpy(s.TemplateValues, "7");
    s.BilevelFormat = 1000;
    s.GrayscaleFormat = -2;
    strcpy(s.BilevelSaveExt, "MIL");
    s.Mirror = 1;
    s.RasterRotation = 270;
    s.DataRotation = 90;
    strcpy(s.SavePath, "C:\\OUT");
    s.AutoAccept = 0;
    EXPECT_EQ(SaveAllOptions(&s), 1);
    // The last three rows are settings that SaveAllOptions leaves out; SavePath has a saver of its
    // own, checked below. Numbers are written with their sign, as -2 shows.
    struct Case { const char* key; const char* value; } cases[] = {
        {"BatchScan", "ON"}, {"Multipage", "OFF"}, {"Review", "ON"}, {"AutoName", "OFF"},
        {"FileName", "PAGE7"}, {"FileTemplate", "PAGE#"}, {"TemplateValues", "7"},
        {"BilevelFormat", "1000"}, {"GrayscaleFormat", "-2"}, {"BilevelSaveExt", "MIL"},
        {"Mirror", "ON"}, {"Invert", "OFF"}, {"RasterRotation", "270"}, {"DataRotation", "90"},
        {"SavePath", "<absent>"}, {"AutoAccept", "<absent>"}, {"ScanDriver", "<absent>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.key), c.value) << c.key;
    EXPECT_EQ(SaveSavePath(&s), 1);
    EXPECT_EQ(Value("SavePath"), "C:\\OUT");
    strcpy(s.FileName, "NEXT");
    EXPECT_EQ(SaveNaming(&s), 1);
    // Only FileName was changed since the full save, so NEXT in the file proves that SaveNaming
    // wrote it.
    EXPECT_EQ(Value("FileName"), "NEXT");

    // What was saved loads back.
    FlushProfileCache(ini_);
    ASSERT_EQ(LoadScanSettings(&Settings(), ini_.c_str(), resets_), 1);
    EXPECT_EQ(Settings().BatchScan, 1);
    EXPECT_EQ(Settings().RasterRotation, 270);
    EXPECT_STREQ(Settings().FileName, "NEXT");
    EXPECT_STREQ(Settings().SavePath, "C:\\OUT");
}

// A key new to the file goes at its end, so the order of the writes is the file's.
TEST_F(Settings_, SaveAllOptionsWritesItsKeysInItsOrder) {
    ScanSettings& s = Load("");
    EXPECT_EQ(SaveAllOptions(&s), 1);
    std::string text, keys;
    ASSERT_TRUE(ReadWholeFile(ini_, &text));
    // Collects the text between each line break and the next equals sign. Starting at the first
    // line break skips the [Scan] line; after the last one no equals sign is left and the loop
    // ends.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) {
        size_t end = text.find('=', ++at);
        if (end == std::string::npos) break;
        keys += text.substr(at, end - at) + " ";
    }
    // SystemDir leads because the load wrote it before the save ran.
    EXPECT_EQ(keys,
              "SystemDir BatchScan Multipage AutoDeskew AutoDespeckle Review AutoName FileName FileTemplate "
              "TemplateValues BilevelFormat GrayscaleFormat BilevelFormatList GrayscaleFormatList BilevelSaveExt "
              "GrayscaleSaveExt Mirror Invert DataRotation RasterRotation ");
}

}  // namespace
