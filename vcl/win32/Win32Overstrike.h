// The bold of a face that draws its bold no heavier than its regular, drawn the way the system
// draws the bold of a bitmap face: the text struck again, a pixel to the right at a time (see
// ControlFont::overstrike). The system's push buttons and static texts draw their own captions,
// so the second strikes go over what they drew.
#pragma once

#include "vcl/WinTypes.h"

#include <commctrl.h>

namespace vcl::win32 {

// Answers a push button's NM_CUSTOMDRAW: asks to be told when the button has drawn, then
// strikes its caption again. A disabled button's grey caption is left as it is.
LRESULT OverstrikeButtonCaption(const NMCUSTOMDRAW& draw, int overstrike);

// Makes a static text strike its caption again each time it paints, by the overstrike of its
// peer's font.
void OverstrikeStaticText(HWND label);

} // namespace vcl::win32
