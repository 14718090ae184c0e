// Operations the module imports from the host application's own libraries.
// Every one is stdcall and exported by its library as `_Name@N`.
#pragma once
#include <windows.h>
#include <cstdint>

#include "abi/host_memory.h"
#include "abi/host_records.h"

extern "C" {

// Mivora22: utility library.
int WINAPI FLR_SplitPath(const char* path, char* directory, char* fileName);
int WINAPI FLR_FullFileName(char* out, const char* fileName, const char* directory);
int WINAPI FLR_FileExists(const FileSpecification* fileSpec);
// A result of 0 means the file is open. AppendToMultipageFile passes mode 3 for a document that
// exists and mode 2 for one it starts.
int WINAPI FLR_OpenFile(const FileSpecification* fileSpec, int mode, int32_t* handle);
int WINAPI FLR_Seek(int32_t handle, LONG offset, int origin);
int WINAPI FLR_Close(int32_t handle);
int WINAPI FLR_DeleteFile(const FileSpecification* fileSpec);
int WINAPI FLR_Rename(const FileSpecification* from, const FileSpecification* to);
char* WINAPI MSG_LoadString(int id, char* buffer, int size);
const char* WINAPI SEL_GetSystemPath(void);
int WINAPI SEL_OS_atoi(const char* text);

// Mivora01: configuration.
int WINAPI CFG_GetFileName(void** record, int32_t* second);
void* WINAPI CFG_GetDefaults(int which, int flags);

// Mivora02: common application services.
HWND WINAPI COM_GetFrameWnd(void);
int WINAPI COM_GetDialogId(void);
int WINAPI COM_SetDialogId(int id);
int WINAPI COM_UI_ShowMivora(int what);
int WINAPI COM_InitGUI(int32_t* record);
void* WINAPI COM_GetDocWinObject(int32_t* record);

// Mivora03: application programming interface.
int WINAPI API_NotifyScanComplete(void* docWin, int32_t* record, int pages, int flag);

// Mivora05: documents.
void* WINAPI DOC_CreateLayer(const char* title, const FileSpecification* fileSpec,
                             int a, int b, int c, int d, int e);
// The layer must still go to OBJ_DestroyObject when loading fails, as both callers in
// external_save.cpp do.
int WINAPI DOC_LoadAllData(void* layer);

// Mivora10: page headers.
void* WINAPI HEL_AllocateHeader(void);
// Needs a header from HEL_AllocateHeader and a file already open; 0 is success. The header is
// freed after a failed read too.
int WINAPI HEL_ReadHeader(void* header, int32_t file);
void* WINAPI HEL_QueryNext(void* header);
// The result is used as a raw record: conversion writes rotation at byte 24, invert at 84 and
// mirror at 88, and appending reads four bytes at 128. A null result stops the append, while
// conversion skips the writes.
void* WINAPI HEL_QueryUsefulInfo(void* data);
// Called only after the value at byte 128 has been copied out of the last page's record.
int WINAPI HEL_FreeHeader(void* header);

// Mivora14: imaging objects.
void* WINAPI ISL_GetProperty(void* layer, int id);
void* WINAPI ISL_GetViewProperty(void* layer, int id);
// Rotation, mirror and invert are put into the layer's records before this call, and
// ISL_SaveObject follows it. The format code has been cut to 16 bits by then.
int WINAPI ISL_PrepareObjectForSave(void* layer, const FileSpecification* fileSpec, int code,
                                    const char* title, int rotation, int flags);
int WINAPI ISL_SaveObject(void* layer, int a, int b);
// Ends the life of a layer from DOC_CreateLayer, so pointers obtained from its properties must not
// be used afterwards.
int WINAPI OBJ_DestroyObject(void* object);

// Mivora17: page imaging.
int WINAPI PIL_SaveRastLayer(void* layer, int32_t file, void* info, int a, int b, int mode,
                             int c, int d, int e, int f, int lastPage, int32_t* kept);
int WINAPI PIL_AutoDeskewFile(const FileSpecification* from, const FileSpecification* to,
                              int format);

}  // extern "C"
