// The host's InitialParameters block (SCN_SetInitialParamaters): 18 32-bit
// words from the host's memory manager; the module reads only these words and
// carries the others. Word n lies at byte offset 4 * n.
#pragma once

constexpr int kInitialParameterWords = 18;
constexpr int kInitCloseFrame = 3;   // non-zero: the closing call posts WM_CLOSE to the frame window
constexpr int kInitSavePath = 4;     // a text or null: the scan dialog's save path
constexpr int kInitFileName = 5;     // a text or null: the scan dialog's file name
constexpr int kInitFormatName = 6;   // a text or null: the raster format chosen by name
constexpr int kInitShowHost = 17;    // non-zero: the closing call calls COM_UI_ShowMivora(6)
