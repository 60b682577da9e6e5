// The resource functions of an executable module, for systems whose headers have none: looked
// up by type, name and language as on Windows.
#pragma once

#include "vcl/linux/WinTypes.h"

#include <cstdint>

using HGLOBAL = void*;

// An integer resource name or type travels in the pointer itself.
inline LPCSTR MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) {
    return reinterpret_cast<std::uintptr_t>(p) >> 16 == 0;
}

inline constexpr WORD RT_ICON_ID = 3;
inline constexpr WORD RT_RCDATA_ID = 10;
inline constexpr WORD RT_GROUP_ICON_ID = 14;
inline constexpr WORD RT_VERSION_ID = 16;
#define RT_ICON MAKEINTRESOURCEA(RT_ICON_ID)
#define RT_RCDATA MAKEINTRESOURCEA(RT_RCDATA_ID)
#define RT_GROUP_ICON MAKEINTRESOURCEA(RT_GROUP_ICON_ID)
#define RT_VERSION MAKEINTRESOURCEA(RT_VERSION_ID)

inline constexpr WORD LANG_NEUTRAL_ID = 0x0000;
inline constexpr WORD LANG_RUSSIAN_RUSSIA = 0x0419;

// Names compare without regard to case, as on Windows.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
