#include "deskew_page.h"

#include <cstring>

#include "documents/replace_file.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/string_ids.h"
#include "support/wait_cursor.h"

namespace {
// A full path as the host's file layer names it.
void SpecificationOf(const char* path, FileSpecification* fileSpec) {
    memset(fileSpec, 0, sizeof *fileSpec);
    FLR_SplitPath(path, fileSpec->Directory, fileSpec->Name);
}

// A name no file has in the page's folder; false when none could be formed.
bool FreeNameBeside(const FileSpecification& page, char (&name)[129]) {
    return CopyText(name, page.Directory) && MakeTempFileName(name, LoadMessageString(IDS_TMP_EXT));
}
}  // namespace

void SpecificationOfTarget(const char* target, FileSpecification* fileSpec) {
    const ScanSettings& s = Settings();
    memset(fileSpec, 0, sizeof *fileSpec);
    CopyText(fileSpec->Name, s.FileName);
    CopyText(fileSpec->Directory, s.SavePath);
    FLR_SplitPath(target, fileSpec->Directory, fileSpec->Name);
}

bool DeskewPage(const char* target, int32_t format, Failure& why) {
    WaitCursor cursor;
    FileSpecification page, deskewed, aside;
    SpecificationOfTarget(target, &page);
    char copy[129], original[129];
    // A page that cannot be deskewed stays as scanned, which needs no word to the user.
    if (!FreeNameBeside(page, copy)) return true;
    SpecificationOf(copy, &deskewed);
    if (PIL_AutoDeskewFile(&page, &deskewed, format) != 0) {
        DeleteIfThere(copy);
        return true;
    }
    if (!FreeNameBeside(page, original)) {
        FLR_DeleteFile(&deskewed);
        return true;
    }
    SpecificationOf(original, &aside);
    if (FLR_Rename(&page, &aside) != 0) {
        WriteLogLine(kLogError, StringId(IDS_RENAME_PATH), target, original);
        FLR_DeleteFile(&deskewed);
        return true;
    }
    if (FLR_Rename(&deskewed, &page) != 0) {
        WriteLogLine(kLogError, StringId(IDS_RENAME_PATH), copy, target);
        if (FLR_Rename(&aside, &page) != 0) {
            // The page as scanned is still whole, under the name it stepped aside to.
            WriteLogLine(kLogError, StringId(IDS_RENAME_PATH), original, target);
            why = MakeFailure(FailureCode::KeptAside, IDS_PAGE_KEPT_ASIDE, target, original);
            return false;
        }
        FLR_DeleteFile(&deskewed);
        return true;
    }
    if (FLR_DeleteFile(&aside) != 0) WriteLogLine(kLogError, "The page as scanned stays in %s.", original);
    return true;
}
