#include "feeder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <cstdio>
#include <string>
#include <vector>

#include "support/copy_text.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
std::vector<std::string> g_taken;  // full paths, lower case
int32_t g_testPagesTaken;
int32_t g_scans;  // flatbed test pages scanned

bool IsPageFile(const char* name) {
    // The last dot counts: "a.pgm.bak" is no page, "a.PGM" is one.
    const char* dot = strrchr(name, '.');
    if (!dot) return false;
    for (const char* ext : {".pbm", ".pgm", ".pnm"})
        if (lstrcmpiA(dot, ext) == 0) return true;
    return false;
}

std::string Lower(std::string text) {
    if (!text.empty()) CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::string Join(const char* folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + name;
}

// Page files of the folder in name order, ignoring case; false when it cannot be read.
bool ListPages(const char* folder, std::vector<std::string>* names) {
    names->clear();
    if (!folder || !*folder) return false;
    std::string pattern = Join(folder, "*");
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern.c_str(), &found);
    // A folder without a single entry is readable and empty; a missing path gives a different
    // error and so false.
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPageFile(found.cFileName))
            names->push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    return true;
}

bool Taken(const std::string& path) { return std::find(g_taken.begin(), g_taken.end(), Lower(path)) != g_taken.end(); }

// The folder's pages in the order the scanner takes them.
std::vector<std::string> PagesInOrder(const VirtualSettings& s) {
    std::vector<std::string> names;
    // An unreadable folder leaves the list empty and looks like one without pages;
    // CountFolderPages tells the two apart with -1.
    ListPages(s.PageFolder, &names);
    if (s.ReverseOrder) std::reverse(names.begin(), names.end());
    return names;
}

}  // namespace

void ReloadFeeder() {
    g_taken.clear();
    g_testPagesTaken = 0;
    g_scans = 0;
}

bool TakeSheet(const VirtualSettings& s, Sheet* sheet) {
    *sheet = Sheet{};
    if (s.Source == kSourceTestPage) {
        if (s.Scanner == kFeeder && g_testPagesTaken >= s.TestPages) return false;
        sheet->TestPage = true;
        // Feeder sheets are numbered 1 to TestPages: with 2, the third request is refused above.
        // The flatbed counts on without that limit.
        sheet->Number = s.Scanner == kFeeder ? ++g_testPagesTaken : ++g_scans;
        snprintf(sheet->Name, sizeof sheet->Name, "Test page %ld", static_cast<long>(sheet->Number));
        return true;
    }
    for (const std::string& name : PagesInOrder(s)) {
        std::string path = Join(s.PageFolder, name.c_str());
        if (s.Scanner == kFeeder && Taken(path)) continue;
        // A path too long for the sheet is skipped, never cut.
        if (!CopyText(sheet->Path, path.c_str()) || !CopyText(sheet->Name, name.c_str())) continue;
        // Marked before the file is read, so a page that then fails to read is not offered again
        // until ReloadFeeder.
        if (s.Scanner == kFeeder) g_taken.push_back(Lower(path));
        return true;
    }
    return false;
}

bool StackLoaded(const VirtualSettings& s) {
    std::vector<std::string> names;
    return s.Source == kSourceTestPage || ListPages(s.PageFolder, &names);
}

int32_t CountFolderPages(const char* folder) {
    std::vector<std::string> names;
    if (!ListPages(folder, &names)) return -1;
    return static_cast<int32_t>(names.size());
}

int32_t SheetsLeft(const VirtualSettings& s) {
    if (s.Scanner == kFlatbed) return -1;
    // TestPages may drop below the number already taken: 5 with 3 taken leaves 2, but 2 with 3
    // taken leaves 0, not -1.
    if (s.Source == kSourceTestPage) return s.TestPages > g_testPagesTaken ? s.TestPages - g_testPagesTaken : 0;
    int32_t left = 0;
    for (const std::string& name : PagesInOrder(s)) left += !Taken(Join(s.PageFolder, name.c_str()));
    return left;
}
