// Inside Mivora22: the file records a reset clears.
#pragma once

// Bad closes back to 0; a failed open leaves -1 in the handle again; the split
// directory loses its trailing backslash again.
void ResetFileRecords();
