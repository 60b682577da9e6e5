// A form's menu bar as assistive technology reads it, where the system offers no object for
// it (Wine 8 has none): the bar, the popup menus of its items and their items, each with its
// name, role (a check item where the layer's item carries a check mark), state and default
// action. Where the system has its own object, that one serves.
#pragma once

#include "vcl/WinTypes.h"

namespace vcl::win32 {

// The answer to WM_GETOBJECT for a window's menu bar, or 0 where the system answers.
LRESULT MenuObjectResult(HWND window, HMENU bar, WPARAM wParam);

} // namespace vcl::win32
