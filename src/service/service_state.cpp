#include "service_state.h"

#include <initializer_list>

#include "host/host_suite.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
HWND g_hostWindow;
int32_t g_lastError;
uint32_t* g_initialParameters;
}  // namespace

HWND HostWindow() { return g_hostWindow; }
void SetHostWindow(HWND window) { g_hostWindow = window; }

int32_t LastError() { return g_lastError; }
void SetLastErrorCode(int32_t code) { g_lastError = code; }

uint32_t InitialParameterWord(int word) { return g_initialParameters ? g_initialParameters[word] : 0; }

const char* InitialParameterText(int word) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(InitialParameterWord(word)));
}

uint32_t* InitialParameters() { return g_initialParameters; }

void ReplaceInitialParameters(uint32_t* copy) {
    ReleaseInitialParameters();
    g_initialParameters = copy;
}

void ReleaseInitialParameters() {
    if (!g_initialParameters) return;
    for (int word : {kInitSavePath, kInitFileName, kInitFormatName})
        if (g_initialParameters[word]) RMM_Free(reinterpret_cast<void*>(static_cast<uintptr_t>(g_initialParameters[word])));
    RMM_Free(g_initialParameters);
    g_initialParameters = nullptr;
}
