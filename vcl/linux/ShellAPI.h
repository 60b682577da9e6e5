// Handing a document or address to the desktop, with the platform's signature, for systems
// without <shellapi.h>.
#pragma once

#include "vcl/linux/WinTypes.h"

// Values above 32 mean success; 2 means nothing could be started for the file, 31 that
// nothing is associated with the verb.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_NOASSOC = 31;

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd);
