// The fonts the controls draw with: the definition's face, style and height, scaled to the
// screen's density.
#pragma once

#include "vcl/Graphics.h"
#include "vcl/WinTypes.h"

namespace vcl::win32 {

struct ControlFont {
    HFONT handle = nullptr;
    // How many pixels to the right the text is struck again, one at a time, for a bold that
    // the face draws no heavier than its regular (fonts-wine's Tahoma Bold has regular-weight
    // outlines): the system's own bold for a bitmap face, one 96-dpi pixel wider. 0 where the
    // face's bold is heavier.
    int overstrike = 0;
};

// A logical font of the definition's face, style and pixel height at the screen's density; the
// caller deletes its handle. A bitmap face that has no strike of that height (fonts-wine's MS
// Sans Serif stops at 16 pixels, the system's own at 32) gives way to a scalable face of the
// same height and weight, where the system would draw a smaller strike or a blocky enlarged one.
ControlFont CreateControlFont(const TFont& font);

} // namespace vcl::win32
