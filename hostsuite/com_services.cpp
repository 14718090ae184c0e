// COM_: the host's application services: frame window, dialog identifier, user
// interface requests and the document window object of a finished scan.
#include "host_control.h"
#include "host_suite.h"
#include "suite_shared.h"

namespace {
// One document window at a time: the host shows one scan result after another.
HST_DocWin g_docWin;
}  // namespace

extern "C" {

HWND WINAPI COM_GetFrameWnd(void) {
    return HST_FrameWindow();
}

int WINAPI COM_GetDialogId(void) {
    return HST_CurrentDialogId();
}

// Returns the identifier it replaces.
int WINAPI COM_SetDialogId(int id) {
    return HST_ExchangeDialogId(id);
}

// Recorded for the host program; 0.
int WINAPI COM_UI_ShowMivora(int what) {
    HST_NoteShowMivora(what);
    return 0;
}

// Fills { HST_GuiMagic, 0, serial, HST_GuiMagic }; 0, or -1 without a record.
int WINAPI COM_InitGUI(int32_t* record) {
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    record[0] = HST_GuiMagic;
    record[1] = 0;
    record[2] = HST_NoteInitGui();
    record[3] = HST_GuiMagic;
    return 0;
}

// The object copies the record; a record COM_InitGUI did not fill gives null.
void* WINAPI COM_GetDocWinObject(int32_t* record) {
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* object = nullptr;
    if (record[0] == HST_GuiMagic && record[3] == HST_GuiMagic && record[2] > 0) {
        g_docWin.Magic = HST_DocWinMagic;
        for (int i = 0; i < 4; ++i) g_docWin.Words[i] = record[i];
        object = &g_docWin;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    HST_NoteDocWin(record[1], object);
    return object;
}

}  // extern "C"
