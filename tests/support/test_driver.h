// Loads a build of the test scan driver as a host would and reaches its
// TDC_ control exports by name.
#pragma once
#include <windows.h>

#include <string>

#include "testdrv_control.h"

namespace testsupport {

class TestDriver {
public:
    // testdrv.dll or one of its variants, from beside the test executable;
    // reset to its defaults once loaded.
    explicit TestDriver(const char* dllName = "testdrv.dll");
    ~TestDriver();  // frees the library: the module must be done with it
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    bool Ok() const { return module_ && complete_; }
    HMODULE Module() const { return module_; }
    // An entry point by ordinal, null when the build lacks it.
    FARPROC Ordinal(int ordinal) const;

    TdcReset Reset = nullptr;
    TdcSetResult SetResult = nullptr;
    TdcSetHookResult SetHookResult = nullptr;
    TdcCallCount CallCount = nullptr;
    TdcGetCall GetCall = nullptr;
    TdcCountCalls CountCalls = nullptr;
    TdcMessageCount MessageCount = nullptr;
    TdcGetMessage GetHookMessage = nullptr;  // TDC_GetMessage (GetMessage is a windows.h macro)
    TdcInitDialogCount InitDialogCount = nullptr;
    TdcInitDialogWindow InitDialogWindow = nullptr;
    TdcDropped Dropped = nullptr;
    TdcGetSettingsAddress GetSettingsAddress = nullptr;
    TdcGetSettingsCopy GetSettingsCopy = nullptr;
    TdcSetSettingsBytes SetSettingsBytes = nullptr;
    TdcGetText GetText = nullptr;
    TdcGetParameterList GetParameterList = nullptr;
    TdcQueuePage QueuePage = nullptr;
    TdcSetRasterType SetRasterType = nullptr;
    TdcSetScannerName SetScannerName = nullptr;
    TdcSetCurrentScanner SetCurrentScanner = nullptr;
    TdcSetResourceModule SetResourceModule = nullptr;
    TdcSetVersionTexts SetVersionTexts = nullptr;
    TdcAnswerParameter AnswerParameter = nullptr;
    TdcGetParameterText GetParameterText = nullptr;

    // The ordinals called so far, in order, as text ("13 10 20 11").
    std::string CallSequence() const;
    // The last text argument of an ordinal (see TDC_GetText).
    std::string Text(int ordinal) const;

private:
    HMODULE module_ = nullptr;
    bool complete_ = false;
};

}  // namespace testsupport
