#include "service.h"

#include <cstring>

#include "dialogs/failure_report.h"
#include "dialogs/message_boxes.h"
#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "documents/hand_over.h"
#include "integration/imaging_link.h"
#include "support/file_ops.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_dialog.h"
#include "iscan/page_request.h"
#include "iscan/scan_run.h"
#include "abi/scan_result.h"
#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
int32_t g_servicesOpen;
char g_iniFileName[kPathBytes];
char g_caption[kMessageBytes];
HMODULE g_driverModule;

int32_t Fail(int32_t code) {
    SetLastErrorCode(code);
    return code;
}
}  // namespace

HMODULE DriverModule() { return g_driverModule; }

int PrepareScanServices() {
    ScanSettings& s = Settings();
    void* record = nullptr;
    int32_t unused = 0;
    // Room for any join of the two parts, so the host never writes past it.
    char ini[kCfgDirectoryBytes + kPathBytes + 2] = "";
    // Hosts differ in what they return; the record is what counts.
    CFG_GetFileName(&record, &unused);
    if (record) {
        // The record holds a directory in its first bytes and the file name after them.
        char directory[kCfgDirectoryBytes + 1] = "", name[kPathBytes] = "";
        const char* bytes = static_cast<const char*>(record);
        memcpy(directory, bytes, strnlen(bytes, kCfgDirectoryBytes));
        CopyText(name, bytes + kCfgDirectoryBytes);
        FLR_FullFileName(ini, name, directory);
        ini[sizeof ini - 1] = '\0';
    }
    FailureList resets;
    LoadScanSettings(&s, ini[0] ? ini : nullptr, resets);
    ReportFailures(resets);
    ConfigureLog(s.LogFile, s.LogTypes, s.Debug);
    if (!BindScanDriver(g_driverModule, DriverTable())) {
        ShowError(StringId(IDS_NO_DRIVER), s.ScanDriver);
        SetLastErrorCode(kErrorDriverBinding);
        return 0;
    }
    if (!DriverTable().LoadSettings(&s, s.ScannerType)) {
        SetLastErrorCode(kErrorDriverSettings);
        return 0;
    }
    return 1;
}

extern "C" {

int32_t WINAPI SCN_OpenScanServices(HWND host, const char* iniFileName, const char* caption) {
    g_servicesOpen = 1;
    SetHostWindow(host);
    CopyText(g_iniFileName, iniFileName);
    if (caption) CopyText(g_caption, caption);
    SetMessageContext(ModuleInstance(), host, caption ? g_caption : nullptr);
    ScanSettings& s = Settings();
    FailureList resets;
    int loaded = LoadScanSettings(&s, iniFileName, resets);
    ReportFailures(resets);
    if (!loaded) return Fail(kErrorSettingsLoad);
    if (!s.ImageIgnore && !ConnectImagingSystem(HostWindow(), ModuleInstance(), s.DdeTimeout)) s.ImageIgnore = 1;
    return 0;
}

int32_t WINAPI SCN_CloseScanServices(void) {
    if (!g_servicesOpen) return 1;
    DisconnectImagingSystem();
    ReleaseInitialParameters();
    return 0;
}

int32_t WINAPI SCN_OnScan(void* result, HMODULE driver, HWND) {
    ScanResult* record = static_cast<ScanResult*>(result);
    if (!ScanDialogShown()) {
        g_driverModule = driver;
        return OpenScanDialog(PrepareScanServices) ? 1 : LastError();
    }

    bool placed = CloseScanDialog(record) != 0;
    int32_t outcome = placed ? 0 : LastError();
    if (InitialParameters()) {
        bool showHost = InitialParameterWord(kInitShowHost) != 0;
        bool closeFrame = InitialParameterWord(kInitCloseFrame) != 0;
        // A plain close gives 0; handing the scan on to the host gives 1.
        bool handOver = placed || outcome == 0;
        if (handOver && showHost) {
            HandOverDocument(record);
            outcome = 1;
        }
        if (showHost) COM_UI_ShowMivora(6);
        if (handOver && closeFrame) {
            HandOverDocument(record);
            outcome = 1;
        }
        if (closeFrame) PostMessageA(COM_GetFrameWnd(), WM_CLOSE, 1, 0);
    }
    ReleaseInitialParameters();
    return outcome;
}

int32_t WINAPI SCN_GetCurrentScanVersion(char* text) {
    if (!PrepareScanServices()) return LastError();
    GetDriverVersionTexts(text);
    return 0;
}

int32_t WINAPI SCN_SetInitialParamaters(uint32_t* block) {
    uint32_t* copy = static_cast<uint32_t*>(RMM_CallocName(1, kInitialParameterWords * 4, "scn", 240));
    if (copy && block) memcpy(copy, block, kInitialParameterWords * 4);
    if (block) RMM_Free(block);
    ReplaceInitialParameters(copy);
    return 0;
}

uint32_t* WINAPI SCN_GetInitialParamaters(void) { return InitialParameters(); }

int32_t WINAPI SCN_Yield(HWND window) {
    YieldToScanDialog(window);
    return 0;
}

}  // extern "C"
