// The scan driver's 18 entry points, bound by ordinal.
#pragma once
#include "abi/driver_records.h"

// The module's table; call an entry by its name, DriverTable().ScanPage(...).
ScanDriverTable& DriverTable();
// Fills the table only when the driver exports all 18 entry points.
int BindScanDriver(HMODULE driver, ScanDriverTable& table);

// Finds SCANDLG<n>, then <ScannerType>_<n>; name receives the last name tried.
HGLOBAL FindScanDialogTemplate(const char* scannerType, int number, char* name, size_t nameBytes);
// The template held since the last successful lookup, or null.
const DLGTEMPLATE* ScanDialogTemplate();
HMODULE ScanDialogTemplateModule();
void ReleaseScanDialogTemplate();
