// Conversions between the layer's values and the Win32 API's: texts are UTF-8 in the layer and
// UTF-16 at the system's wide calls, colours are COLORREF or system colour indexes.
#pragma once

#include "vcl/Graphics.h"
#include "vcl/WinTypes.h"

#include <string>

namespace vcl::win32 {

std::wstring ToWide(const String& text);
String FromWide(const std::wstring& text);

// RGB colours as they are; system colours as the desktop's scheme has them now.
COLORREF ToColorRef(TColor color);

} // namespace vcl::win32
