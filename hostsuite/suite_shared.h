// What Mivora22 exports (undecorated) for its sibling libraries alone: the shared
// state behind CFG_, COM_ and API_. Not part of the control interface.
#pragma once
#include <windows.h>
#include <cstdint>

extern "C" {

HWND __cdecl HST_FrameWindow(void);
// The configuration record: 259 bytes of directory, then the file name.
const void* __cdecl HST_ConfigRecord(void);
// The defaults record, or null after HST_SetNoDefaults.
void* __cdecl HST_DefaultsRecord(void);

// The choices set by HST_SetConfigResult, HST_SetNoMorePages and HST_SetAppendKept.
int __cdecl HST_ConfigResult(void);
int __cdecl HST_NoMorePages(void);
int __cdecl HST_AppendKept(void);

int __cdecl HST_CurrentDialogId(void);
// Records the new dialog identifier; returns the one it replaces.
int __cdecl HST_ExchangeDialogId(int id);

void __cdecl HST_NoteShowMivora(int what);
// Counts an InitGUI call; returns its serial (1 for the first since the last reset).
int32_t __cdecl HST_NoteInitGui(void);
void __cdecl HST_NoteDocWin(int32_t secondWord, void* object);
// record: the FileSpecification of the scanned document (519 bytes), or null.
void __cdecl HST_NoteScanComplete(void* docWin, const void* record, int pages, int flag);

// Counts an imaging object made (+1) or released (-1) by Mivora05, 10 or 14.
void __cdecl HST_NoteImagingObject(int delta);
// Counts a HEL_ReadHeader call.
void __cdecl HST_NoteHeaderRead(void);

}  // extern "C"
