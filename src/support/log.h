// The optional log file of failures.
#pragma once
#include "messages.h"

enum LogType { kLogError = 0, kLogWarning = 1, kLogTrace = 2 };

void ConfigureLog(const char* fileName, const char* typeLetters, int32_t debug);
// 1 when the line was written; 0 when the type is off or the file unusable.
int WriteLogLine(int type, TextRef message, ...);
