/* minihost: the smallest host of mivora20.dll, in C. It loads the module and a
   scan driver, opens the services, opens the scan dialog, scans one document
   with the dialog's Scan button, closes the dialog as the user would, prints
   what the module reported and closes the services.

     minihost INIFILE [DRIVER]        DRIVER defaults to vscan.dll

   It needs only the public header: i686-w64-mingw32-gcc -std=c11 -Iinclude
   minihost.c -o minihost.exe -mconsole. Exit code 0 when a document was
   written and every call gave what the host guide says, else 1 (3: timeout). */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "abi/module_control_ids.h"  /* IDC_SCAN: the button a user presses */
#include "mivora20_host.h"

/* The module's exports, bound by their decorated names. */
typedef struct ScanServices {
#define EXPORT_SLOT(ordinal, name, bytes, result, parameters) Scn##name name;
    SCAN_SERVICE_EXPORTS(EXPORT_SLOT)
#undef EXPORT_SLOT
} ScanServices;

typedef int(WINAPI* RmmFree)(void* block);

/* Everything the frame window's procedure needs, reached through GWLP_USERDATA. */
typedef struct Host {
    ScanServices scn;
    HMODULE driver;
    RmmFree freeBlock;
    ScanResult result;
    int closingResult;
    int closed;
    int documents;
    char document[MAX_PATH];
} Host;

enum { kTimeoutTimer = 1, kTimeoutMs = 60000 };

static const char* BindExports(HMODULE module, ScanServices* scn) {
#define EXPORT_BIND(ordinal, name, bytes, result, parameters)                                          \
    scn->name = (Scn##name)GetProcAddress(module, SCAN_SERVICE_EXPORT_NAME(name, bytes));              \
    if (!scn->name) return SCAN_SERVICE_EXPORT_NAME(name, bytes);
    SCAN_SERVICE_EXPORTS(EXPORT_BIND)
#undef EXPORT_BIND
    return NULL;
}

static const char* LastErrorText(int32_t code) {
    switch (code) {
        case kErrorSettingsLoad: return "the INI file could not be loaded";
        case kErrorDriverBinding: return "the driver lacks one of ordinals 9 to 26";
        case kErrorDriverSettings: return "the driver could not load its settings";
        case kErrorDialogTemplate: return "the driver holds no scan dialog template";
        case kErrorNaming: return "a page could not be named";
        case kErrorSave: return "a page could not be saved";
        case kErrorCustomProc: return "a custom procedure failed";
        default: return "no failure code of the module";
    }
}

static void PrintResult(const char* when, const ScanResult* r) {
    /* Both names are terminated within their fields; either may be empty. */
    printf("%s: TempFileName \"%.128s\", TargetFileName \"%.128s\", format %ld, invert %lu, mirror %lu, rotation %ld\n",
           when, r->TempFileName, r->TargetFileName, (long)r->RasterFormat, (unsigned long)r->Invert,
           (unsigned long)r->Mirror, (long)r->Rotation);
}

static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTA*)lParam)->lpCreateParams);
    Host* host = (Host*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (!host) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_COMMAND && LOWORD(wParam) == kHostCloseCommand) {
        /* The scan dialog asks to be closed: the closing call. */
        host->closingResult = host->scn.OnScan(&host->result, host->driver, NULL);
        host->closed = 1;
        printf("closing SCN_OnScan = %d\n", host->closingResult);
        PrintResult("closing call", &host->result);
        PostQuitMessage(0);
        return 0;
    }
    if (message == kHostReviewMessage) {
        /* A document that lies on disk, in a block that is ours now. */
        char* block = (char*)lParam;
        if (wParam != kHostReviewFileName || !block) return 0;
        printf("document: %s\n", block);
        strncat(host->document, block, sizeof host->document - 1);
        host->documents++;
        if (host->freeBlock) host->freeBlock(block);
        return 1; /* the review result the module passes on with API_NotifyScanComplete */
    }
    if (message == WM_TIMER && wParam == kTimeoutTimer) {
        /* A message box nobody answers would hold the run for ever. */
        fprintf(stderr, "minihost: no end after %d ms\n", kTimeoutMs);
        fflush(stdout);
        ExitProcess(3);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static BOOL CALLBACK FindOwned(HWND window, LPARAM lParam) {
    HWND* found = (HWND*)lParam;
    if (GetWindow(window, GW_OWNER) == found[0]) {
        found[1] = window;
        return FALSE;
    }
    return TRUE;
}

/* The stand-in host libraries (Mivora01 ... Mivora22) learn the frame window,
   the configuration file and the system path from their control interface; a
   real host's own libraries know them. */
static void SetUpStandInHost(HMODULE utility, HWND frame, const char* ini) {
    typedef void(__cdecl * SetWindow)(HWND);
    typedef void(__cdecl * SetConfig)(const char*, const char*);
    typedef void(__cdecl * SetPath)(const char*);
    SetWindow setFrame = (SetWindow)GetProcAddress(utility, "HST_SetFrameWindow");
    SetConfig setConfig = (SetConfig)GetProcAddress(utility, "HST_SetConfigFile");
    SetPath setPath = (SetPath)GetProcAddress(utility, "HST_SetSystemPath");
    if (!setFrame || !setConfig || !setPath) return;
    char dir[MAX_PATH];
    const char* slash = strrchr(ini, '\\');
    size_t n = slash ? (size_t)(slash - ini) : 0;
    memcpy(dir, ini, n);
    dir[n] = '\0';
    setFrame(frame);
    setConfig(dir, slash ? slash + 1 : ini);
    char program[MAX_PATH];
    DWORD len = GetModuleFileNameA(NULL, program, sizeof program);
    if (len == 0 || len >= sizeof program) return;
    program[len] = '\0';
    char* end = strrchr(program, '\\');
    if (end) *end = '\0';
    setPath(program);
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: minihost INIFILE [DRIVER]\n");
        return 1;
    }
    static Host host;
    char ini[MAX_PATH];
    DWORD n = GetFullPathNameA(argv[1], sizeof ini, ini, NULL);
    if (n == 0 || n >= sizeof ini) {
        fprintf(stderr, "minihost: no full path for %s\n", argv[1]);
        return 1;
    }
    const char* driverName = argc == 3 ? argv[2] : "vscan.dll";

    WNDCLASSA frameClass = {0};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = GetModuleHandleA(NULL);
    frameClass.lpszClassName = "MiniHostFrame";
    RegisterClassA(&frameClass);
    HWND frame = CreateWindowA("MiniHostFrame", "Mini Host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                               300, NULL, NULL, frameClass.hInstance, &host);
    if (!frame) {
        fprintf(stderr, "minihost: no frame window (%lu)\n", GetLastError());
        return 1;
    }
    SetTimer(frame, kTimeoutTimer, kTimeoutMs, NULL);

    HMODULE utility = LoadLibraryA("Mivora22.dll");
    if (utility) {
        SetUpStandInHost(utility, frame, ini);
        host.freeBlock = (RmmFree)GetProcAddress(utility, "_RMM_Free@4");
    }
    HMODULE module = LoadLibraryA("mivora20.dll");
    if (!module) {
        fprintf(stderr, "minihost: mivora20.dll not loaded (%lu)\n", GetLastError());
        return 1;
    }
    const char* missing = BindExports(module, &host.scn);
    if (missing) {
        fprintf(stderr, "minihost: mivora20.dll lacks %s\n", missing);
        return 1;
    }
    /* The driver belongs to the host: loaded here, its handle given to the module. */
    host.driver = LoadLibraryA(driverName);
    if (!host.driver) {
        fprintf(stderr, "minihost: %s not loaded (%lu)\n", driverName, GetLastError());
        return 1;
    }

    int32_t r = host.scn.OpenScanServices(frame, ini, "Mini Host");
    printf("SCN_OpenScanServices = %ld\n", (long)r);
    if (r != 0) {
        fprintf(stderr, "minihost: %s\n", LastErrorText(r));
        return 1;
    }
    r = host.scn.OnScan(&host.result, host.driver, NULL);
    printf("opening SCN_OnScan = %ld\n", (long)r);
    if (r != 1) {
        fprintf(stderr, "minihost: the scan dialog did not open: %s\n", LastErrorText(r));
        host.scn.CloseScanServices();
        return 1;
    }
    /* The version texts need the driver the opening call bound. */
    char version[kScanVersionBytes];
    r = host.scn.GetCurrentScanVersion(version);
    version[1023] = version[kScanVersionBytes - 1] = '\0';
    printf("SCN_GetCurrentScanVersion = %ld: \"%s\", \"%s\"\n", (long)r, version, version + 1024);
    /* The dialog is hidden until the host shows it. */
    r = host.scn.SetScanParameter(kParamDialogVisibility, kValueVisible);
    printf("SCN_SetScanParameter(%d, %s) = %ld\n", (int)kParamDialogVisibility, kValueVisible, (long)r);
    HWND found[2] = {frame, NULL};
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, (LPARAM)found);
    HWND dialog = found[1];
    if (!dialog) {
        fprintf(stderr, "minihost: no scan dialog owned by the frame window\n");
        return 1;
    }
    /* What the user does: Scan (the run ends before SendMessage returns), then Cancel. */
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SCAN, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDC_SCAN));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));

    MSG msg;
    while (!host.closed && GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    r = host.scn.CloseScanServices();
    printf("SCN_CloseScanServices = %ld\n", (long)r);
    /* The closing call's TargetFileName is the next free name, not the document. */
    int ok = host.closed && host.closingResult == 0 && host.documents == 1 && r == 0 &&
             GetFileAttributesA(host.document) != INVALID_FILE_ATTRIBUTES;
    printf("%s\n", ok ? "minihost: one document scanned" : "minihost: the scan did not end as expected");
    return ok ? 0 : 1;
}
