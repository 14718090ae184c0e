/*
 * Takes Windows path texts apart, joins them, and checks their form without looking at the disk;
 * ChangeDirectory alone acts on the process. FilePartOf and ExtensionOf find the split points by
 * scanning back from the end, and JoinPath and SplitPath build on them.
 */
#include "path_text.h"

#include <windows.h>
#include <direct.h>

#include <cctype>
#include <cstring>

#include "support/copy_text.h"

namespace {
bool IsSeparator(char c) { return c == '\\' || c == ':'; }
}

const char* FilePartOf(const char* path) {
    for (const char* p = path + strlen(path); p > path; --p)
        if (IsSeparator(p[-1])) return p;
    return path;
}

char* FilePartOf(char* path) { return const_cast<char*>(FilePartOf(static_cast<const char*>(path))); }

const char* ExtensionOf(const char* path) {
    const char* file = FilePartOf(path);
    const char* end = file + strlen(file);
    // The scan stops at the file part, so a dot in a folder name is no extension: "C:\a.b\page"
    // gives the end of the text.
    for (const char* p = end; p > file; --p)
        if (p[-1] == '.') return p - 1;
    return end;
}

char* ExtensionOf(char* path) { return const_cast<char*>(ExtensionOf(static_cast<const char*>(path))); }

void JoinPath(char* out, size_t outBytes, const char* directory, const char* name, const char* extension) {
    CopyTextN(out, outBytes, directory);
    size_t n = strlen(out);
    if (n && out[n - 1] != '\\') AppendTextN(out, outBytes, "\\");
    AppendTextN(out, outBytes, name);
    // The given extension replaces the name's own: "C:\scan", "page.bmp" and "tif" give
    // "C:\scan\page.tif". A null extension leaves the name as it is.
    if (extension) {
        char* dot = ExtensionOf(out);
        *dot = '\0';
        if (extension[0] != '.') AppendTextN(out, outBytes, ".");
        AppendTextN(out, outBytes, extension);
    }
}

void SplitPath(const char* path, char* directory, char* file, char* base, char* extension) {
    const char* filePart = FilePartOf(path);
    const char* dot = ExtensionOf(path);
    size_t dirLen = static_cast<size_t>(filePart - path);
    // A path without a folder part leaves directory unwritten.
    if (directory && dirLen) {
        // A drive with its backslash, and a lone backslash, keep theirs.
        if (dirLen > 1 && path[dirLen - 1] == '\\' && path[dirLen - 2] != ':') --dirLen;
        if (dirLen >= kPathBytes) dirLen = kPathBytes - 1;
        memcpy(directory, path, dirLen);
        directory[dirLen] = '\0';
    }
    if (file) CopyTextN(file, kPathBytes, filePart);
    if (base) {
        size_t baseLen = static_cast<size_t>(dot - filePart);
        if (baseLen >= kPathBytes) baseLen = kPathBytes - 1;
        memcpy(base, filePart, baseLen);
        base[baseLen] = '\0';
    }
    // The extension goes out without its dot, or empty when there is none.
    if (extension) CopyTextN(extension, kPathBytes, *dot ? dot + 1 : dot);
}

int ChangeDirectory(const char* path) {
    char copy[kPathBytes];
    CopyText(copy, path);
    size_t n = strlen(copy);
    if (n > 1 && copy[n - 1] == '\\' && copy[n - 2] != ':') copy[n - 1] = '\0';
    if (!SetCurrentDirectoryA(copy)) return 0;
    // _chdrive counts drives from 1, so "C:" gives 3.
    if (strchr(copy, ':')) _chdrive(toupper(static_cast<unsigned char>(copy[0])) - 'A' + 1);
    return 1;
}

bool IsBareOrFullPath(const char* path) {
    if (!path || strchr(path, '/')) return false;
    const char* rest = path;
    if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\') {
        rest = path + 3;
    } else if (path[0] == '\\' && path[1] == '\\') {
        rest = path + 2;
    } else if (strpbrk(path, "\\:")) {
        // No root came first, so a separator here means a relative path, such as "scan\a.tif" or
        // "C:a.tif".
        return false;
    }
    if (strchr(rest, ':')) return false;
    for (const char* part = rest; *part;) {
        size_t n = strcspn(part, "\\");
        // Only whole parts count: "a..b" passes, "a\..\b" after a root does not.
        if ((n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.')) return false;
        part += n;
        if (*part) ++part;
    }
    return true;
}
