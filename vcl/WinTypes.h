// The Windows API types and macros the program's code is written with: the system's own on
// Windows, the layer's definitions of the same names (vcl/linux/) elsewhere.
#pragma once

#ifdef _WIN32
// No min/max macros (they break std::min and std::max), and none of the headers the layer does
// not use; <mmsystem.h> and <shellapi.h> come in through the layer's headers of those names.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "vcl/linux/WinTypes.h"
#endif

// The module of the running program; resources are looked up through it.
extern HINSTANCE HInstance;
// The show command the program was started with (WinMain's last argument), which the entry
// point sets before it calls WinMain; the main form's first showing follows it.
extern int CmdShow;
