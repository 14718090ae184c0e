#include "custom_procs.h"

#include <windows.h>

#include <cstring>

#include "naming/path_completion.h"
#include "program_launch.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
// The library functions: stdcall, 32-bit result passed back unchanged.
typedef int32_t(WINAPI* AcceptFunction)(const char* fullPath, uint32_t count);
typedef int32_t(WINAPI* RejectFunction)();
typedef int32_t(WINAPI* ScanFunction)(void* request);

struct CustomModule {
    HMODULE Handle;
    void (*Function)();
};

// Touched only on the host's user-interface thread, so no lock.
CustomModule g_custom;

// The LoadCustomModule overload without a size assumes this size for its buffer, so the asserts
// keep it right for all three fields.
constexpr size_t kModuleBytes = sizeof ScanSettings::AcceptProcModule;
static_assert(sizeof ScanSettings::RejectProcModule == kModuleBytes, "procedure fields share one size");
static_assert(sizeof ScanSettings::ScanProcModule == kModuleBytes, "procedure fields share one size");

// Values up to 32 count as failure, the old Windows convention; the null handle of a failed
// LoadLibraryA falls under it.
bool IsLoaded(HMODULE handle) { return reinterpret_cast<uintptr_t>(handle) > 32; }

bool NamesLibrary(const char* module) { return strcmp(ExtensionOf(module), LoadMessageString(IDS_LIBRARY_EXTENSION)) == 0; }

// Frees the library on every return, failures included.
class LoadedCustomModule {
public:
    LoadedCustomModule() = default;
    ~LoadedCustomModule() { FreeCustomModule(); }
    LoadedCustomModule(const LoadedCustomModule&) = delete;
    LoadedCustomModule& operator=(const LoadedCustomModule&) = delete;
};

// False when the library or its function is not there: logged, and why tells it.
bool OpenLibraryProc(char (&module)[kModuleBytes], const char* function, Failure& why) {
    if (LoadCustomModule(module, sizeof module, function)) return true;
    why = MakeFailure(FailureCode::NotLoaded, IDS_COULD_NOT_LOAD_MODULE, module);
    return false;
}
}  // namespace

int LoadCustomModule(char* module, const char* function) { return LoadCustomModule(module, kModuleBytes, function); }

int LoadCustomModule(char* module, size_t moduleBytes, const char* function) {
    bool named = CompleteModuleName(module, moduleBytes);
    // The slot holds one library, so the earlier one is freed before its handle is overwritten and
    // lost.
    FreeCustomModule();
    // A name too long to complete skips the load and ends in the same failure branch.
    HMODULE handle = named ? LoadLibraryA(module) : nullptr;
    if (!IsLoaded(handle)) {
        // A failed load gives a null handle, so the error logged is the 0 it returned.
        WriteLogLine(kLogError, StringId(IDS_MODULE_LOAD_FAILED), module,
                     static_cast<int>(reinterpret_cast<uintptr_t>(handle)));
        return 0;
    }
    g_custom.Handle = handle;
    g_custom.Function = reinterpret_cast<void (*)()>(GetProcAddress(handle, function ? function : ""));
    if (!g_custom.Function) {
        WriteLogLine(kLogError, StringId(IDS_FUNCTION_MISSING), function ? function : "", module);
        // The handle is already in the slot, so this also unloads the library that lacks the
        // function.
        FreeCustomModule();
        return 0;
    }
    return 1;
}

void FreeCustomModule() {
    if (IsLoaded(g_custom.Handle)) FreeLibrary(g_custom.Handle);
    // Clearing the slot lets the call be repeated: the null handle then fails IsLoaded and
    // FreeLibrary does not run twice.
    g_custom.Handle = nullptr;
    g_custom.Function = nullptr;
}

int32_t RunAcceptProc(const char* fileName, uint16_t count, Failure& why) {
    ScanSettings& s = Settings();
    if (!s.AcceptProcSet) return 1;
    char fullPath[kPathBytes];
    CompleteFilePath(fileName ? fileName : "", fullPath, s.CurrentSaveExt);

    if (NamesLibrary(s.AcceptProcModule)) {
        if (!OpenLibraryProc(s.AcceptProcModule, s.AcceptProcFunction, why)) return 0;
        LoadedCustomModule release;
        return reinterpret_cast<AcceptFunction>(g_custom.Function)(fullPath, count);
    }
    char path[kCommandLineBytes], arguments[kCommandLineBytes];
    // The path comes from a scanned document: it must stay one argument.
    if (!QuoteCommandPath(path, sizeof path, fullPath, true) ||
        !FormatTableText(arguments, sizeof arguments, IDS_ACCEPT_ARGUMENTS, path, static_cast<unsigned>(count))) {
        FormatTableText(arguments, sizeof arguments, IDS_ACCEPT_ARGUMENTS, fullPath, static_cast<unsigned>(count));
        return RefuseProgram(s.AcceptProcModule, sizeof s.AcceptProcModule, arguments, why);
    }
    return RunProgram(s.AcceptProcModule, arguments, s.AcceptProcFunction, why);
}

int32_t RunRejectProc(Failure& why) {
    ScanSettings& s = Settings();
    if (!s.RejectProcSet) return 1;
    if (NamesLibrary(s.RejectProcModule)) {
        if (!OpenLibraryProc(s.RejectProcModule, s.RejectProcFunction, why)) return 0;
        LoadedCustomModule release;
        return reinterpret_cast<RejectFunction>(g_custom.Function)();
    }
    char arguments[kCommandLineBytes];
    FormatTableText(arguments, sizeof arguments, IDS_REJECT_ARGUMENTS);
    return RunProgram(s.RejectProcModule, arguments, s.RejectProcFunction, why);
}

int32_t RunScanProc(void* request, Failure& why) {
    ScanSettings& s = Settings();
    if (!s.ScanProcSet) return 1;
    if (NamesLibrary(s.ScanProcModule)) {
        if (!OpenLibraryProc(s.ScanProcModule, s.ScanProcFunction, why)) return 0;
        LoadedCustomModule release;
        return reinterpret_cast<ScanFunction>(g_custom.Function)(request);
    }
    char arguments[kCommandLineBytes];
    FormatTableText(arguments, sizeof arguments, IDS_SCAN_ARGUMENTS,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(request)));
    return RunProgram(s.ScanProcModule, arguments, s.ScanProcFunction, why);
}
