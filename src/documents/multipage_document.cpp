/*
 * Builds one document from pages that arrive one at a time. The first page is moved into the work
 * file and later ones are appended to it, while End carries the position of the last page from one
 * append to the next. PlaceDocument then moves the result to its target, and InWorkFile tells it
 * whether there is anything to move. KeepPageApart renames a page that could not join.
 */
#include "multipage_document.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "documents/replace_file.h"
#include "imgserv/external_save.h"
#include "naming/path_completion.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/path_text.h"

bool NameWorkFile(const char* savePath, GatheredDocument* document, Failure& why) {
    // Every name the run forms in SavePath must fit, the work file's first.
    char work[2 * kPathBytes];
    CopyText(work, savePath);
    AppendText(work, "\\mpscan.tmp");
    document->InWorkFile = false;
    document->End = {};
    return CompleteWholePath(work, document->WorkFile, nullptr, why) != 0;
}

bool SetAsideWorkFile(const GatheredDocument& document) {
    if (!PathExists(document.WorkFile)) return true;
    char aside[129];
    CopyText(aside, Settings().SavePath);
    if (MakeTempFileName(aside, "DOC") && MoveOrCopy(document.WorkFile, aside))
        WriteLogLine(kLogError, "An earlier scanned document was kept as %s.", aside);
    // Looked up again, since MoveOrCopy also gives true when the copy worked but the original
    // could not be deleted.
    return !PathExists(document.WorkFile);
}

bool GatherPage(GatheredDocument* document, const char* page, int pages) {
    if (pages == 0) {
        if (!SetAsideWorkFile(*document)) {
            WriteLogLine(kLogError, "Page %s stays where it is.", page);
            return false;
        }
        document->End = {};
        document->InWorkFile = MoveOrCopy(page, document->WorkFile);
        return document->InWorkFile;
    }
    // End is empty after page 1, so page 2 walks the file to find its end. Page 3 walks again and
    // checks the noted end; if that matched, page 4 is appended without a walk.
    if (AppendToMultipageFile(page, document->WorkFile, &document->End)) {
        DeleteIfThere(page);
        return true;
    }
    WriteLogLine(kLogError, "Page %s was not added to %s and stays where it is.", page, document->WorkFile);
    return false;
}

const char* PlaceDocument(GatheredDocument* document, const char* target) {
    if (!document->InWorkFile) return target;
    // A page that could not join the document lies at the target: it is not overwritten.
    if (MoveOrCopy(document->WorkFile, target)) {
        document->InWorkFile = false;
        return target;
    }
    WriteLogLine(kLogError, "The scanned document could not reach %s; it lies in %s.", target, document->WorkFile);
    return document->WorkFile;
}

void KeepPageApart(const char* from, const char* document, int number, char* lies) {
    // Set first, so that whichever move fails, lies still names the place where the page is.
    CopyTextN(lies, 129, from);
    if (!PathExists(from)) return;
    const char* dot = strrchr(FilePartOf(from), '.');
    const char* ext = dot ? dot + 1 : "TMP";
    char named[kPathBytes];
    CopyText(named, document[0] ? document : from);
    *ExtensionOf(named) = '\0';
    char tail[32];
    snprintf(tail, sizeof tail, "_page%d.", number);
    bool fits = AppendText(named, tail) && AppendText(named, ext) && strlen(named) < 129;
    // Flags 0 neither overwrite a file nor copy to another volume; on failure the page is still at
    // from for the second try.
    if (fits && !PathExists(named) && MoveFileExA(from, named, 0)) {
        CopyTextN(lies, 129, named);
        return;
    }
    char aside[129];
    CopyText(aside, Settings().SavePath);
    if (MakeTempFileName(aside, ext) && MoveFileExA(from, aside, 0)) CopyTextN(lies, 129, aside);
}
