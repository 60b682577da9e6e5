// Hints as the platform's tool tips: the text shows beside a control while the mouse rests on
// it. One tool tip window serves each top-level window; it is owned by it and goes with it.
#pragma once

#include "vcl/WinTypes.h"

#include <string>

namespace vcl::win32 {

// Sets the tool tip of a child control; an empty text takes it away.
void SetToolTip(HWND control, const std::wstring& text);

} // namespace vcl::win32
