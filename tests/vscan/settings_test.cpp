// The driver's own section of the module's INI file, through ordinals 13 and 14.
#include <cstring>
#include <string>

#include "support/copy_text.h"
#include "vscan_library.h"

namespace vscantest {
namespace {

using Settings_ = VscanTest;

// Loads settings from an INI section, has the driver save them and compares the text that was
// written. Configure writes the section and loads it, SaveSettings writes back what the driver
// holds, and Key reads one value from the file. Whatever the driver changed or dropped in between
// therefore shows as a difference in text. The pairs of key and value serve twice, to build the
// section and to check it.
struct KeyValue {
    const char* key;
    const char* value;
};

// Every operator key at a value other than its default.
const KeyValue kOperatorKeys[] = {
    {"Scanner", "0"},       {"Online", "OFF"},    {"Source", "Folder"},  {"PageFolder", "C:\\stack"},
    {"TestPages", "12"},    {"PageSize", "A5"},   {"Resolution", "150"}, {"Color", "Bilevel"},
    {"Brightness", "90"},   {"Contrast", "200"},  {"Threshold", "70"},   {"ThresholdMode", "Adaptive"},
    {"AdaptiveArea", "31"}, {"Halftone", "ON"},   {"Negative", "ON"},    {"SkipBlank", "ON"},
    {"ReverseOrder", "ON"}, {"Delivery", "File"}, {"BlockSize", "4096"}, {"PageFileFolder", "C:\\out"},
};

TEST_F(Settings_, EveryKeyMakesTheRoundTripIntoAnotherFile) {
    std::string body;
    for (const KeyValue& kv : kOperatorKeys) body += std::string(kv.key) + "=" + kv.value + "\r\n";
    body += "ScanStatus=2:7,4:5\r\nPrepareStatus=3:6\r\nAbortStatus=8\r\n";
    ASSERT_EQ(Configure(body), 1);

    // Saving goes to a file that never held these keys, so the values found there can only come
    // from what the driver loaded. The fixture's path and the name in the record must change
    // together, or the save and the check would use different files.
    ini_ = dir_.File("other.ini");
    ASSERT_TRUE(CopyText(record_.IniFileName, ini_.c_str()));
    ASSERT_EQ(SaveSettings(), 1);
    for (const KeyValue& kv : kOperatorKeys) EXPECT_EQ(Key(kv.key), kv.value) << kv.key;
    EXPECT_EQ(Key("ScanStatus"), "2:7,4:5");
    EXPECT_EQ(Key("PrepareStatus"), "3:6");
    EXPECT_EQ(Key("AbortStatus"), "8");
}

TEST_F(Settings_, SavingKeepsOtherSectionsAndWritesNoTestKeysByDefault) {
    ASSERT_EQ(Configure(""), 1);
    ASSERT_EQ(SaveSettings(), 1);
    // This entry belongs to another section, which the driver must not touch when it saves its
    // own.
    EXPECT_EQ(Key("ScanDriver", "Scan"), "vscan.dll");
    EXPECT_EQ(Key("Resolution"), "300");
    EXPECT_EQ(Key("Color"), "Bilevel");
    EXPECT_EQ(Key("Source"), "TestPage");
    // A key that is missing reads as "<absent>", which differs from a key that is present with an
    // empty value.
    for (const char* key : {"FailLoad", "ScanStatus", "PrepareStatus", "AbortStatus"})
        EXPECT_EQ(Key(key), "<absent>") << key;
}

// Numbers beyond a limit move to the limit, and a resolution becomes one that the scanner offers,
// 120 turning into 100. Text that is no number or no known name gives the default, as "high" gives
// 300. Names match without regard to case and are saved in the driver's own spelling.
TEST_F(Settings_, ValuesOutOfRangeComeBackInRange) {
    struct Case {
        const char* body;
        const char* key;
        const char* saved;
    } cases[] = {
        {"Resolution=1234\r\n", "Resolution", "600"},
        {"Scanner=0\r\nResolution=600\r\n", "Resolution", "300"},  // the flatbed's limit
        {"Resolution=120\r\n", "Resolution", "100"},
        {"Resolution=10\r\n", "Resolution", "75"},
        {"Resolution=high\r\n", "Resolution", "300"},
        {"Brightness=999\r\n", "Brightness", "255"},
        {"Contrast=-5\r\n", "Contrast", "0"},
        {"AdaptiveArea=1\r\n", "AdaptiveArea", "3"},
        {"BlockSize=0\r\n", "BlockSize", "1"},
        {"TestPages=-3\r\n", "TestPages", "0"},
        {"Scanner=-1\r\n", "Scanner", "0"},
        {"Color=Purple\r\n", "Color", "Bilevel"},
        {"PageSize=a4\r\n", "PageSize", "A4"},
        {"Online=no\r\n", "Online", "OFF"},
        {"Negative=maybe\r\n", "Negative", "OFF"},
        {"Delivery=blocks\r\n", "Delivery", "Blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(Configure(c.body), 1);
        ASSERT_EQ(SaveSettings(), 1);
        EXPECT_EQ(Key(c.key), c.saved);
    }
}

// The path has 303 characters. A shortened one could name a different folder, so the setting is
// left empty, while the load itself still succeeds.
TEST_F(Settings_, AFolderTooLongIsRefusedNotCut) {
    std::string folder = "C:\\" + std::string(300, 'f');
    ASSERT_EQ(Configure("PageFolder=" + folder + "\r\n"), 1);
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_EQ(Key("PageFolder"), "");
}

// FailLoad changes only the answer of the load. It is saved as ON here, although by default the
// key is not written.
TEST_F(Settings_, LoadReportsFailureWhenTold) {
    EXPECT_EQ(Configure("FailLoad=ON\r\nResolution=200\r\n"), 0);
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_EQ(Key("Resolution"), "200");  // the rest loaded all the same
    EXPECT_EQ(Key("FailLoad"), "ON");
    EXPECT_EQ(Configure("FailLoad=OFF\r\n"), 1);
}

TEST_F(Settings_, NoRecordOrNoFileName) {
    EXPECT_EQ(drv_.Load(nullptr, "VSCAN"), 0);
    EXPECT_EQ(drv_.Save(nullptr, "VSCAN"), 0);
    // A zeroed record has an empty file name: loading can fall back on defaults, but saving has no
    // file to write to and fails.
    ScanSettings unnamed{};
    EXPECT_EQ(drv_.Load(&unnamed, "VSCAN"), 1);  // the defaults
    EXPECT_EQ(drv_.Save(&unnamed, "VSCAN"), 0);
    // An unterminated name field is read up to its end and no further.
    memset(unnamed.IniFileName, 'a', sizeof unnamed.IniFileName);
    memset(unnamed.SystemDir, 'b', sizeof unnamed.SystemDir);
    EXPECT_EQ(drv_.Load(&unnamed, "VSCAN"), 1);
}

}  // namespace
}  // namespace vscantest
