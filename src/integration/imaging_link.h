// The module's notion of its link to the Imaging System.
#pragma once
#include <windows.h>

int ConnectImagingSystem(HWND host, HINSTANCE instance, DWORD timeout);
int IsImagingSystemConnected();
int DisconnectImagingSystem();
