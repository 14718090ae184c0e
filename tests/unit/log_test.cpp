/*
 * Each test calls ConfigureLog, writes through WriteLogLine and checks the return value, the file
 * on disk or both. The path and type letters stay in force for later calls, so configuring has to
 * come before writing.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/log.h"
#include "support/string_ids.h"
#include "temp_files.h"

using testsupport::FileExists;
using testsupport::ReadWholeFile;
using testsupport::TempDir;

namespace {

class LogFile : public ::testing::Test {
protected:
    // The log settings outlive the fixture, so the type letters are cleared, without which no line
    // is written to a later test's surprise.
    void TearDown() override { ConfigureLog("", "", 0); }
    std::string Read() {
        std::string text;
        ReadWholeFile(log_, &text);
        return text;
    }
    TempDir dir_;
    // Built from dir_, which must stay declared above it, since members are initialised in
    // declaration order.
    std::string log_ = dir_.File("scan.log");
};

TEST_F(LogFile, NothingWithoutTypeLetters) {
    ConfigureLog(log_.c_str(), "", 0);
    EXPECT_EQ(WriteLogLine(kLogError, StringId(IDS_FILE_MISSING), "X"), 0);
    ConfigureLog(log_.c_str(), "e", 0);  // letters are compared case-sensitively
    EXPECT_EQ(WriteLogLine(kLogError, StringId(IDS_FILE_MISSING), "X"), 0);
    EXPECT_FALSE(FileExists(log_));
}

TEST_F(LogFile, LineCarriesTimeTypeAndMessage) {
    ConfigureLog(log_.c_str(), "E", 0);
    ASSERT_EQ(WriteLogLine(kLogError, StringId(IDS_FILE_MISSING), "C:\\A.TIF"), 1);
    std::string text = Read();
    // The year counts from 1900, so it has three digits from 2000 on.
    std::regex line(R"(^\d{2,3}-\d\d-\d\d \d\d:\d\d:\d\d E File C:\\A\.TIF does not exist\.\r\n$)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(text.substr(0, 3), std::to_string(now.wYear - 1900));
}

TEST_F(LogFile, TypeLetters) {
    ConfigureLog(log_.c_str(), "EWTI", 0);
    // 3 is information: what a run saved.
    struct Case { int type; char letter; } cases[] = {{1, 'W'}, {2, 'T'}, {0, 'E'}, {3, 'I'}, {7, 'E'}, {0x10001, 'W'}};
    // Two types lie outside 0 to 3: 7 has to come out as E, and 0x10001 as W, its low 16 bits
    // being 1.
    for (const Case& c : cases) WriteLogLine(c.type, "m");
    std::string text = Read(), letters;
    // A hit is the space before the message, so the character in front of it is the type letter.
    // Adding 4 steps over the space, the m, CR and LF.
    for (size_t at = 0; (at = text.find(" m\r\n", at)) != std::string::npos; at += 4) letters += text[at - 1];
    EXPECT_EQ(letters, "WTEIEW");
}

TEST_F(LogFile, IdentifierAndTextGiveTheSameLine) {
    ConfigureLog(log_.c_str(), "E", 0);
    WriteLogLine(kLogError, StringId(IDS_NO_ORDINAL), 20, "VSCAN.DLL");
    WriteLogLine(kLogError, "Could not find function with ordinal value %d in scan driver %s.", 20, "VSCAN.DLL");
    std::string text = Read();
    size_t split = text.find("\r\n") + 2;
    std::string one = text.substr(0, split), two = text.substr(split);
    // The heads may differ by the second that passed.
    EXPECT_EQ(one.substr(one.find(" E ")), two.substr(two.find(" E ")));
    EXPECT_NE(text.find("ordinal value 20 in scan driver VSCAN.DLL."), std::string::npos);
}

TEST_F(LogFile, LinesAppendAndALongLineIsCut) {
    ConfigureLog(log_.c_str(), "E", 0);
    WriteLogLine(kLogError, "first");
    std::string big(3000, 'y');
    WriteLogLine(kLogError, "%s", big.c_str());
    DeleteFileA(log_.c_str());  // a deleted log is made again by the next line
    WriteLogLine(kLogError, StringId(IDS_FILE_MISSING), big.c_str());
    WriteLogLine(kLogError, "%s", big.c_str());
    std::string text = Read();
    size_t first = text.find("\r\n");
    // Without this stop, npos + 2 would wrap round to 1 and pass the length check below.
    ASSERT_NE(first, std::string::npos);
    EXPECT_LE(first + 2, 255u);
    // Only the two lines written after the deletion remain, and both must be cut to one length:
    // 255 bytes each would make 510.
    EXPECT_EQ(text.size(), 2 * (first + 2));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(LogFile, EmptyNameIsTheModuleNameWithLogExtension) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string derived(exe);
    derived = derived.substr(0, derived.rfind('.')) + ".LOG";
    // A log left by an earlier run would satisfy FileExists without any write. This path lies
    // beside the executable, outside dir_, so the test also deletes it at the end.
    DeleteFileA(derived.c_str());
    ConfigureLog("", "E", 0);
    EXPECT_EQ(WriteLogLine(kLogError, "derived"), 1);
    EXPECT_TRUE(FileExists(derived));
    DeleteFileA(derived.c_str());
}

TEST_F(LogFile, UnwritableFileIsSilent) {
    ConfigureLog(dir_.File("no such dir\\x.log").c_str(), "E", 0);
    EXPECT_EQ(WriteLogLine(kLogError, "lost"), 0);
}

}  // namespace
