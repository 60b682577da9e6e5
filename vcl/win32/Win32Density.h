// The screen's density. The program declares itself system-DPI-aware in its manifest, so the
// system does not stretch its windows: the layer's 96-dpi sizes are scaled here on their way to
// the system's windows, as the form platform scales a form designed at 96 dpi when it loads.
#pragma once

#include "vcl/WinTypes.h"

namespace vcl::win32 {

// The screen's pixels per inch, read once.
int ScreenDpi();

// A length of 96-dpi pixels in the screen's pixels, to the nearest pixel.
int ToScreen(int length);

// A font's height of 96-dpi pixels in the screen's pixels, rounded down: a text no larger than
// the design scaled stays within the controls scaled around it, and the 8-point text of 11
// pixels gets the 13 and 16 pixels that bitmap faces have strikes of at 120 and 144 dpi.
int FontHeightToScreen(int height);

// One 96-dpi pixel in whole screen pixels that cover it.
int PixelToScreen();

// A length of the screen's pixels in 96-dpi pixels, rounded up: scaled back with ToScreen (or
// as an edge with ScreenRect) it covers at least the length it came from.
int ToDesign(int length);

// A rectangle of 96-dpi pixels in the screen's pixels. Its edges are scaled, not its size, so
// that controls that touch or line up at 96 dpi still do.
RECT ScreenRect(int left, int top, int width, int height);

} // namespace vcl::win32
