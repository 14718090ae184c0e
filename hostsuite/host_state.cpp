// The state the stand-in libraries share, set by the host program through the
// control interface and read by CFG_, COM_, API_ and SEL_.
#include <atomic>
#include <cstddef>
#include <cstring>

#include "flr_files.h"
#include "host_control.h"
#include "host_formats.h"
#include "host_suite.h"
#include "msg_strings.h"
#include "rmm_memory.h"
#include "sel_system.h"
#include "suite_shared.h"
#include "suite_util.h"

using hostsuite::CopyText;
using hostsuite::CopyTextN;
using hostsuite::SrwGuard;

namespace {

#pragma pack(push, 1)
// HST_ConfigRecord hands this out as raw memory, so the file name has to start exactly
// kCfgDirectoryBytes in, with no padding between the two fields.
struct ConfigRecord {
    char Directory[kCfgDirectoryBytes];
    char FileName[MAX_PATH];
};

// One link of the format chain. Packing puts Code at offset 45, right behind the 41 and 4 bytes of
// text; default alignment would move it to 48.
struct FormatNode {
    char Name[41];
    char Extension[4];
    int32_t Code;
    FormatNode* Next;
};
#pragma pack(pop)
static_assert(offsetof(ConfigRecord, Directory) == 0, "ConfigRecord layout");
static_assert(offsetof(ConfigRecord, FileName) == kCfgDirectoryBytes, "ConfigRecord layout");
// 41 + 4 + 4 + 4 = 53 holds only while a pointer takes four bytes, so this also stops a 64-bit
// build.
static_assert(sizeof(FormatNode) == 53, "FormatNode layout");
static_assert(offsetof(FormatNode, Name) == kNodeName, "FormatNode layout");
static_assert(offsetof(FormatNode, Extension) == kNodeExtension, "FormatNode layout");
static_assert(offsetof(FormatNode, Code) == kNodeCode, "FormatNode layout");
static_assert(offsetof(FormatNode, Next) == kNodeNext, "FormatNode layout");

// Room past the last field the module reads; the rest of the record is the host's.
constexpr size_t kDefaultsBytes = 768;
static_assert(kDefaultsFirstNode + sizeof(FormatNode*) <= kDefaultsBytes, "defaults record size");
// The current format must end before the first-node pointer begins, or the second memcpy in
// BuildDefaults would overwrite part of it.
static_assert(kDefaultsCurrentFormat + sizeof(int32_t) <= kDefaultsFirstNode, "defaults record size");

// The module may call from its own threads while a test sets things up.
SRWLOCK g_lock = SRWLOCK_INIT;
HWND g_frame;
ConfigRecord g_config;
int g_configResult = 1;
int g_noMorePages = HST_NoMoreNull;
int g_appendKept = HST_KeptGiven;
// Zero-filled at load: current format 0 and an empty chain.
alignas(4) unsigned char g_defaults[kDefaultsBytes];
FormatNode g_nodes[HST_MaxFormats];
bool g_noDefaults;
HST_Record g_record;
int32_t g_guiSerial;
// Layers and page headers of the imaging libraries (process heap, not RMM blocks).
std::atomic<long> g_imagingObjects{0};
std::atomic<long> g_headerReads{0};

// Caller holds g_lock.
void BuildDefaults(int32_t currentFormat, const HST_Format* formats, int count) {
    // Both blocks are wiped first, so a list shorter than the previous one leaves no old names or
    // links behind.
    memset(g_defaults, 0, sizeof g_defaults);
    memset(g_nodes, 0, sizeof g_nodes);
    // A null list or a negative count gives an empty chain, and a list that is too long is cut at
    // HST_MaxFormats.
    if (!formats || count < 0) count = 0;
    if (count > HST_MaxFormats) count = HST_MaxFormats;
    for (int i = 0; i < count; ++i) {
        CopyText(g_nodes[i].Name, formats[i].Name);
        CopyText(g_nodes[i].Extension, formats[i].Extension);
        g_nodes[i].Code = formats[i].Code;
        // With three formats the links run from node 0 to 1 to 2, and node 2 gets null, which ends
        // the chain.
        g_nodes[i].Next = i + 1 < count ? &g_nodes[i + 1] : nullptr;
    }
    FormatNode* first = count > 0 ? &g_nodes[0] : nullptr;
    // The record is a plain byte array addressed by offset, so values go in by memcpy, which makes
    // no demand on the alignment of the offsets.
    memcpy(g_defaults + kDefaultsCurrentFormat, &currentFormat, sizeof currentFormat);
    memcpy(g_defaults + kDefaultsFirstNode, &first, sizeof first);
    g_noDefaults = false;
}

// Caller holds g_lock (or is the loader, before any thread can call). The formats the
// imaging libraries write, current format first.
void BuildHostFormatDefaults() {
    HST_Format formats[hostsuite::kHostFormatCount];
    for (int i = 0; i < hostsuite::kHostFormatCount; ++i)
        formats[i] = {hostsuite::kHostFormats[i].Name, hostsuite::kHostFormats[i].Extension,
                      hostsuite::kHostFormats[i].Code};
    BuildDefaults(hostsuite::kHostDefaultFormat, formats, hostsuite::kHostFormatCount);
}

// The suite starts as a reset leaves it.
const bool g_defaultsBuilt = (BuildHostFormatDefaults(), true);

}  // namespace

extern "C" {

void __cdecl HST_Reset(void) {
    {
        SrwGuard guard(g_lock);
        g_frame = nullptr;
        memset(&g_config, 0, sizeof g_config);
        g_configResult = 1;
        g_noMorePages = HST_NoMoreNull;
        g_appendKept = HST_KeptGiven;
        g_headerReads = 0;
        BuildHostFormatDefaults();
        memset(&g_record, 0, sizeof g_record);
        g_guiSerial = 0;
    }
    ResetMemoryRecords();
    SetSystemPathText("");
    SetOwnStringTexts(0);
    ResetFileRecords();
}

void __cdecl HST_SetFrameWindow(HWND frame) {
    SrwGuard guard(g_lock);
    g_frame = frame;
}

void __cdecl HST_SetConfigFile(const char* directory, const char* fileName) {
    SrwGuard guard(g_lock);
    CopyText(g_config.Directory, directory);
    CopyText(g_config.FileName, fileName);
}

void __cdecl HST_SetSystemPath(const char* path) {
    SetSystemPathText(path);
}

void __cdecl HST_SetConfigResult(int result) {
    SrwGuard guard(g_lock);
    g_configResult = result;
}

void __cdecl HST_SetNoMorePages(int how) {
    SrwGuard guard(g_lock);
    g_noMorePages = how;
}

void __cdecl HST_SetAppendKept(int how) {
    SrwGuard guard(g_lock);
    g_appendKept = how;
}

void __cdecl HST_SetOwnStringTexts(int own) { SetOwnStringTexts(own); }

int __cdecl HST_ConfigResult(void) {
    SrwGuard guard(g_lock);
    return g_configResult;
}

int __cdecl HST_NoMorePages(void) {
    SrwGuard guard(g_lock);
    return g_noMorePages;
}

int __cdecl HST_AppendKept(void) {
    SrwGuard guard(g_lock);
    return g_appendKept;
}

void __cdecl HST_SetDefaults(int32_t currentFormat, const HST_Format* formats, int count) {
    SrwGuard guard(g_lock);
    BuildDefaults(currentFormat, formats, count);
}

void __cdecl HST_SetNoDefaults(void) {
    SrwGuard guard(g_lock);
    g_noDefaults = true;
}

// Copies the whole record under the lock, so the caller gets one consistent snapshot. A null
// target is ignored.
void __cdecl HST_GetRecord(HST_Record* out) {
    if (!out) return;
    SrwGuard guard(g_lock);
    *out = g_record;
}

HWND __cdecl HST_FrameWindow(void) {
    SrwGuard guard(g_lock);
    return g_frame;
}

// The address is constant, so no lock is taken. The caller sees the live record, and a later
// HST_SetConfigFile or HST_Reset changes what it points to.
const void* __cdecl HST_ConfigRecord(void) {
    return &g_config;
}

void* __cdecl HST_DefaultsRecord(void) {
    SrwGuard guard(g_lock);
    return g_noDefaults ? nullptr : g_defaults;
}

int __cdecl HST_CurrentDialogId(void) {
    SrwGuard guard(g_lock);
    return g_record.DialogId;
}

// Swaps the identifier and returns the old one in one locked step, so the caller can put it back
// later. A call counts even if the identifier stays the same.
int __cdecl HST_ExchangeDialogId(int id) {
    SrwGuard guard(g_lock);
    int previous = g_record.DialogId;
    g_record.DialogId = id;
    ++g_record.SetDialogIdCalls;
    return previous;
}

void __cdecl HST_NoteShowMivora(int what) {
    SrwGuard guard(g_lock);
    ++g_record.ShowMivoraCalls;
    g_record.ShowMivoraLast = what;
}

// Serials start at 1 after a reset and grow by one a call, so 0 is not handed out at first.
int32_t __cdecl HST_NoteInitGui(void) {
    SrwGuard guard(g_lock);
    ++g_record.InitGuiCalls;
    return ++g_guiSerial;
}

void __cdecl HST_NoteDocWin(int32_t secondWord, void* object) {
    SrwGuard guard(g_lock);
    ++g_record.DocWinCalls;
    g_record.DocWinSecondWord = secondWord;
    g_record.DocWinObject = object;
}

// Keeps a copy of what the caller reported, so the record need not outlive the call. It must be at
// least as long as NotifyRecord, since that many bytes are read.
void __cdecl HST_NoteScanComplete(void* docWin, const void* record, int pages, int flag) {
    SrwGuard guard(g_lock);
    ++g_record.NotifyCalls;
    g_record.NotifyDocWin = docWin;
    g_record.NotifyPages = pages;
    g_record.NotifyFlag = flag;
    memset(g_record.NotifyRecord, 0, sizeof g_record.NotifyRecord);
    g_record.NotifyName[0] = '\0';
    g_record.NotifyDirectory[0] = '\0';
    // A null record still counts as a call with its pages and flag; the copied bytes and texts
    // have been cleared above, so nothing from an earlier call shows through.
    if (!record) return;
    memcpy(g_record.NotifyRecord, record, sizeof g_record.NotifyRecord);
    const auto* named = static_cast<const FileSpecification*>(record);
    CopyTextN(g_record.NotifyName, sizeof g_record.NotifyName, named->Name, sizeof named->Name);
    CopyTextN(g_record.NotifyDirectory, sizeof g_record.NotifyDirectory, named->Directory,
              sizeof named->Directory);
}

long __cdecl HST_LiveImagingObjects(void) { return g_imagingObjects.load(); }

// The counter is atomic, so this works without g_lock. Callers pass 1 on creation and -1 on
// destruction.
void __cdecl HST_NoteImagingObject(int delta) { g_imagingObjects += delta; }

long __cdecl HST_HeaderReads(void) { return g_headerReads.load(); }

void __cdecl HST_NoteHeaderRead(void) { ++g_headerReads; }

}  // extern "C"
