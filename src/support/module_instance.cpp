/*
 * Keeps one module handle in a file-local variable, null until set.
 */
#include "module_instance.h"

namespace {
HINSTANCE g_instance;
}

HINSTANCE ModuleInstance() { return g_instance; }
void SetModuleInstance(HINSTANCE instance) { g_instance = instance; }
