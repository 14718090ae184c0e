/*
 * Loads a test driver library and binds its control exports to function pointers that tests call
 * directly. The constructor resolves the whole set and resets the driver only when all were found;
 * Ok() tells whether that worked, and the pointers may be called only then. The helpers turn the
 * driver's recorded calls and texts into strings.
 */
#include "test_driver.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {
// Stores null in *out and adds a test failure when the export is missing. The cast passes through
// a plain function type because compilers warn about a direct cast between unlike signatures.
template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    if (!*out) ADD_FAILURE() << "test driver lacks " << name;
    return *out != nullptr;
}
}  // namespace

TestDriver::TestDriver(const char* dllName) {
    module_ = LoadLibraryA(dllName);
    if (!module_) {
        ADD_FAILURE() << dllName << " not loaded, error " << GetLastError();
        return;
    }
    bool ok = true;
    // The &= does not short-circuit as && would, so one run names every missing export.
    ok &= Resolve(module_, "TDC_Reset", &Reset);
    ok &= Resolve(module_, "TDC_SetResult", &SetResult);
    ok &= Resolve(module_, "TDC_SetHookResult", &SetHookResult);
    ok &= Resolve(module_, "TDC_CallCount", &CallCount);
    ok &= Resolve(module_, "TDC_GetCall", &GetCall);
    ok &= Resolve(module_, "TDC_CountCalls", &CountCalls);
    ok &= Resolve(module_, "TDC_MessageCount", &MessageCount);
    ok &= Resolve(module_, "TDC_GetMessage", &GetHookMessage);
    ok &= Resolve(module_, "TDC_InitDialogCount", &InitDialogCount);
    ok &= Resolve(module_, "TDC_InitDialogWindow", &InitDialogWindow);
    ok &= Resolve(module_, "TDC_Dropped", &Dropped);
    ok &= Resolve(module_, "TDC_GetSettingsAddress", &GetSettingsAddress);
    ok &= Resolve(module_, "TDC_GetSettingsCopy", &GetSettingsCopy);
    ok &= Resolve(module_, "TDC_SetSettingsBytes", &SetSettingsBytes);
    ok &= Resolve(module_, "TDC_GetText", &GetText);
    ok &= Resolve(module_, "TDC_GetParameterList", &GetParameterList);
    ok &= Resolve(module_, "TDC_QueuePage", &QueuePage);
    ok &= Resolve(module_, "TDC_SetRasterType", &SetRasterType);
    ok &= Resolve(module_, "TDC_SetScannerName", &SetScannerName);
    ok &= Resolve(module_, "TDC_SetCurrentScanner", &SetCurrentScanner);
    ok &= Resolve(module_, "TDC_SetResourceModule", &SetResourceModule);
    ok &= Resolve(module_, "TDC_SetVersionTexts", &SetVersionTexts);
    ok &= Resolve(module_, "TDC_AnswerParameter", &AnswerParameter);
    ok &= Resolve(module_, "TDC_GetParameterText", &GetParameterText);
    complete_ = ok;
    if (complete_) Reset();
}

TestDriver::~TestDriver() {
    if (module_) FreeLibrary(module_);
}

FARPROC TestDriver::Ordinal(int ordinal) const {
    // MAKEINTRESOURCEA packs the number into the name pointer, which is how GetProcAddress tells
    // an ordinal from a name.
    return module_ ? GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

std::string TestDriver::CallSequence() const {
    std::string out;
    if (!Ok()) return out;
    TdcCall call;
    // The index runs until GetCall returns zero, so no count is needed beforehand.
    for (int i = 0; GetCall(i, &call); ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(call.Ordinal);
    }
    return out;
}

std::string TestDriver::Text(int ordinal) const {
    char text[kTdcTextBytes];
    // An ordinal without text and a driver that is not Ok() both give an empty string.
    if (!Ok() || !GetText(ordinal, text, sizeof text)) return std::string();
    return text;
}

}  // namespace testsupport
