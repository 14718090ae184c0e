#include "message_boxes.h"

#include "support/copy_text.h"
#include "support/string_ids.h"

namespace {
int ShowBox(TextRef message, va_list args, HWND owner, unsigned emptyCaption, UINT flags) {
    char text[kMessageBytes];
    FormatMessageText(text, message, args);
    char caption[kMessageBytes];
    CopyText(caption, ResolveText(MessageCaption()));
    if (!caption[0]) CopyText(caption, LoadMessageString(emptyCaption));
    return MessageBoxA(owner, text, caption, flags);
}
}  // namespace

void ShowError(TextRef message, ...) {
    va_list args;
    va_start(args, message);
    HWND dialog = ScanDialogWindow();
    HWND owner = IsWindow(dialog) ? dialog : MessageOwner();
    ShowBox(message, args, owner, IDS_ERROR, MB_TASKMODAL | MB_ICONHAND | MB_OK);
    va_end(args);
}

bool AskYesNo(HWND owner, TextRef message, ...) {
    va_list args;
    va_start(args, message);
    int answer = ShowBox(message, args, owner ? owner : MessageOwner(), IDS_WARNING,
                         MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO);
    va_end(args);
    return answer == IDYES;
}

void ShowWarning(TextRef message, ...) {
    va_list args;
    va_start(args, message);
    ShowBox(message, args, MessageOwner(), IDS_WARNING, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK);
    va_end(args);
}
