/*
 * Checks path text functions and memory block functions against fixed expectations. The path
 * tables put each row's text into the failure trace, and the block tests follow a pointer from
 * allocation through growing or resizing to release. The current directory is process-wide, so the
 * test that changes it also puts it back.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/mem_blocks.h"
#include "support/path_text.h"

namespace {

// The file part starts after the last backslash or drive colon, and the extension keeps its dot.
// The dot in DIR.X belongs to a directory, so that path has no extension.
TEST(PathText, FilePartAndExtension) {
    struct Case { const char* path; const char* file; const char* ext; } cases[] = {
        {"C:NAME.TIF", "NAME.TIF", ".TIF"},
        {"NAME", "NAME", ""},
        {"C:\\DIR.X\\NAME", "NAME", ""},
        {"C:\\SCANS\\A.B.TIF", "A.B.TIF", ".TIF"},
        {".TIF", ".TIF", ".TIF"},
        {"", "", ""},
        {"C:\\", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(FilePartOf(c.path), c.file);
        EXPECT_STREQ(ExtensionOf(c.path), c.ext);
    }
}

// The extension may come with or without its dot and replaces one in the name: SCAN0001.MIL with
// TIF gives SCAN0001.TIF. An empty extension still leaves a dot, a null one adds none.
TEST(PathText, JoinPath) {
    struct Case { const char* dir; const char* name; const char* ext; const char* want; } cases[] = {
        {"C:\\SCANS", "SCAN0001", "TIF", "C:\\SCANS\\SCAN0001.TIF"},
        {"C:\\SCANS", "SCAN0001", ".TIF", "C:\\SCANS\\SCAN0001.TIF"},
        {"C:\\", "SCAN0001", "TIF", "C:\\SCAN0001.TIF"},
        {"C:\\SCANS", "SCAN0001.MIL", "TIF", "C:\\SCANS\\SCAN0001.TIF"},
        {"C:\\SCANS", "SCAN0001", "", "C:\\SCANS\\SCAN0001."},
        {nullptr, "SCAN0001", nullptr, "SCAN0001"},
        {"C:\\SCANS", nullptr, nullptr, "C:\\SCANS\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        char out[kPathBytes];
        JoinPath(out, c.dir, c.name, c.ext);
        EXPECT_STREQ(out, c.want);
    }
}

TEST(PathText, JoinPathNeverWritesPastTheBuffer) {
    // Four guard bytes follow the 16 given as the limit. The directory alone has 19 characters, so
    // the result is cut to 15 plus a terminator, and index 16 must keep its X.
    char out[16 + 4];
    memset(out, 'X', sizeof out);
    JoinPath(out, 16, "C:\\A-LONG-DIRECTORY", "NAME", "TIF");
    EXPECT_EQ(strlen(out), 15u);
    EXPECT_EQ(out[16], 'X');
}

TEST(PathText, SplitPath) {
    // The extension comes without its dot here, unlike from ExtensionOf, and only a root directory
    // keeps its closing backslash.
    struct Case { const char* path; const char* dir; const char* file; const char* base; const char* ext; } cases[] = {
        {"C:\\NAME.TIF", "C:\\", "NAME.TIF", "NAME", "TIF"},
        {"C:\\SCANS\\BATCH\\P1.MIL", "C:\\SCANS\\BATCH", "P1.MIL", "P1", "MIL"},
        {"\\NAME", "\\", "NAME", "NAME", ""},
        {"C:\\SCANS\\.TIF", "C:\\SCANS", ".TIF", "", "TIF"},
        {"NAME.TIF", "untouched", "NAME.TIF", "NAME", "TIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The preset text shows that a path without a directory leaves dir as it was.
        char dir[kPathBytes] = "untouched", file[kPathBytes], base[kPathBytes], ext[kPathBytes];
        SplitPath(c.path, dir, file, base, ext);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(file, c.file);
        EXPECT_STREQ(base, c.base);
        EXPECT_STREQ(ext, c.ext);
    }
}

TEST(PathText, ChangeDirectorySetsDirectoryAndDrive) {
    char old[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, old);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);  // ends in a backslash, which is removed
    EXPECT_EQ(ChangeDirectory(temp), 1);
    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    std::string want(temp);
    want.pop_back();
    EXPECT_STREQ(now, want.c_str());
    EXPECT_EQ(ChangeDirectory("C:\\no such directory\\"), 0);
    // A failed EXPECT does not leave the test, so the old directory is restored even then.
    SetCurrentDirectoryA(old);
}

// A drive colon needs a backslash after it, so C:X fails, and dot components fail even below a
// root. An empty name and a closing dot pass.
TEST(PathText, BareNameOrFullPathOnly) {
    struct Case {
        const char* path;
        bool ok;
    } const cases[] = {
        {"PAGE7.TIF", true},   {"C:\\OUT\\PAGE7.TIF", true}, {"\\\\HOST\\SHARE\\P", true},
        {"", true},            {"..\\UP", false},            {"..\\SENTINEL", false},
        {"C:X", false},        {"a\\b", false},              {"/x", false},
        {"\\x", false},       {".\\X", false},              {"C:\\OUT\\..\\UP", false},
        {"C:\\OUT\\.\\P", false}, {"C:\\OUT/P", false},       {"C:\\A:B", false},
        {"..", false},         {"NAME.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsBareOrFullPath(c.path), c.ok);
    }
}

TEST(MemBlocks, AllocFreeAndSize) {
    char* p = static_cast<char*>(AllocBlock(100));
    ASSERT_NE(p, nullptr);
    EXPECT_GE(BlockSize(p), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    EXPECT_EQ(FreeBlock(p), nullptr);
    EXPECT_EQ(FreeBlock(nullptr), nullptr);
}

TEST(MemBlocks, GrowBlockZeroesTheNewPart) {
    char* p = static_cast<char*>(GrowBlock(nullptr, 135));
    ASSERT_NE(p, nullptr);
    memset(p, 0x5A, BlockSize(p));
    // The second argument is the amount added, 135 + 135 = 270. Only the returned pointer is used
    // from here on, as the block may have moved.
    char* q = static_cast<char*>(GrowBlock(p, 135));
    ASSERT_NE(q, nullptr);
    ASSERT_GE(BlockSize(q), 270u);
    EXPECT_EQ(q[0], 0x5A);
    for (int i = 135; i < 270; ++i) ASSERT_EQ(q[i], 0) << i;
    FreeBlock(q);
}

TEST(MemBlocks, ResizeKeepsContent) {
    char* p = static_cast<char*>(AllocBlock(16));
    // Eleven bytes take in the terminator, which the string comparison after resizing needs.
    memcpy(p, "0123456789", 11);
    char* q = static_cast<char*>(ResizeBlock(p, 4096));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "0123456789");
    FreeBlock(q);
}

TEST(MemBlocks, CompareLeading) {
    EXPECT_EQ(CompareLeading("Mivora - doc", "Mivora", 6), 0);
    EXPECT_NE(CompareLeading("Mivora - doc", "Other", 6), 0);
    EXPECT_LT(CompareLeading("abc", "abd", 3), 0);
    // The limit of 10 lies beyond both strings, so the comparison has to end at their terminators.
    EXPECT_EQ(CompareLeading("ab", "ab", 10), 0);
}

}  // namespace
