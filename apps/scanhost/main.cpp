// scanhost: a minimal host program for mivora20.dll. It loads the stand-in host
// suite (by import), the module and a scan driver (by name, as the host does), runs
// a frame window with a message loop, and can play a script of steps headless-style.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "answer_hook.h"
#include "host_control.h"
#include "module_binding.h"
#include "options.h"
#include "report.h"
#include "scan_host.h"
#include "scanhost_ids.h"
#include "script.h"
#include "script_runner.h"
#include "support/copy_text.h"
#include "watchdog.h"

namespace {
constexpr int kExitStartFailed = 2;

int Run(const Options& opt) {
    std::vector<Step> steps;
    if (opt.script[0]) {
        std::string text, error;
        if (!ReadScriptText(opt.script, &text)) {
            PrintError("scanhost: cannot read the script %s", opt.script);
            return kExitStartFailed;
        }
        if (!ParseScript(text, &steps, &error)) {
            PrintError("scanhost: script %s, %s", opt.script, error.c_str());
            return kExitStartFailed;
        }
    }

    // The stand-in host suite came in with the program's imports; the module and the
    // driver are loaded by name, as the host loads them.
    LoadedLibrary module;
    if (!module.Load("mivora20.dll")) {
        PrintError("scanhost: cannot load mivora20.dll (error %lu)", GetLastError());
        return kExitStartFailed;
    }
    ScanServices scn;
    const char* missing = nullptr;
    if (!BindScanServices(module.Handle(), &scn, &missing)) {
        PrintError("scanhost: mivora20.dll does not export %s", missing);
        return kExitStartFailed;
    }
    Print("host: mivora20.dll loaded, its nine exports bound by decorated name");
    LoadedLibrary driver;
    if (!driver.Load(opt.driver)) {
        PrintError("scanhost: cannot load the scan driver %s (error %lu)", opt.driver, GetLastError());
        return kExitStartFailed;
    }
    Print("host: scan driver %s loaded", opt.driver);

    ScanHost host(scn, driver.Handle());
    if (!host.CreateFrame(GetModuleHandleA(nullptr), SW_SHOWNORMAL)) {
        PrintError("scanhost: cannot create the frame window (error %lu)", GetLastError());
        return kExitStartFailed;
    }

    char iniDir[MAX_PATH], iniName[MAX_PATH], systemDir[MAX_PATH];
    if (!SplitFullPath(opt.ini, iniDir, iniName) || !ProgramDirectory(systemDir)) {
        PrintError("scanhost: cannot split %s or find the program directory", opt.ini);
        return kExitStartFailed;
    }
    HST_SetFrameWindow(host.Frame());
    HST_SetConfigFile(iniDir, iniName);
    HST_SetSystemPath(systemDir);
    Print("host suite: frame window set, configuration \"%s\" + \"%s\", system path \"%s\"", iniDir, iniName,
          systemDir);
    if (GetFileAttributesA(opt.ini) == INVALID_FILE_ATTRIBUTES)
        Print("host: %s does not exist; the module starts from its defaults", opt.ini);
    host.OpenServices(opt.ini, "Scan Host");

    // Script mode: answers for modal dialogs, a watchdog, and the runner on a timer.
    std::unique_ptr<AnswerHook> answers;
    std::unique_ptr<Watchdog> watchdog;
    std::unique_ptr<ScriptRunner> runner;
    if (opt.script[0]) {
        answers.reset(new AnswerHook());
        watchdog.reset(new Watchdog(opt.timeoutMs));
        runner.reset(new ScriptRunner(host, *answers, std::move(steps)));
        if (!answers->Installed() || !watchdog->Running() || !runner->Start()) {
            PrintError("scanhost: cannot install the dialog hook, the watchdog or the script timer");
            host.CloseServices();
            return kExitStartFailed;
        }
        Print("script: %s, watchdog %lu s", opt.script, static_cast<unsigned long>(opt.timeoutMs / 1000));
    }
    if (opt.open) PostMessageA(host.Frame(), WM_COMMAND, IDM_SCAN, 0);

    host.RunMessageLoop();

    // What is still up now was not the script's to answer.
    if (answers) answers->CancelUnanswered(true);
    if (host.ScanOpen()) {
        Print("host: closing the scan dialog before exit");
        host.CloseScan();
    }
    host.CloseServices();
    host.DestroyFrame();
    // What the module told the host through its libraries.
    HST_Record told{};
    HST_GetRecord(&told);
    Print("host suite: dialog id %d (set %d times), COM_UI_ShowMivora %d call(s), API_NotifyScanComplete %d call(s)",
          told.DialogId, told.SetDialogIdCalls, told.ShowMivoraCalls, told.NotifyCalls);
    if (told.NotifyCalls)
        Print("host suite: last scan notified: %d page(s), \"%.*s\" in \"%.*s\"", told.NotifyPages,
              FieldLength(told.NotifyName, sizeof told.NotifyName), told.NotifyName,
              FieldLength(told.NotifyDirectory, sizeof told.NotifyDirectory), told.NotifyDirectory);
    Print("host suite: %ld memory block(s) live, %ld bad free(s)", HST_LiveBlocks(), HST_BadFrees());

    if (!runner) return 0;
    int code = 0;
    if (!runner->Finished()) {
        Print("FAIL: the program was closed before the script ended");
        code = 1;
    } else if (runner->Failed()) {
        code = 1;
    }
    if (answers->Cancelled() && !runner->Failed()) {
        Print("FAIL: %d dialog(s) nobody expected came up", answers->Cancelled());
        code = 1;
    }
    Print("scanhost: exit code %d", code);
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    // Lines end in \n on the pipe, as the scripts reading it expect.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    Options opt;
    bool help = false;
    if (!ParseOptions(argc, argv, &opt, &help)) {
        fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : kExitStartFailed;
    }
    // No exception leaves the program either.
    try {
        return Run(opt);
    } catch (...) {
        PrintError("scanhost: unexpected failure");
        return kExitStartFailed;
    }
}
