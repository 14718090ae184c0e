/*
 * Appends one formatted line to a log file when the letter of its type is switched on.
 * ConfigureLog fills the shared record g_log; until it has set some letters, no line is written.
 * WriteLogLine builds a head with time and letter, joins the caller's format to it, and formats
 * both in one pass. The file is opened anew for each line, so no handle stays open between calls.
 */
#include "log.h"

#include <ctime>

#include "support/copy_text.h"
#include "support/file_handle.h"
#include "path_text.h"
#include "string_ids.h"

namespace {
struct LogConfiguration {
    char FileName[136];
    char TypeLetters[260];
    int32_t Debug;
};
LogConfiguration g_log;

char LetterOf(int type) {
    switch (type & 0xFFFF) {
        case kLogWarning: return 'W';
        case kLogTrace: return 'T';
        case kLogInfo: return 'I';
        default: return 'E';
    }
}

// The module's own file name with ".LOG" in place of its extension.
bool DeriveLogName() {
    char module[130] = "";
    DWORD n = GetModuleFileNameA(MessageInstance(), module, 129);
    // A return of 129, the size passed, means the name was cut, and a cut name would put the log
    // elsewhere.
    if (n == 0 || n >= 129) return false;
    module[n] = '\0';
    *ExtensionOf(module) = '\0';
    char name[sizeof g_log.FileName];
    CopyText(name, module);
    if (!AppendText(name, LoadMessageString(IDS_LOG_EXT))) return false;
    CopyText(g_log.FileName, name);
    return true;
}
}  // namespace

void ConfigureLog(const char* fileName, const char* typeLetters, int32_t debug) {
    CopyText(g_log.FileName, fileName);
    CopyText(g_log.TypeLetters, typeLetters);
    g_log.Debug = debug;
}

int WriteLogLine(int type, TextRef message, ...) {
    char letter = LetterOf(type);
    if (!strchr(g_log.TypeLetters, letter)) return 0;

    time_t now = time(nullptr);
    const tm* t = localtime(&now);
    if (!t) return 0;
    char pattern[kMessageBytes];
    wsprintfA(pattern, LoadMessageString(IDS_LOG_HEAD), t->tm_year, t->tm_mon + 1, t->tm_mday,
              t->tm_hour, t->tm_min, t->tm_sec, letter);
    // The head holds no '%' of its own, so it can stand in front of the caller's format.
    AppendText(pattern, ResolveText(message));

    char line[kMessageBytes];
    va_list args;
    va_start(args, message);
    FormatMessageText(line, pattern, args);
    va_end(args);
    // The formatted line and its CR LF fit 256 bytes.
    line[kMessageBytes - 3] = '\0';
    AppendTextN(line, kMessageBytes, LoadMessageString(IDS_CRLF));

    // A derived name stays in g_log, so the module is asked just once.
    if (!g_log.FileName[0] && !DeriveLogName()) return 0;
    HFILE opened = _lopen(g_log.FileName, OF_WRITE);
    // When the file cannot be opened it is created; the seek below then makes either case an
    // append.
    if (opened == HFILE_ERROR) opened = _lcreat(g_log.FileName, 0);
    FileHandle file(opened);
    if (!file.Ok()) return 0;
    UINT len = static_cast<UINT>(strlen(line));
    return _llseek(file.File(), 0, FILE_END) != HFILE_ERROR && _lwrite(file.File(), line, len) == len ? 1 : 0;
}
