// Inside Mivora22: the system path that SEL_GetSystemPath hands out.
#pragma once

// Cut to MAX_PATH - 1 characters; null gives an empty path.
void SetSystemPathText(const char* path);
