// What the host prints: whole lines on standard output, flushed at once so that
// a script reading the pipe sees every step as it happens.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

void Print(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
void PrintError(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

// Bytes of a fixed text field up to its first NUL, for "%.*s": the other side may
// have left it unterminated.
inline int FieldLength(const char* field, size_t bytes) { return static_cast<int>(strnlen(field, bytes)); }
