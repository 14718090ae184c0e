#include "imaging_link.h"

// Whether the host imaging libraries are used depends on ImageIgnore alone,
// so the link keeps no state of its own.
int ConnectImagingSystem(HWND, HINSTANCE, DWORD) { return 1; }
int IsImagingSystemConnected() { return 1; }
int DisconnectImagingSystem() { return 1; }
