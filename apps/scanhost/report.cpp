/*
 * Print and PrintError hand their arguments to PrintLine, which adds the newline and flushes, so
 * callers pass the text without a line end.
 */
#include "report.h"

#include <cstdarg>

namespace {
void PrintLine(FILE* to, const char* format, va_list args) {
    vfprintf(to, format, args);
    fputc('\n', to);
    fflush(to);
}
}  // namespace

void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLine(stdout, format, args);
    va_end(args);
}

void PrintError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLine(stderr, format, args);
    va_end(args);
}
