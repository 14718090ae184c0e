// Test scan driver: the entry points 9 to 26 answer what the test scripted
// through the TDC_ exports and log every call, so tests can check what the
// module asked of its driver and in which order.
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "abi/driver_records.h"
#include "abi/scan_settings.h"
#include "support/copy_text.h"
#include "testdrv_control.h"

// KeepSettings and KeepParameterList copy these byte counts straight out of the module's records,
// so a count that differed from the real size would read past a record or lose its tail.
static_assert(sizeof(ScanSettings) == kTdcSettingsBytes, "settings record size");
static_assert(sizeof(DriverParameter) * kDriverParameterCount == kTdcParameterListBytes, "parameter list size");

namespace {
// Arrays by ordinal are indexed with the ordinal itself, so the slots below the first ordinal stay
// idle.
constexpr int kOrdinalSlots = kTdcLastOrdinal + 1;
// Calls past this limit, and messages past the next one in a hook's log, are not stored but add to
// g_dropped. The earliest entries are the ones kept.
constexpr int kMaxCalls = 4096;
constexpr int kMaxMessages = 8192;
constexpr int kMaxHookResults = 16;
constexpr int kMaxPages = 64;
constexpr int kMaxParameters = 32;

// What one dialog hook received. The two init fields go on being updated when messages is full, so
// they can tell more than the stored entries do.
struct HookLog {
    TdcMessage messages[kMaxMessages];
    int count;
    int initCount;
    HWND initWindow;
};

// An answer for one message of one hook, which goes before the hook's general result in g_results.
struct HookResult {
    int32_t ordinal;
    uint32_t message;
    int32_t result;
};

// A parameter the driver knows about. The flags tell whether it answers reads, writes or both;
// without the matching flag the call gets the scripted result of its ordinal.
struct ParameterAnswer {
    int32_t id;
    int32_t flags;
    char text[kTdcTextBytes];
};

// The module calls its driver on the host's user-interface thread only, and
// tests script it from that thread, so no lock.
HMODULE g_instance;
// One counter for plain calls and hook messages alike, so entries from the separate logs can be
// put in one order by their Sequence.
uint32_t g_sequence;
// What each ordinal returns unless a queued page, a hook result or a parameter answer decides
// otherwise.
int32_t g_results[kOrdinalSlots];
HookResult g_hookResults[kMaxHookResults];
int g_hookResultCount;
TdcCall g_calls[kMaxCalls];
int g_callCount;
int g_dropped;
HookLog g_hookLogs[3];  // ordinals 17, 21, 23

// The address shows which record the module passed; the copy beside it holds the contents at the
// time of the call, which later changes to the record do not touch.
void* g_settingsAddress[2];  // ordinals 13, 14
uint8_t g_settingsCopy[2][kTdcSettingsBytes];
int32_t g_settingsCopied[2];
// Bytes to lay over the settings record during TD_LoadSettings. The buffer is as large as the
// record, so whatever passes the range check in TDC_SetSettingsBytes fits.
struct SettingsWrite {
    int32_t offset;
    int32_t count;
    uint8_t bytes[kTdcSettingsBytes];
};
SettingsWrite g_settingsWrites[8];
int g_settingsWriteCount;

// The latest text passed to an ordinal. A copy is needed because the call log keeps just the
// pointer's value.
char g_texts[kOrdinalSlots][kTdcTextBytes];
uint8_t g_parameterLists[2][kTdcParameterListBytes];  // ordinals 11, 20
int32_t g_parameterListCopied[2];

TdcPage g_pages[kMaxPages];
// The queue is a ring: the next page to scan is at g_pageHead, and a new one goes g_pageCount
// places further on, wrapping at kMaxPages.
int g_pageHead, g_pageCount;
int32_t g_rasterType;

// TD_GetInfo hands out the address of this table, so it must stay in place while the module may
// hold that pointer.
uint8_t g_scanners[kTdcScanners][kScannerEntryBytes];
int32_t g_currentScanner;
HMODULE g_resourceModule;
char g_versionFirst[kTdcVersionBytes];
char g_versionSecond[kTdcVersionBytes];
ParameterAnswer g_parameters[kMaxParameters];
int g_parameterCount;

const char* const kDefaultScannerNames[kTdcScanners] = {"Test Scanner A", "Test Scanner B"};

// Guards the arrays indexed by ordinal against numbers a test passes in.
bool IsOrdinal(int32_t ordinal) { return ordinal >= kTdcFirstOrdinal && ordinal <= kTdcLastOrdinal; }

// Null for an ordinal that is no dialog hook; the control exports also use this as the test for
// one.
HookLog* HookLogOf(int32_t ordinal) {
    switch (ordinal) {
        case 17: return &g_hookLogs[0];
        case 21: return &g_hookLogs[1];
        case 23: return &g_hookLogs[2];
        default: return nullptr;
    }
}

// Maps an ordinal to its place in the two-entry arrays, with -1 for an ordinal that keeps no such
// record.
int SettingsSlot(int32_t ordinal) { return ordinal == 13 ? 0 : ordinal == 14 ? 1 : -1; }
int ParameterListSlot(int32_t ordinal) { return ordinal == 11 ? 0 : ordinal == 20 ? 1 : -1; }

// Log arguments are 32 bits wide, so this keeps the low half of a wider pointer: enough to
// compare, not to follow.
uint32_t Raw(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Brings back the state of a freshly loaded driver. Setting a count to zero is enough to empty a
// log or table, since the readers stop at the count. g_instance is left alone, because it is set
// once at load.
void ResetState() {
    g_sequence = 0;
    // Ordinals not named below keep 0: the reserved 15 and 16, the three hooks and 22.
    memset(g_results, 0, sizeof g_results);
    // Defaults that let a scan get going: the scanner opens, settings load,
    // the page preparation goes on, and an empty queue means an empty feeder.
    for (int ordinal : {9, 10, 12, 13, 14, 18, 19, 24}) g_results[ordinal] = 1;
    g_results[11] = 1;
    g_results[25] = 1;  // not handled
    g_results[26] = 1;
    g_hookResultCount = 0;
    g_callCount = 0;
    g_dropped = 0;
    for (HookLog& log : g_hookLogs) {
        log.count = 0;
        log.initCount = 0;
        log.initWindow = nullptr;
    }
    memset(g_settingsAddress, 0, sizeof g_settingsAddress);
    memset(g_settingsCopy, 0, sizeof g_settingsCopy);
    memset(g_settingsCopied, 0, sizeof g_settingsCopied);
    g_settingsWriteCount = 0;
    memset(g_texts, 0, sizeof g_texts);
    memset(g_parameterLists, 0, sizeof g_parameterLists);
    memset(g_parameterListCopied, 0, sizeof g_parameterListCopied);
    g_pageHead = g_pageCount = 0;
    g_rasterType = 1;
    memset(g_scanners, 0, sizeof g_scanners);
    // The text starts kScannerEntryText bytes into an entry; the bytes before it stay zero from
    // the memset.
    for (int i = 0; i < kTdcScanners; ++i)
        CopyTextN(reinterpret_cast<char*>(g_scanners[i] + kScannerEntryText), kScannerEntryBytes - kScannerEntryText,
                  kDefaultScannerNames[i]);
    g_currentScanner = 0;
    g_resourceModule = nullptr;
    CopyText(g_versionFirst, "Test Driver 1.0");
    CopyText(g_versionSecond, "Test Scanner Firmware 2.0");
    g_parameterCount = 0;
}

// Arguments a caller leaves out are logged as 0; ArgCount tells how many of the four were really
// passed.
void LogCall(int32_t ordinal, int32_t result, int argCount, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0,
             uint32_t a3 = 0) {
    // The number is used up even when the call is then dropped, so a gap in Sequence shows where
    // entries are lost.
    uint32_t sequence = g_sequence++;
    if (g_callCount >= kMaxCalls) {
        ++g_dropped;
        return;
    }
    TdcCall& call = g_calls[g_callCount++];
    call.Sequence = sequence;
    call.Ordinal = ordinal;
    call.ArgCount = argCount;
    call.Args[0] = a0;
    call.Args[1] = a1;
    call.Args[2] = a2;
    call.Args[3] = a3;
    call.Result = result;
}

void KeepText(int32_t ordinal, const char* text) { CopyTextN(g_texts[ordinal], kTdcTextBytes, text); }

void KeepParameterList(int32_t ordinal, const DriverParameter* params) {
    int slot = ParameterListSlot(ordinal);
    if (slot < 0) return;
    // A null list clears the mark but not the old bytes, so TDC_GetParameterList must look at the
    // mark first.
    g_parameterListCopied[slot] = params ? 1 : 0;
    if (params) memcpy(g_parameterLists[slot], params, kTdcParameterListBytes);
}

// For ordinals 13 and 14 alone: the slot is used without a check, and another ordinal would index
// at -1.
void KeepSettings(int32_t ordinal, void* settings) {
    int slot = SettingsSlot(ordinal);
    g_settingsAddress[slot] = settings;
    g_settingsCopied[slot] = settings ? 1 : 0;
    if (settings) memcpy(g_settingsCopy[slot], settings, kTdcSettingsBytes);
}

// Common body of the three hooks. It picks the result, logs the message under the shared sequence
// and returns the result; ordinal must be 17, 21 or 23, as the log pointer is not checked.
LRESULT HookMessage(int32_t ordinal, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = g_results[ordinal];
    // TDC_SetHookResult stores a pair of ordinal and message once, so at most one entry matches.
    for (int i = 0; i < g_hookResultCount; ++i)
        if (g_hookResults[i].ordinal == ordinal && g_hookResults[i].message == message) result = g_hookResults[i].result;
    HookLog* log = HookLogOf(ordinal);
    uint32_t sequence = g_sequence++;
    // Counted before the limit check, so an init message is noticed even when the log has no room
    // for it.
    if (message == WM_INITDIALOG) {
        ++log->initCount;
        log->initWindow = window;
    }
    if (log->count >= kMaxMessages) {
        ++g_dropped;
        return result;
    }
    TdcMessage& entry = log->messages[log->count++];
    entry.Sequence = sequence;
    entry.Window = window;
    entry.Message = message;
    entry.WParam = static_cast<uint32_t>(wParam);
    entry.LParam = static_cast<uint32_t>(lParam);
    entry.Result = static_cast<int32_t>(result);
    return result;
}

// The pointer leads into g_parameters, so what a caller writes through it is kept. An id occurs
// once, because TDC_AnswerParameter searches here before it adds.
ParameterAnswer* FindParameter(int32_t id) {
    for (int i = 0; i < g_parameterCount; ++i)
        if (g_parameters[i].id == id) return &g_parameters[i];
    return nullptr;
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Used by TD_GetInfo as the resource module when a test has named no other.
        g_instance = instance;
        // Plain stores only: a host that never calls TDC_Reset still gets the defaults.
        ResetState();
    }
    return TRUE;
}

// ---- Entry points of the driver contract, by ordinal ----

extern "C" {
// Fills the record whatever the scripted result is, so a test can pair a failing return with a
// filled record.
int32_t WINAPI TD_GetInfo(DriverInfo* info) {
    int32_t result = g_results[9];
    if (info) {
        // Fields not set below reach the module as zero.
        memset(info, 0, sizeof *info);
        info->ScannerList = g_scanners;
        info->CurrentScanner = static_cast<uint16_t>(g_currentScanner);
        info->ResourceModule = g_resourceModule ? g_resourceModule : g_instance;
    }
    LogCall(9, result, 1, Raw(info));
    return result;
}

int32_t WINAPI TD_OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir) {
    KeepText(10, systemDir);
    LogCall(10, g_results[10], 3, Raw(instance), Raw(dialog), Raw(systemDir));
    return g_results[10];
}

// Takes the next queued page, whose Status becomes the result in place of g_results[11]. With an
// empty queue the scripted result is returned, and page and params are left as they came.
int32_t WINAPI TD_ScanPage(void* page, DriverParameter* params, int32_t first) {
    int32_t result = g_results[11];
    if (g_pageCount > 0) {
        // A reference into the ring stays good after the head moves on, since no page can be
        // queued before this call returns.
        const TdcPage& next = g_pages[g_pageHead];
        g_pageHead = (g_pageHead + 1) % kMaxPages;
        --g_pageCount;
        if (page) memcpy(page, next.Record, kTdcPageBytes);
        // An index outside the list, such as -1, means the page changes no parameter.
        if (params && next.ParamIndex >= 0 && next.ParamIndex < kDriverParameterCount) {
            params[next.ParamIndex].Id = next.ParamId;
            params[next.ParamIndex].Value = next.ParamValue;
        }
        result = next.Status;
    }
    // The list as the module will read it back.
    KeepParameterList(11, params);
    LogCall(11, result, 3, Raw(page), Raw(params), static_cast<uint32_t>(first));
    return result;
}

int32_t WINAPI TD_CloseScanner() {
    LogCall(12, g_results[12], 0);
    return g_results[12];
}

// Keeps the record as the module handed it in, then lays the scripted bytes over it. The copy read
// through TDC_GetSettingsCopy therefore lacks those bytes.
int32_t WINAPI TD_LoadSettings(void* settings, const char* scannerType) {
    KeepSettings(13, settings);
    KeepText(13, scannerType);
    if (settings) {
        // Writes go in the order they were added, so a later one wins where two overlap. They stay
        // in the table and are applied again at the next load, also when the scripted result
        // reports failure.
        for (int i = 0; i < g_settingsWriteCount; ++i)
            memcpy(static_cast<uint8_t*>(settings) + g_settingsWrites[i].offset, g_settingsWrites[i].bytes,
                   g_settingsWrites[i].count);
    }
    LogCall(13, g_results[13], 2, Raw(settings), Raw(scannerType));
    return g_results[13];
}

// Records what the module wants saved and stores nothing for later: a following TD_LoadSettings
// does not bring these values back.
int32_t WINAPI TD_SaveSettings(void* settings, const char* scannerType) {
    KeepSettings(14, settings);
    KeepText(14, scannerType);
    LogCall(14, g_results[14], 2, Raw(settings), Raw(scannerType));
    return g_results[14];
}

int32_t WINAPI TD_Reserved15() {
    LogCall(15, g_results[15], 0);
    return g_results[15];
}

int32_t WINAPI TD_Reserved16() {
    LogCall(16, g_results[16], 0);
    return g_results[16];
}

// Hook messages go to the hook's own log and not to g_calls, so TDC_CallCount leaves them out.
LRESULT WINAPI TD_ScanDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return HookMessage(17, window, message, wParam, lParam);
}

int32_t WINAPI TD_EndScanRun() {
    LogCall(18, g_results[18], 0);
    return g_results[18];
}

int32_t WINAPI TD_AbortScan() {
    LogCall(19, g_results[19], 0);
    return g_results[19];
}

// The count is logged but does not limit the copy: params must point to a full list of
// kDriverParameterCount entries or be null.
int32_t WINAPI TD_PreparePage(DriverParameter* params, int32_t count) {
    KeepParameterList(20, params);
    LogCall(20, g_results[20], 2, Raw(params), static_cast<uint32_t>(count));
    return g_results[20];
}

LRESULT WINAPI TD_ScanOptionsHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return HookMessage(21, window, message, wParam, lParam);
}

int32_t WINAPI TD_GetRasterType(int32_t* rasterType) {
    int32_t result = g_results[22];
    // After a reset the result for 22 is 0 and the output is left unwritten; a test that wants the
    // type delivered sets a nonzero result as well as the type.
    if (result && rasterType) *rasterType = g_rasterType;
    LogCall(22, result, 1, Raw(rasterType));
    return result;
}

LRESULT WINAPI TD_SetupOptionsHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return HookMessage(23, window, message, wParam, lParam);
}

// Both outputs must have room for kTdcVersionBytes. The texts are delivered whatever the scripted
// result is.
int32_t WINAPI TD_GetVersion(char* first, char* second) {
    if (first) CopyTextN(first, kTdcVersionBytes, g_versionFirst);
    if (second) CopyTextN(second, kTdcVersionBytes, g_versionSecond);
    LogCall(24, g_results[24], 2, Raw(first), Raw(second));
    return g_results[24];
}

int32_t WINAPI TD_GetParameter(int32_t id, char* out) {
    int32_t result = g_results[25];
    const ParameterAnswer* answer = FindParameter(id);
    // For a parameter, 0 means handled. Without an answer that allows reading, the module gets the
    // result for 25, which is 1 after a reset, and out stays untouched.
    if (answer && (answer->flags & kTdcAnswerGet) && out) {
        CopyTextN(out, kTdcTextBytes, answer->text);
        result = 0;
    }
    LogCall(25, result, 2, static_cast<uint32_t>(id), Raw(out));
    return result;
}

// The value is kept for TDC_GetText even when no answer accepts it.
int32_t WINAPI TD_SetParameter(int32_t id, const char* value) {
    int32_t result = g_results[26];
    KeepText(26, value);
    ParameterAnswer* answer = FindParameter(id);
    if (answer && (answer->flags & kTdcAnswerSet)) {
        // The new value replaces the scripted text, so a later TD_GetParameter returns it if the
        // answer also allows reading.
        CopyText(answer->text, value);
        result = 0;
    }
    LogCall(26, result, 2, static_cast<uint32_t>(id), Raw(value));
    return result;
}

// ---- Control exports for tests ----

void __cdecl TDC_Reset(void) { ResetState(); }

// An unknown ordinal is ignored without a sign. For a hook this sets the result for messages that
// have no entry of their own.
void __cdecl TDC_SetResult(int32_t ordinal, int32_t result) {
    if (IsOrdinal(ordinal)) g_results[ordinal] = result;
}

// Returns 0 when the ordinal is no hook or the table is full. Setting a known pair again changes
// its entry and takes no new room.
int32_t __cdecl TDC_SetHookResult(int32_t ordinal, uint32_t message, int32_t result) {
    if (!HookLogOf(ordinal)) return 0;
    for (int i = 0; i < g_hookResultCount; ++i) {
        if (g_hookResults[i].ordinal == ordinal && g_hookResults[i].message == message) {
            g_hookResults[i].result = result;
            return 1;
        }
    }
    if (g_hookResultCount >= kMaxHookResults) return 0;
    g_hookResults[g_hookResultCount++] = HookResult{ordinal, message, result};
    return 1;
}

int32_t __cdecl TDC_CallCount(void) { return g_callCount; }

// Index 0 is the first call since the last reset.
int32_t __cdecl TDC_GetCall(int32_t index, TdcCall* out) {
    if (index < 0 || index >= g_callCount || !out) return 0;
    *out = g_calls[index];
    return 1;
}

// Counts stored entries alone: a hook's come from its message log, the others from a pass over
// g_calls. Check TDC_Dropped when the number must be complete.
int32_t __cdecl TDC_CountCalls(int32_t ordinal) {
    if (HookLog* log = HookLogOf(ordinal)) return log->count;
    int32_t n = 0;
    for (int i = 0; i < g_callCount; ++i) n += g_calls[i].Ordinal == ordinal;
    return n;
}

int32_t __cdecl TDC_MessageCount(int32_t ordinal) {
    HookLog* log = HookLogOf(ordinal);
    return log ? log->count : 0;
}

// Messages come back in the order received. A bad index, a null out or an ordinal that is no hook
// gives 0 and leaves out as it was.
int32_t __cdecl TDC_GetMessage(int32_t ordinal, int32_t index, TdcMessage* out) {
    HookLog* log = HookLogOf(ordinal);
    if (!log || index < 0 || index >= log->count || !out) return 0;
    *out = log->messages[index];
    return 1;
}

int32_t __cdecl TDC_InitDialogCount(int32_t ordinal) {
    HookLog* log = HookLogOf(ordinal);
    return log ? log->initCount : 0;
}

// The window of the latest WM_INITDIALOG, or null when the hook has had none since the reset.
HWND __cdecl TDC_InitDialogWindow(int32_t ordinal) {
    HookLog* log = HookLogOf(ordinal);
    return log ? log->initWindow : nullptr;
}

// One total for calls and messages together; 0 means the logs are complete.
int32_t __cdecl TDC_Dropped(void) { return g_dropped; }

// Meant for comparing: the record belongs to the module and may be gone by now. Null stands for no
// call yet, a null argument or another ordinal.
void* __cdecl TDC_GetSettingsAddress(int32_t ordinal) {
    int slot = SettingsSlot(ordinal);
    return slot < 0 ? nullptr : g_settingsAddress[slot];
}

int32_t __cdecl TDC_GetSettingsCopy(int32_t ordinal, void* out, int32_t size) {
    int slot = SettingsSlot(ordinal);
    // The record is copied whole or not at all, so a buffer that is too small gets nothing.
    if (slot < 0 || !g_settingsCopied[slot] || !out || size < static_cast<int32_t>(kTdcSettingsBytes)) return 0;
    memcpy(out, g_settingsCopy[slot], kTdcSettingsBytes);
    return static_cast<int32_t>(kTdcSettingsBytes);
}

int32_t __cdecl TDC_SetSettingsBytes(int32_t offset, const void* bytes, int32_t count) {
    // Compared by subtraction because offset + count could overflow. For a count of 4, the last
    // offset accepted is the record size less 4.
    if (!bytes || offset < 0 || count <= 0 || offset > static_cast<int32_t>(kTdcSettingsBytes) - count) return 0;
    if (g_settingsWriteCount >= static_cast<int>(sizeof g_settingsWrites / sizeof g_settingsWrites[0])) return 0;
    SettingsWrite& write = g_settingsWrites[g_settingsWriteCount++];
    write.offset = offset;
    write.count = count;
    memcpy(write.bytes, bytes, count);
    return 1;
}

// Ordinals 10, 13, 14 and 26 keep a text; the others give an empty one.
int32_t __cdecl TDC_GetText(int32_t ordinal, char* out, int32_t size) {
    if (!IsOrdinal(ordinal) || !out || size <= 0) return 0;
    return CopyTextN(out, static_cast<size_t>(size), g_texts[ordinal]) ? 1 : 0;
}

// For 11 this is the list after the queued page's parameter was put in, for 20 the list as the
// module passed it. As with the settings, it is all or nothing.
int32_t __cdecl TDC_GetParameterList(int32_t ordinal, void* out, int32_t size) {
    int slot = ParameterListSlot(ordinal);
    if (slot < 0 || !g_parameterListCopied[slot] || !out || size < static_cast<int32_t>(kTdcParameterListBytes))
        return 0;
    memcpy(out, g_parameterLists[slot], kTdcParameterListBytes);
    return static_cast<int32_t>(kTdcParameterListBytes);
}

int32_t __cdecl TDC_QueuePage(const TdcPage* page) {
    if (!page || g_pageCount >= kMaxPages) return 0;
    // The page is copied, so the test may reuse its record. With the head at 60 and 10 pages
    // waiting, it lands at 70 % 64 = 6.
    g_pages[(g_pageHead + g_pageCount) % kMaxPages] = *page;
    ++g_pageCount;
    return 1;
}

void __cdecl TDC_SetRasterType(int32_t rasterType) { g_rasterType = rasterType; }

// Writes into the table the module may already point to, so the new name shows without another
// TD_GetInfo.
int32_t __cdecl TDC_SetScannerName(int32_t index, const char* text) {
    if (index < 0 || index >= kTdcScanners) return 0;
    return CopyTextN(reinterpret_cast<char*>(g_scanners[index] + kScannerEntryText),
                     kScannerEntryBytes - kScannerEntryText, text)
               ? 1
               : 0;
}

// Stored as given, so a test can also report an index beyond the list; TD_GetInfo passes on its
// low 16 bits.
void __cdecl TDC_SetCurrentScanner(int32_t index) { g_currentScanner = index; }

// Null goes back to the driver's own module.
void __cdecl TDC_SetResourceModule(HMODULE module) { g_resourceModule = module; }

void __cdecl TDC_SetVersionTexts(const char* first, const char* second) {
    CopyText(g_versionFirst, first);
    CopyText(g_versionSecond, second);
}

// Adds an answer, or replaces the flags and text of one already there. Up to kMaxParameters ids
// fit; a further one returns 0.
int32_t __cdecl TDC_AnswerParameter(int32_t id, const char* text, int32_t flags) {
    ParameterAnswer* answer = FindParameter(id);
    if (!answer) {
        if (g_parameterCount >= kMaxParameters) return 0;
        answer = &g_parameters[g_parameterCount++];
        answer->id = id;
    }
    answer->flags = flags;
    return CopyText(answer->text, text) ? 1 : 0;
}

// Reads the text whatever the flags say, so a test can see a value the module has set.
int32_t __cdecl TDC_GetParameterText(int32_t id, char* out, int32_t size) {
    const ParameterAnswer* answer = FindParameter(id);
    if (!answer || !out || size <= 0) return 0;
    return CopyTextN(out, static_cast<size_t>(size), answer->text) ? 1 : 0;
}
}  // extern "C"

// The entry points must keep the types the module calls them through.
static_assert(std::is_same_v<decltype(&TD_GetInfo), DrvGetInfo>, "ordinal 9");
// A function looked up by ordinal carries no type, so a changed signature would otherwise show up
// as a damaged stack or wrong arguments at run time.
static_assert(std::is_same_v<decltype(&TD_OpenScanner), DrvOpenScanner>, "ordinal 10");
static_assert(std::is_same_v<decltype(&TD_ScanPage), DrvScanPage>, "ordinal 11");
static_assert(std::is_same_v<decltype(&TD_CloseScanner), DrvCloseScanner>, "ordinal 12");
static_assert(std::is_same_v<decltype(&TD_LoadSettings), DrvLoadSettings>, "ordinal 13");
static_assert(std::is_same_v<decltype(&TD_SaveSettings), DrvSaveSettings>, "ordinal 14");
static_assert(std::is_same_v<decltype(&TD_Reserved15), DrvReserved15>, "ordinal 15");
static_assert(std::is_same_v<decltype(&TD_Reserved16), DrvReserved16>, "ordinal 16");
static_assert(std::is_same_v<decltype(&TD_ScanDialogHook), DrvScanDialogHook>, "ordinal 17");
// The contract's type for ordinal 18 goes by another name than the entry point.
static_assert(std::is_same_v<decltype(&TD_EndScanRun), DrvEndPage>, "ordinal 18");
static_assert(std::is_same_v<decltype(&TD_AbortScan), DrvAbortScan>, "ordinal 19");
static_assert(std::is_same_v<decltype(&TD_PreparePage), DrvPreparePage>, "ordinal 20");
static_assert(std::is_same_v<decltype(&TD_ScanOptionsHook), DrvScanOptionsHook>, "ordinal 21");
static_assert(std::is_same_v<decltype(&TD_GetRasterType), DrvGetRasterType>, "ordinal 22");
static_assert(std::is_same_v<decltype(&TD_SetupOptionsHook), DrvSetupOptionsHook>, "ordinal 23");
static_assert(std::is_same_v<decltype(&TD_GetVersion), DrvGetVersion>, "ordinal 24");
static_assert(std::is_same_v<decltype(&TD_GetParameter), DrvGetParameter>, "ordinal 25");
static_assert(std::is_same_v<decltype(&TD_SetParameter), DrvSetParameter>, "ordinal 26");

// And the control exports the types tests call them through.
static_assert(std::is_same_v<decltype(&TDC_Reset), TdcReset>, "TDC_Reset");
// A new control export needs its own line here, as the check covers just those listed.
static_assert(std::is_same_v<decltype(&TDC_SetResult), TdcSetResult>, "TDC_SetResult");
static_assert(std::is_same_v<decltype(&TDC_SetHookResult), TdcSetHookResult>, "TDC_SetHookResult");
static_assert(std::is_same_v<decltype(&TDC_CallCount), TdcCallCount>, "TDC_CallCount");
static_assert(std::is_same_v<decltype(&TDC_GetCall), TdcGetCall>, "TDC_GetCall");
static_assert(std::is_same_v<decltype(&TDC_CountCalls), TdcCountCalls>, "TDC_CountCalls");
static_assert(std::is_same_v<decltype(&TDC_MessageCount), TdcMessageCount>, "TDC_MessageCount");
static_assert(std::is_same_v<decltype(&TDC_GetMessage), TdcGetMessage>, "TDC_GetMessage");
static_assert(std::is_same_v<decltype(&TDC_InitDialogCount), TdcInitDialogCount>, "TDC_InitDialogCount");
static_assert(std::is_same_v<decltype(&TDC_InitDialogWindow), TdcInitDialogWindow>, "TDC_InitDialogWindow");
static_assert(std::is_same_v<decltype(&TDC_Dropped), TdcDropped>, "TDC_Dropped");
static_assert(std::is_same_v<decltype(&TDC_GetSettingsAddress), TdcGetSettingsAddress>, "TDC_GetSettingsAddress");
static_assert(std::is_same_v<decltype(&TDC_GetSettingsCopy), TdcGetSettingsCopy>, "TDC_GetSettingsCopy");
static_assert(std::is_same_v<decltype(&TDC_SetSettingsBytes), TdcSetSettingsBytes>, "TDC_SetSettingsBytes");
static_assert(std::is_same_v<decltype(&TDC_GetText), TdcGetText>, "TDC_GetText");
static_assert(std::is_same_v<decltype(&TDC_GetParameterList), TdcGetParameterList>, "TDC_GetParameterList");
static_assert(std::is_same_v<decltype(&TDC_QueuePage), TdcQueuePage>, "TDC_QueuePage");
static_assert(std::is_same_v<decltype(&TDC_SetRasterType), TdcSetRasterType>, "TDC_SetRasterType");
static_assert(std::is_same_v<decltype(&TDC_SetScannerName), TdcSetScannerName>, "TDC_SetScannerName");
static_assert(std::is_same_v<decltype(&TDC_SetCurrentScanner), TdcSetCurrentScanner>, "TDC_SetCurrentScanner");
static_assert(std::is_same_v<decltype(&TDC_SetResourceModule), TdcSetResourceModule>, "TDC_SetResourceModule");
static_assert(std::is_same_v<decltype(&TDC_SetVersionTexts), TdcSetVersionTexts>, "TDC_SetVersionTexts");
static_assert(std::is_same_v<decltype(&TDC_AnswerParameter), TdcAnswerParameter>, "TDC_AnswerParameter");
static_assert(std::is_same_v<decltype(&TDC_GetParameterText), TdcGetParameterText>, "TDC_GetParameterText");
