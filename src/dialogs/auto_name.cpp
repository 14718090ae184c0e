#include "auto_name.h"

#include "file_dialogs.h"
#include "naming/name_template.h"
#include "settings/settings.h"
#include "support/copy_text.h"

int NextAutoName(int direction, char* out) {
    ScanSettings& s = Settings();
    if (!s.AutoName) {
        if (!s.BatchScan && !s.Multipage) return 1;
        return ShowSaveAsDialog(out, 0, 1);
    }
    NamingFields before = NamingFieldsOf(&s);
    CopyTextN(out, 129, s.FileName);
    bool ok;
    if (s.NameAdvanceMode == 0) {
        ok = StepNameForward(s.FileName, s.FileTemplate) != 0;
    } else {
        // Two steps in the chosen direction; the second decides.
        auto step = direction ? StepNameForward : StepNameBackward;
        ok = step(s.FileName, s.FileTemplate) && step(s.FileName, s.FileTemplate);
    }
    if (!ok) {
        CopyText(s.FileName, before.FileName);
        return 0;
    }
    SaveNamingChanges(&s, before);
    return 1;
}
