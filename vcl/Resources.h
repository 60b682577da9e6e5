// Resources of an executable module, looked up by type, name and language: <windows.h> declares
// the functions on Windows, vcl/linux/ elsewhere.
#pragma once

#include "vcl/System.h"
#include "vcl/WinTypes.h"

#ifndef _WIN32
#include "vcl/linux/Resources.h"
#endif

namespace vcl {
// The file a resource was built from, for messages about its contents.
String ResourceOrigin(HMODULE module, HRSRC resource);
} // namespace vcl
