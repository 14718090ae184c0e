// The scan driver's 18 entry points, bound by ordinal.
#pragma once
#include "driver_records.h"

typedef FARPROC ScanDriverTable[kDriverSlots + 1];

// The module's table; slot k holds ordinal 8 + k.
ScanDriverTable& DriverTable();
int BindScanDriver(HMODULE driver, ScanDriverTable& table);

// Slot of an ordinal, typed by its entry-point declaration.
template <typename Fn>
Fn DriverEntry(int ordinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(DriverTable()[ordinal - 8]));
}

// Finds SCANDLG<n>, then <ScannerType>_<n>; name receives the last name tried.
HGLOBAL FindScanDialogTemplate(const char* scannerType, int number, char* name, size_t nameBytes);
// The template held since the last successful lookup, or null.
const DLGTEMPLATE* ScanDialogTemplate();
HMODULE ScanDialogTemplateModule();
void ReleaseScanDialogTemplate();
