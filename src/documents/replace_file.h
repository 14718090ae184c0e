// How a file on disk changes hands: a new content is written under a free name
// and takes the old name only when complete, so the name always holds a whole file.
#pragma once

// out (kPathBytes) takes a name no file has in folder, with extension ext; false
// when none could be formed.
bool FreeNameIn(const char* folder, const char* ext, char* out);
// out (kPathBytes) takes a free name in the folder of path, to write its new content under.
bool StandInBeside(const char* path, char* out);
// The complete standIn takes target's place, which may exist; when it cannot,
// standIn goes and target stays as it was.
bool SwapIn(const char* standIn, const char* target);
// Moves from to to, or copies it when to is free; false (from untouched) when
// neither worked. from is deleted after a copy.
bool MoveOrCopy(const char* from, const char* to);
// Absence is what the caller hoped for, so it is not logged.
void DeleteIfThere(const char* name);
