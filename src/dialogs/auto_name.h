// The name of the next page of a run.
#pragma once

// Hands out the current FileName in out (at least 129 bytes) and advances it;
// without AutoName, batch and multipage runs ask with the Save As dialog.
int NextAutoName(int direction, char* out);
