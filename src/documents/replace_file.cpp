/*
 * Forms free file names and moves finished files onto their final names, trying a rename first
 * and, in MoveOrCopy, a copy after it.
 */
#include "replace_file.h"

#include <windows.h>

#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/path_text.h"

bool FreeNameIn(const char* folder, const char* ext, char* out) {
    char name[kPathBytes];
    CopyText(name, folder);
    if (!MakeTempFileName(name, ext)) return false;
    CopyTextN(out, kPathBytes, name);
    return true;
}

bool StandInBeside(const char* path, char* out) {
    char directory[kPathBytes] = "";
    CopyText(directory, path);
    *FilePartOf(directory) = '\0';
    // The same folder means the same volume, which MoveFileExA in SwapIn needs, as its flags do
    // not allow a copy.
    return FreeNameIn(directory, "TMP", out);
}

bool SwapIn(const char* standIn, const char* target) {
    if (MoveFileExA(standIn, target, MOVEFILE_REPLACE_EXISTING)) return true;
    RemoveFile(standIn);
    return false;
}

bool MoveOrCopy(const char* from, const char* to) {
    if (RenameFile(from, to)) return true;
    if (PathExists(to) || !CopyFileData(from, to)) return false;
    DeleteIfThere(from);
    return true;
}

void DeleteIfThere(const char* name) {
    if (PathExists(name)) RemoveFile(name);
}
