// ShellExecuteA: handing a document or address to the desktop.
#pragma once

#include "vcl/WinTypes.h"

#ifdef _WIN32
#include <shellapi.h>
#else
#include "vcl/linux/ShellAPI.h"
#endif
