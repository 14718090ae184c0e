/*
 * Fills and reads list boxes and combo boxes with the same code; listBox picks the LB_ or CB_
 * messages and must match the control's kind.
 */
#include "dialog_lists.h"

#include <cstring>

void FillList(HWND dialog, int id, const std::vector<std::string>& items, const std::string& current, bool listBox) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    SendMessageA(control, listBox ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    // An index of -1 leaves an empty list without a selection.
    int selected = items.empty() ? -1 : 0;
    for (size_t i = 0; i < items.size(); ++i) {
        SendMessageA(control, listBox ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].c_str()));
        // Case is ignored, and the last of several matches wins. The index i is the item's own
        // only in a control that does not sort.
        if (lstrcmpiA(items[i].c_str(), current.c_str()) == 0) selected = static_cast<int>(i);
    }
    SendMessageA(control, listBox ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::string Selected(HWND dialog, int id, bool listBox) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return "";
    LRESULT index = SendMessageA(control, listBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    // LB_ERR and CB_ERR are both -1: nothing is selected.
    if (index < 0) return "";
    LRESULT n = SendMessageA(control, listBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return "";
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(control, listBox ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&text[0]));
    // The reported length may exceed the text's, so the copy is cut at its terminator.
    text.resize(strlen(text.c_str()));
    return text;
}

int SelectedIndex(HWND dialog, int id, bool listBox) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, listBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}
