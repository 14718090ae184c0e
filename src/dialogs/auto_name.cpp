/*
 * Gives a scan run its next file name, either from the stored name, which is then stepped on and
 * saved, or from the Save As dialog.
 */
#include "auto_name.h"

#include "file_dialogs.h"
#include "naming/name_template.h"
#include "settings/settings.h"
#include "support/copy_text.h"

int NextAutoName(int direction, char* out, Failure& why) {
    ScanSettings& s = Settings();
    if (!s.AutoName) {
        if (!s.BatchScan && !s.Multipage) return 1;
        if (ShowSaveAsDialog(out, 0, 1)) return 1;
        why = MakeFailure(FailureCode::Declined);
        return 0;
    }
    // Taken before the steps because they write into FileName: a failed step, even the second of
    // two, puts this name back, so no half-advanced name stays.
    NamingFields before = NamingFieldsOf(&s);
    CopyTextN(out, 129, s.FileName);
    bool ok;
    if (s.NameAdvanceMode == 0) {
        ok = StepNameForward(s.FileName, s.FileTemplate, why) != 0;
    } else {
        // Two steps in the chosen direction; the second decides.
        auto step = direction ? StepNameForward : StepNameBackward;
        ok = step(s.FileName, s.FileTemplate, why) && step(s.FileName, s.FileTemplate, why);
    }
    if (!ok) {
        CopyText(s.FileName, before.FileName);
        return 0;
    }
    SaveNamingChanges(&s, before);
    return 1;
}
