// What a test server's control script answers to "start": its port, its
// process group and its folder on one line.
#pragma once
#include <string>

#include "native_command.h"

namespace testsupport {

// True when `started` reports a server; else `why` says what went wrong, and
// the other fields are left alone when the script itself failed.
bool ReadServerStart(const NativeResult& started, int* port, std::string* pgid, std::string* dir, std::string* why);

}  // namespace testsupport
