// Every DLL and EXE of the build carries a version resource with the build's
// one version number, read as the platform reads it.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

// Reads one string from the version block for US English in Unicode (0409, 04B0). A missing string
// gives an empty one, which then fails the caller's comparison.
std::string StringValue(const std::vector<char>& info, const char* name) {
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return "";
    // The length may count the terminator, which must not end up in the string: four characters
    // with a final zero give three.
    return std::string(text, length && text[length - 1] == '\0' ? length - 1 : length);
}

// Lists the folder instead of a fixed set, so a program newly added to the build is checked
// without a change here.
std::vector<std::string> BuiltFiles() {
    std::vector<std::string> names;
    for (const char* pattern : {"\\*.dll", "\\*.exe"}) {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((testsupport::ProgramFolder() + pattern).c_str(), &found);
        // No match for one pattern must not stop the search for the other.
        if (find == INVALID_HANDLE_VALUE) continue;
        // The first name comes from FindFirstFileA itself, hence the loop that tests at its end.
        do names.push_back(found.cFileName);
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
    return names;
}

TEST(VersionResources, EveryBuiltFileNamesItselfAndTheBuildVersion) {
    std::vector<std::string> names = BuiltFiles();
    for (const char* shipped : {"mivora20.dll", "vscan.dll", "sanenet.dll", "escl.dll", "skeleton.dll", "scanhost.exe",
                                "minihost.exe"}) {
        bool there = false;
        for (const std::string& n : names) there = there || lstrcmpiA(n.c_str(), shipped) == 0;
        EXPECT_TRUE(there) << shipped << " is not in the build";
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = testsupport::ProgramFolder() + "\\" + name;
        DWORD handle = 0, size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block yields a pointer into info, so the buffer has to outlive every use of
        // fixed.
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // Each half packs two 16-bit numbers, the first in the high word: major 2 and minor 1
        // would be 0x00020001. The lower half holds the patch number above a zero.
        EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MIVORA_VERSION_MAJOR << 16 | MIVORA_VERSION_MINOR));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MIVORA_VERSION_PATCH << 16));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(StringValue(info, "FileVersion"), MIVORA_VERSION);
        EXPECT_EQ(StringValue(info, "ProductVersion"), MIVORA_VERSION);
        EXPECT_EQ(StringValue(info, "ProductName"), "mivora20");
        // Catches a resource taken over from another target, whose file name would differ; case is
        // ignored as in Windows file names.
        EXPECT_EQ(lstrcmpiA(StringValue(info, "OriginalFilename").c_str(), name.c_str()), 0)
            << StringValue(info, "OriginalFilename");
        EXPECT_FALSE(StringValue(info, "FileDescription").empty());
    }
}

}  // namespace
