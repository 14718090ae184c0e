// Inside Mivora22: what HST_Reset clears of the memory manager.
#pragma once

// Bad frees and pending allocation failures back to 0; live blocks stay counted.
void ResetMemoryRecords();
