/*
 * Fills an Options in one pass over the arguments, then turns the INI name into a full path.
 * Parsing stops at the first bad argument, so after a false return the Options may be partly
 * filled. The default INI path comes from ProgramDirectory, which uses SplitFullPath to drop the
 * program's file name.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

#include "report.h"
#include "support/copy_text.h"

const char kUsage[] =
    "usage: scanhost [--ini FILE] [--driver DLL] [--script FILE|-] [--open] [--timeout SECONDS]\n"
    "  --ini FILE        the module's INI file (default: scanhost.ini beside the program)\n"
    "  --driver DLL      the scan driver the host loads (default: vscan.dll)\n"
    "  --script FILE|-   play a script of steps (from standard input with -), then exit\n"
    "  --open            open the scan dialog at start\n"
    "  --timeout SECONDS end a script run that takes longer with exit code 3 (default 60)\n";

namespace {
// N is deduced from the array, so the length check follows the field's real size. A value that
// does not fit is refused rather than cut, since a cut path would name another file.
template <size_t N>
bool TakePath(char (&field)[N], const char* option, const char* value) {
    if (!value || !*value) {
        PrintError("scanhost: %s needs a value", option);
        return false;
    }
    if (!CopyText(field, value)) {
        PrintError("scanhost: the value of %s is longer than %u characters", option, static_cast<unsigned>(N - 1));
        return false;
    }
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* out, bool* help) {
    *help = false;
    char ini[MAX_PATH] = "";
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Null after the last argument, so an option at the end of the line is reported as lacking
        // its value.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            *help = true;
            // Help also returns false; the caller tells it from an error by *help.
            return false;
        } else if (strcmp(a, "--open") == 0) {
            out->open = true;
        } else if (strcmp(a, "--ini") == 0) {
            if (!TakePath(ini, a, value)) return false;
            ++i;
        } else if (strcmp(a, "--driver") == 0) {
            if (!TakePath(out->driver, a, value)) return false;
            ++i;
        } else if (strcmp(a, "--script") == 0) {
            if (!TakePath(out->script, a, value)) return false;
            ++i;
        } else if (strcmp(a, "--timeout") == 0) {
            char* end = nullptr;
            long seconds = value ? strtol(value, &end, 10) : 0;
            // The whole value must be a number: "30s" stops at the s and is refused, "30" becomes
            // 30000 ms. The upper limit, 86400000 ms, fits a DWORD.
            if (!value || end == value || *end || seconds <= 0 || seconds > 24 * 3600) {
                PrintError("scanhost: --timeout needs a number of seconds from 1 to 86400");
                return false;
            }
            out->timeoutMs = static_cast<DWORD>(seconds) * 1000;
            ++i;
        } else {
            PrintError("scanhost: unknown argument '%s'", a);
            return false;
        }
    }
    if (!ini[0]) {
        char dir[MAX_PATH];
        if (!ProgramDirectory(dir) || !CopyText(ini, dir) || !AppendText(ini, "\\scanhost.ini")) {
            PrintError("scanhost: the program directory is too long for the default INI file");
            return false;
        }
    }
    // The module and the host suite keep the name; it must not depend on the current directory.
    DWORD n = GetFullPathNameA(ini, MAX_PATH, out->ini, nullptr);
    // When the buffer is too small GetFullPathNameA returns the size it needs, so a result of
    // MAX_PATH or more means no usable path was written.
    if (n == 0 || n >= MAX_PATH) {
        PrintError("scanhost: cannot make a full path of '%s'", ini);
        return false;
    }
    return true;
}

bool SplitFullPath(const char* path, char (&directory)[MAX_PATH], char (&name)[MAX_PATH]) {
    const char* slash = strrchr(path, '\\');
    if (!slash) return false;
    // For "C:\scan\host.ini" the last backslash is at index 7, so the directory is the seven
    // characters "C:\scan" and the extra one in the copy below is for the terminator.
    size_t length = static_cast<size_t>(slash - path);
    if (length >= MAX_PATH) return false;
    CopyTextN(directory, length + 1, path);
    return CopyText(name, slash + 1);
}

bool ProgramDirectory(char (&out)[MAX_PATH]) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Wine leaves a cut name unterminated.
    if (n == 0 || n >= MAX_PATH) return false;
    path[n] = '\0';
    char name[MAX_PATH];
    return SplitFullPath(path, out, name);
}
