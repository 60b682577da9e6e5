// The colour menu of the main window as a table: the colour each item of the "Цвет" menu gives
// the window and the item marked afterwards.
#pragma once

#include "vcl/Graphics.h"

namespace colour_menu {

struct ColourItem {
    int index; // position in the "Цвет" menu
    vcl::TColor value;
    int marked; // the item marked afterwards, -1 for none
};

inline constexpr ColourItem kGreen{0, 0x00008000, 0};
inline constexpr ColourItem kOlive{1, 0x00008080, 1};
inline constexpr ColourItem kWhite{2, 0x00FFFFFF, 2};
inline constexpr ColourItem kSystem{3, static_cast<vcl::TColor>(0x8000000F), -1};

// Every item, then back through white to green: each choice replaces the one before.
inline constexpr ColourItem kSequence[] = {kGreen, kOlive, kWhite, kSystem, kWhite, kGreen};

} // namespace colour_menu
