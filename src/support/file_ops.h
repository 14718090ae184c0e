// Existence tests, copies, renames, deletions and free temporary names; every
// failure is a log line, never a box.
#pragma once
#include <cstddef>

// A file or folder of that name is there; an empty name never is.
bool PathExists(const char* path);
// fullPath non-zero: the platform's search, whose full name replaces name (129 bytes).
int FileExists(char* name, int fullPath);
int CopyFileData(const char* source, const char* target);
int RenameFile(const char* source, const char* target);
int RemoveFile(const char* name);
// directory (at least 129 bytes) receives directory\xxxxxxxx.ext, a name no file has.
int MakeTempFileName(char* directory, const char* extension);
