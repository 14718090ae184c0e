// Control interface of the stand-in host suite: what the host program sets up
// and what tests read back. Exported undecorated from Mivora22, which holds the
// state every stand-in library shares.
#pragma once
#include <windows.h>
#include <cstdint>

extern "C" {

// One raster format of the host's defaults record.
struct HST_Format {
    const char* Name;       // at most 40 characters
    const char* Extension;  // at most 3 characters
    int32_t Code;
};

// The defaults record keeps at most this many formats; further ones are left out.
constexpr int HST_MaxFormats = 256;

// COM_InitGUI fills its four-word record as { HST_GuiMagic, 0, serial, HST_GuiMagic },
// the serial counting InitGUI calls from 1 since the last HST_Reset.
constexpr int32_t HST_GuiMagic = 0x31495547;  // "GUI1"

// What COM_GetDocWinObject returns: a copy of the record it was given.
struct HST_DocWin {
    int32_t Magic;     // HST_DocWinMagic
    int32_t Words[4];  // the record; Words[1] is what the module put there
};
constexpr int32_t HST_DocWinMagic = 0x4E495744;  // "DWIN"

// Everything back to the state of a freshly loaded suite. Blocks and open files
// stay counted (they still exist); bad frees, bad closes and every record start again from 0.
void __cdecl HST_Reset(void);

void __cdecl HST_SetFrameWindow(HWND frame);
// The record CFG_GetFileName hands out: directory and file name of the configuration.
void __cdecl HST_SetConfigFile(const char* directory, const char* fileName);
void __cdecl HST_SetSystemPath(const char* path);

// Choices the contract leaves to a host; a reset suite makes the first of each.
// What CFG_GetFileName returns; the record pointer is set whatever it returns.
void __cdecl HST_SetConfigResult(int result);
// How HEL_QueryNext answers after the last page: null, the last page again, or -1.
constexpr int HST_NoMoreNull = 0;
constexpr int HST_NoMoreRepeat = 1;
constexpr int HST_NoMoreMinusOne = 2;
void __cdecl HST_SetNoMorePages(int how);
// What PIL_SaveRastLayer leaves in the caller's kept value: the new last page's
// link field (the value HEL_QueryUsefulInfo gives for it), the value as the caller
// gave it, or another value.
constexpr int HST_KeptGiven = 0;
constexpr int HST_KeptLeft = 1;
constexpr int HST_KeptOther = 2;
void __cdecl HST_SetAppendKept(int how);
// MSG_LoadString: 0 copies the text into the caller's buffer and returns the buffer;
// 1 returns the address of the host's own text and leaves the buffer untouched.
void __cdecl HST_SetOwnStringTexts(int own);
// FLR_SplitPath: 0 gives the directory part without its trailing backslash (a root
// keeps it); 1 always ends it with one.
void __cdecl HST_SetSplitKeepsSeparator(int keep);
// FLR_SplitPath, FLR_DeleteFile and FLR_Rename as the module called them since the
// last reset, one line each: "split PATH = R", "delete PATH = R", "rename FROM > TO = R"
// (R the result). Copies at most size-1 characters; returns the log's whole length.
int __cdecl HST_FileOperations(char* out, int size);
// The n-th FLR_Rename from now fails with ERROR_ACCESS_DENIED and renames nothing; 0: none.
void __cdecl HST_FailRenameAt(int n);
// What a failed FLR_OpenFile leaves in the caller's handle; -1 after a reset.
void __cdecl HST_SetFailedOpenHandle(int32_t value);
// The defaults record of CFG_GetDefaults: current format code and the format chain,
// in the order given. Texts longer than their fields are cut. A loaded or reset suite
// holds the formats its imaging libraries write (host_formats.h), current format 1.
void __cdecl HST_SetDefaults(int32_t currentFormat, const HST_Format* formats, int count);
// Makes CFG_GetDefaults return null (no defaults record at all) until the next
// HST_SetDefaults or HST_Reset.
void __cdecl HST_SetNoDefaults(void);

// Memory manager: blocks allocated and not yet freed; the next n allocations fail.
long __cdecl HST_LiveBlocks(void);
void __cdecl HST_FailAllocations(int n);
// Frees that reached RMM_Free with an address that was no live block.
long __cdecl HST_BadFrees(void);

// Files opened by FLR_OpenFile and not yet closed by FLR_Close; closes that reached
// FLR_Close with a handle that was no open file.
long __cdecl HST_OpenFiles(void);
long __cdecl HST_BadCloses(void);

// Imaging objects alive: layers (DOC_CreateLayer until OBJ_DestroyObject) and page
// headers with their pages (HEL_AllocateHeader until HEL_FreeHeader). They live on the
// process heap, so HST_LiveBlocks does not count them.
long __cdecl HST_LiveImagingObjects(void);
// HEL_ReadHeader calls since the last reset: the walks of a multipage file.
long __cdecl HST_HeaderReads(void);

// What the module told the host.
struct HST_Record {
    int ShowMivoraCalls;     // COM_UI_ShowMivora
    int ShowMivoraLast;
    int NotifyCalls;         // API_NotifyScanComplete
    int32_t NotifyRecord[4]; // first four words of the record it was given
    int NotifyPages;
    int NotifyFlag;
    void* NotifyDocWin;
    int DialogId;            // as set by COM_SetDialogId
    int SetDialogIdCalls;
    int InitGuiCalls;        // COM_InitGUI
    int DocWinCalls;         // COM_GetDocWinObject
    int32_t DocWinSecondWord;  // second word of the record it was last given
    void* DocWinObject;      // what it last returned (null when the record was not from InitGUI)
    // The record of API_NotifyScanComplete read as a FileSpecification.
    char NotifyName[257];
    char NotifyDirectory[260];
};
void __cdecl HST_GetRecord(HST_Record* out);

}  // extern "C"
