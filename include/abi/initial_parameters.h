// The host's InitialParameters block (SCN_SetInitialParamaters): 18 32-bit
// words from the host's memory manager; the module reads only these words and
// carries the others. Word n lies at byte offset 4 * n.
#pragma once
#include "contract.h"

ABI_CONSTANT(int, kInitialParameterWords, 18)
ABI_CONSTANT(int, kInitCloseFrame, 3)   // non-zero: the closing call posts WM_CLOSE to the frame window
ABI_CONSTANT(int, kInitSavePath, 4)     // a text or null: the scan dialog's save path
ABI_CONSTANT(int, kInitFileName, 5)     // a text or null: the scan dialog's file name
ABI_CONSTANT(int, kInitFormatName, 6)   // a text or null: the raster format chosen by name
ABI_CONSTANT(int, kInitShowHost, 17)    // non-zero: the closing call calls COM_UI_ShowMivora(6)
