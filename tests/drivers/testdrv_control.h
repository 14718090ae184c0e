// Control interface of the test scan driver: undecorated cdecl exports that
// tests use to script the driver's answers and to read what the module did.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

constexpr int kTdcFirstOrdinal = 9;
constexpr int kTdcLastOrdinal = 26;
constexpr size_t kTdcPageBytes = 284;        // the page record filled at ordinal 11
constexpr size_t kTdcSettingsBytes = 4533;   // the settings record of ordinals 13 and 14
constexpr size_t kTdcParameterListBytes = 600;  // 100 entries of 6 bytes (ordinals 11 and 20)
constexpr size_t kTdcTextBytes = 260;        // kept text arguments, parameter texts
constexpr size_t kTdcVersionBytes = 1024;    // each of the two texts written at ordinal 24
constexpr int kTdcScanners = 2;

// Flags of TDC_AnswerParameter: which of ordinals 25 and 26 report the id as handled.
constexpr int32_t kTdcAnswerGet = 1;
constexpr int32_t kTdcAnswerSet = 2;

// Hook messages (ordinals 17, 21, 23) and ordinary calls share one sequence
// counter, so a test can order entries of the two logs.
struct TdcCall {
    uint32_t Sequence;
    int32_t Ordinal;
    int32_t ArgCount;
    uint32_t Args[4];  // the raw 32-bit arguments, in order
    int32_t Result;
};
static_assert(sizeof(TdcCall) == 32, "TdcCall size");
static_assert(offsetof(TdcCall, Args) == 12, "TdcCall layout");

struct TdcMessage {
    uint32_t Sequence;
    HWND Window;
    uint32_t Message;
    uint32_t WParam;
    uint32_t LParam;
    int32_t Result;
};
static_assert(sizeof(TdcMessage) == 24, "TdcMessage size");

// One answer of ordinal 11, taken in queue order.
struct TdcPage {
    uint8_t Record[kTdcPageBytes];  // copied whole into the caller's page record
    int32_t Status;                 // returned by ordinal 11
    int32_t ParamIndex;             // -1: leave the parameter list alone
    uint16_t ParamId;               // else entry ParamIndex becomes {ParamId, ParamValue}
    uint16_t Padding;
    int32_t ParamValue;
};
static_assert(sizeof(TdcPage) == 300, "TdcPage size");

extern "C" {
// Back to the state after loading: default results, empty logs and queues.
typedef void(__cdecl* TdcReset)(void);
// Result of an ordinal; for the hooks 17, 21 and 23 the result of every message.
typedef void(__cdecl* TdcSetResult)(int32_t ordinal, int32_t result);
// Result of one message of a hook (17, 21, 23); up to 16 overrides.
typedef int32_t(__cdecl* TdcSetHookResult)(int32_t ordinal, uint32_t message, int32_t result);
typedef int32_t(__cdecl* TdcCallCount)(void);
typedef int32_t(__cdecl* TdcGetCall)(int32_t index, TdcCall* out);  // 1 when index exists
typedef int32_t(__cdecl* TdcCountCalls)(int32_t ordinal);
typedef int32_t(__cdecl* TdcMessageCount)(int32_t ordinal);
typedef int32_t(__cdecl* TdcGetMessage)(int32_t ordinal, int32_t index, TdcMessage* out);
typedef int32_t(__cdecl* TdcInitDialogCount)(int32_t ordinal);  // WM_INITDIALOG seen by a hook
typedef HWND(__cdecl* TdcInitDialogWindow)(int32_t ordinal);    // window of the last one
typedef int32_t(__cdecl* TdcDropped)(void);  // log entries lost because a log was full
// Ordinals 13 and 14: record address of the last call and a copy of its bytes.
typedef void*(__cdecl* TdcGetSettingsAddress)(int32_t ordinal);
typedef int32_t(__cdecl* TdcGetSettingsCopy)(int32_t ordinal, void* out, int32_t size);
// Bytes the driver writes into the record at ordinal 13, after taking its copy.
typedef int32_t(__cdecl* TdcSetSettingsBytes)(int32_t offset, const void* bytes, int32_t count);
// Last text argument: 10 SystemDir, 13 and 14 ScannerType, 26 the value text.
typedef int32_t(__cdecl* TdcGetText)(int32_t ordinal, char* out, int32_t size);
// Copy of the parameter list at the last call of 11 or 20.
typedef int32_t(__cdecl* TdcGetParameterList)(int32_t ordinal, void* out, int32_t size);
typedef int32_t(__cdecl* TdcQueuePage)(const TdcPage* page);  // 1 when queued
typedef void(__cdecl* TdcSetRasterType)(int32_t rasterType);  // written by 22 when its result is non-zero
typedef int32_t(__cdecl* TdcSetScannerName)(int32_t index, const char* text);
typedef void(__cdecl* TdcSetCurrentScanner)(int32_t index);
typedef void(__cdecl* TdcSetResourceModule)(HMODULE module);  // null: the driver itself
typedef void(__cdecl* TdcSetVersionTexts)(const char* first, const char* second);
typedef int32_t(__cdecl* TdcAnswerParameter)(int32_t id, const char* text, int32_t flags);
typedef int32_t(__cdecl* TdcGetParameterText)(int32_t id, char* out, int32_t size);
}
