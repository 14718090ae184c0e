/*
 * Runs the file helpers on real files in a temporary directory and checks their return values,
 * what they leave on disk and, for the failures, the text they write to the error log. The fixture
 * points the log at a file in that directory. TakeLog reads this file and then deletes it, so each
 * later check sees only newer lines. Two tests need a second mounted disk and skip themselves when
 * it cannot be had.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "native_command.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "temp_files.h"

using namespace testsupport;

namespace {

class FileOps : public ::testing::Test {
protected:
    void SetUp() override { ConfigureLog(log_.c_str(), "E", 0); }
    // Runs before dir_ is destroyed, so the log no longer names a file in the directory when that
    // goes.
    void TearDown() override { ConfigureLog("", "", 0); }
    // The log lines written since the last call, without their heads.
    std::string TakeLog() {
        std::string text, out;
        ReadWholeFile(log_, &text);
        DeleteFileA(log_.c_str());
        // The search resumes at the line's end, so an " E " inside a message is not taken for a
        // new head. With " E abc" at 10, the line end is at 16 and substr(13, 3) gives "abc".
        // Without a line end, end is npos: the rest of the text is taken and the next find stops
        // the loop.
        for (size_t at = 0; (at = text.find(" E ", at)) != std::string::npos;) {
            size_t end = text.find("\r\n", at);
            out += text.substr(at + 3, end - at - 3) + "\n";
            at = end;
        }
        return out;
    }
    // Must stay declared before log_, whose initializer uses it: members are built in declaration
    // order.
    TempDir dir_;
    std::string log_ = dir_.File("ops.log");
};

TEST_F(FileOps, FileExistsInBothForms) {
    std::string present = dir_.File("HERE.TIF");
    WriteTextFile(present, "x");
    char name[129];
    strcpy(name, present.c_str());
    EXPECT_EQ(FileExists(name, 0), 1);
    std::string missing = dir_.File("GONE.TIF");
    for (int full : {0, 1}) {
        // Filled again on each pass, because FileExists may rewrite the caller's buffer, as the
        // relative name below shows.
        strcpy(name, missing.c_str());
        EXPECT_EQ(FileExists(name, full), 0);
        EXPECT_EQ(TakeLog(), "File " + missing + " does not exist.\n");
    }
    // A relative name with the full-path flag comes back absolute.
    char old[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, old);
    // The current directory belongs to the whole process, so the old one is put back at the end of
    // the test.
    SetCurrentDirectoryA(dir_.Path().c_str());
    strcpy(name, "HERE.TIF");
    EXPECT_EQ(FileExists(name, 1), 1);
    EXPECT_STRCASEEQ(name, present.c_str());
    SetCurrentDirectoryA(old);
}

TEST_F(FileOps, CopyInPiecesAndTheSourceStays) {
    // An empty file, 16384 bytes, and 40000 bytes, which is twice 16384 plus 7232. From the second
    // round on, DST already exists and must be overwritten.
    for (size_t size : {0u, 16384u, 40000u}) {
        SCOPED_TRACE(size);
        std::string data;
        // As 7 is odd, every 256 bytes in a row hold each byte value once, so zeros and line-end
        // bytes are copied too.
        for (size_t i = 0; i < size; ++i) data += static_cast<char>(i * 7);
        WriteTextFile(dir_.File("SRC"), data);
        EXPECT_EQ(CopyFileData(dir_.File("SRC").c_str(), dir_.File("DST").c_str()), 1);
        std::string copy, source;
        ReadWholeFile(dir_.File("DST"), &copy);
        ReadWholeFile(dir_.File("SRC"), &source);
        EXPECT_EQ(copy, data);
        EXPECT_EQ(source, data);
    }
    EXPECT_EQ(CopyFileData(dir_.File("NONE").c_str(), dir_.File("DST2").c_str()), 0);
    EXPECT_EQ(TakeLog(), "File " + dir_.File("NONE") + " does not exist.\n");
    EXPECT_EQ(CopyFileData(dir_.File("SRC").c_str(), dir_.File("NO DIR\\DST").c_str()), 0);
    EXPECT_NE(TakeLog().find("Could not open file " + dir_.File("NO DIR\\DST") + " for writing."), std::string::npos);
}

TEST_F(FileOps, ShortWriteFailsTheCopyAndRemovesTheTarget) {
    TmpfsMount disk(256);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why();
    WriteTextFile(dir_.File("BIG"), std::string(400 * 1024, 'b'));
    EXPECT_EQ(CopyFileData(dir_.File("BIG").c_str(), disk.File("BIG").c_str()), 0);
    // The part that did fit must not stay behind as a target that looks complete.
    EXPECT_FALSE(FileExists(disk.File("BIG")));
    EXPECT_NE(TakeLog().find("Could not write file " + disk.File("BIG") + "."), std::string::npos);
}

TEST_F(FileOps, Rename) {
    WriteTextFile(dir_.File("A"), "a");
    WriteTextFile(dir_.File("B"), "b");
    // Renaming a file to itself counts as success, not as "already exists", and must leave A in
    // place for the next steps.
    EXPECT_EQ(RenameFile(dir_.File("A").c_str(), dir_.File("A").c_str()), 1);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(RenameFile(dir_.File("A").c_str(), dir_.File("B").c_str()), 0);
    EXPECT_EQ(TakeLog(), "File " + dir_.File("B") + " already exists.\n");
    std::string kept;
    ReadWholeFile(dir_.File("B"), &kept);
    EXPECT_EQ(kept, "b");
    EXPECT_TRUE(FileExists(dir_.File("A")));
    EXPECT_EQ(RenameFile(dir_.File("A").c_str(), dir_.File("C").c_str()), 1);
    std::string moved;
    ReadWholeFile(dir_.File("C"), &moved);
    EXPECT_EQ(moved, "a");
    EXPECT_FALSE(FileExists(dir_.File("A")));
    // A free target is what a move expects: nothing is logged.
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(RenameFile(dir_.File("A").c_str(), dir_.File("D").c_str()), 0);
    EXPECT_NE(TakeLog().find("File " + dir_.File("A") + " does not exist."), std::string::npos);
}

TEST_F(FileOps, RenameAcrossDevices) {
    TmpfsMount disk(64);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why();
    WriteTextFile(dir_.File("X"), "x");
    // The runtime's rename may copy across devices; either way nothing is lost.
    if (RenameFile(dir_.File("X").c_str(), disk.File("X").c_str())) {
        std::string moved;
        ReadWholeFile(disk.File("X"), &moved);
        EXPECT_EQ(moved, "x");
        EXPECT_FALSE(FileExists(dir_.File("X")));
    } else {
        // Kept in a variable because TakeLog deletes the file; a second call for the failure
        // message would find nothing.
        std::string log = TakeLog();
        EXPECT_NE(log.find("Failed to rename file " + dir_.File("X") + " to " + disk.File("X") +
                           ".  FromFile and ToFile point to different devices."), std::string::npos) << log;
        EXPECT_TRUE(FileExists(dir_.File("X")));
    }
}

TEST_F(FileOps, Remove) {
    WriteTextFile(dir_.File("R"), "r");
    EXPECT_EQ(RemoveFile(dir_.File("R").c_str()), 1);
    EXPECT_EQ(RemoveFile(dir_.File("R").c_str()), 0);
    EXPECT_EQ(TakeLog(), "File " + dir_.File("R") + " not found or specifies a directory.\n");
    WriteTextFile(dir_.File("RO"), "ro");
    SetFileAttributesA(dir_.File("RO").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RemoveFile(dir_.File("RO").c_str()), 0);
    EXPECT_EQ(TakeLog(), "Could not remove read-only file " + dir_.File("RO") + ".\n");
    EXPECT_TRUE(FileExists(dir_.File("RO")));
    // Windows does not delete a read-only file, so the attribute is cleared before the directory
    // is cleaned up.
    SetFileAttributesA(dir_.File("RO").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileOps, TempNames) {
    // A backslash is added where the directory lacks one, is not doubled where it has one, and is
    // not added after a bare drive.
    struct Case { std::string dir; std::string prefix; } cases[] = {
        {dir_.Path(), dir_.Path() + "\\"}, {dir_.Path() + "\\", dir_.Path() + "\\"}, {"C:", "C:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        char buffer[129];
        strcpy(buffer, c.dir.c_str());
        EXPECT_EQ(MakeTempFileName(buffer, "TMP"), 1);
        std::string name = buffer;
        // The buffer goes in as a directory and comes back as a full name. This check is fatal
        // because the substr on the next line throws if the name is shorter than the prefix.
        ASSERT_EQ(name.substr(0, c.prefix.size()), c.prefix);
        EXPECT_TRUE(std::regex_match(name.substr(c.prefix.size()), std::regex("[0-9a-f]{8}\\.TMP"))) << name;
        EXPECT_FALSE(FileExists(name));  // no file is made
    }
}

// Callers take two names before making either file: names taken in a row
// (within one clock tick) must all differ.
TEST_F(FileOps, TempNamesInARowDiffer) {
    // No file is created between the calls, so looking for an existing file on disk could not tell
    // these names apart.
    std::set<std::string> names;
    for (int i = 0; i < 64; ++i) {
        char buffer[129];
        strcpy(buffer, dir_.Path().c_str());
        ASSERT_EQ(MakeTempFileName(buffer, "TMP"), 1);
        EXPECT_TRUE(names.insert(buffer).second) << "taken twice: " << buffer;
    }
}

}  // namespace
