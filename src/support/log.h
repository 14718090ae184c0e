// The optional log file of failures.
#pragma once
#include "messages.h"

// Information (I) is for what a run did; failures are E.
enum LogType { kLogError = 0, kLogWarning = 1, kLogTrace = 2, kLogInfo = 3 };

void ConfigureLog(const char* fileName, const char* typeLetters, int32_t debug);
// 1 when the line was written; 0 when the type is off or the file unusable.
int WriteLogLine(int type, TextRef message, ...);
