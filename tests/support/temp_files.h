// Per-test files under GetTempPath(), and the Windows/Unix path mapping of Wine.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

// A fresh directory under GetTempPath(), named after the running test;
// removed with everything in it when the guard ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }  // no trailing backslash
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// A new directory named `stem` + "_<process id>_<n>"; empty when none could be made.
std::string CreateFreshDirectory(const std::string& stem);

// Removes a file or a directory tree; true when nothing is left.
bool RemoveTree(const std::string& path);

// Writes text as it stands (no newline translation); true when every byte went out.
bool WriteTextFile(const std::string& path, const std::string& text);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* out);
bool FileExists(const std::string& path);

// Makes the profile functions read an INI file changed behind their back.
void FlushProfileCache(const std::string& iniPath);

// The Unix path of a Windows path (wine_get_unix_file_name); empty when
// there is none. Without that export only Z:\ paths map (Z: is / under Wine).
std::string UnixPathOf(const std::string& windowsPath);
// The Windows path of a Unix path (wine_get_dos_file_name): a drive that
// holds it, else Z:\ (Z: is / under Wine); empty when there is none.
std::string WindowsPathOf(const std::string& unixPath);

}  // namespace testsupport
