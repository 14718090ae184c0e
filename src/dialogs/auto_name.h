// The name of the next page of a run.
#pragma once

#include "support/failure.h"

// Hands out the current FileName in out (at least 129 bytes) and advances it;
// without AutoName, batch and multipage runs ask with the Save As dialog. 0 (why)
// when the name cannot advance or the dialog gave no name.
int NextAutoName(int direction, char* out, Failure& why);
