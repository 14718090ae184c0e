// The drop-down and list boxes of the drivers' dialogs, filled and read by text.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Items, and the one whose text is `current` selected (the first when none is).
void FillList(HWND dialog, int id, const std::vector<std::string>& items, const std::string& current, bool listBox);
// The selected item's text, "" when none.
std::string Selected(HWND dialog, int id, bool listBox = false);
int SelectedIndex(HWND dialog, int id, bool listBox = false);
