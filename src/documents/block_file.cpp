#include "block_file.h"

#include "documents/document_page.h"
#include "documents/replace_file.h"
#include "naming/path_completion.h"
#include "settings/format_list.h"
#include "support/file_ops.h"
#include "support/messages.h"
#include "support/string_ids.h"

bool OpenBlockFile(const RasterPage& page, char* tempName, char* blockName, Failure& why) {
    if (!CompleteWholePath(LoadMessageString(IDS_SCAN_TMP), tempName, 129, nullptr, why) ||
        !CompleteWholePath(LoadMessageString(IDS_BLOCK_FILE_NAME), blockName, 129, nullptr, why))
        return false;
    DeleteIfThere(tempName);
    DeleteIfThere(blockName);
    if (PathExists(blockName)) {
        why = MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, blockName);
        return false;
    }
    return OpenDocumentPage(&page, blockName, 0, kFormatPageDefault, why) != 0;
}
