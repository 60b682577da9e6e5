// The module the layer finds its resources in: the executable, through the system's own
// resource functions.
#include "vcl/Resources.h"

#include "vcl/win32/Win32Conversions.h"

HINSTANCE HInstance = GetModuleHandleW(nullptr);

namespace vcl {

String ResourceOrigin(HMODULE module, HRSRC) {
    // The module carries the resource; the file it was compiled from is not recorded there.
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return win32::FromWide(path);
}

} // namespace vcl
