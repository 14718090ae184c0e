/*
 * Turns a name into a path and refuses names that are too long, reporting the completed path in
 * the failure.
 */
#include "path_completion.h"

#include <cstring>

#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/string_ids.h"

// With SavePath "C:\SCANS", name "A1" and extension "TIF" give "C:\SCANS\A1.TIF". A name holding a
// backslash anywhere is taken as it stands.
void CompleteFilePath(const char* name, char* out, size_t outBytes, const char* extension) {
    if (strchr(name, '\\')) {
        CopyTextN(out, outBytes, name);
    } else {
        const char* savePath = Settings().SavePath;
        CopyTextN(out, outBytes, savePath);
        size_t n = strlen(savePath);
        if (!n || savePath[n - 1] != '\\') AppendTextN(out, outBytes, LoadMessageString(IDS_BACKSLASH));
        AppendTextN(out, outBytes, name);
    }
    if (!extension) return;
    const char* slash = strrchr(out, '\\');
    // The dot is looked for after the last backslash, so one in a folder name does not pass for an
    // extension.
    if (slash && !strchr(slash, '.')) {
        AppendTextN(out, outBytes, LoadMessageString(IDS_DOT));
        AppendTextN(out, outBytes, extension);
    }
}

bool CompleteWholePath(const char* name, char* out, size_t outBytes, const char* extension, Failure& why) {
    // The larger buffer lets the length be tested before out is touched.
    char full[2 * kPathBytes];
    CompleteFilePath(name, full, extension);
    if (strlen(full) < outBytes) return CopyTextN(out, outBytes, full);
    why = MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, full);
    return false;
}

bool FileNameFitsField(Failure& why) {
    const ScanSettings& s = Settings();
    // The count covers all of FileName, including a dot and extension if present.
    if (strlen(s.FileName) <= 8) return true;
    char full[129];
    CompleteFilePath(s.FileName, full, s.CurrentSaveExt);
    why = MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, full);
    return false;
}
