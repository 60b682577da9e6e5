// Colours and fonts as the form platform models them.
#pragma once

#include "vcl/System.h"

#include <cstdint>
#include <set>

namespace vcl {

// 0x00BBGGRR for an RGB colour; 0x80000000 | index for a system colour.
using TColor = std::int32_t;

inline constexpr TColor SystemColorFlag = static_cast<TColor>(0x80000000u);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = SystemColorFlag | 8;
inline constexpr TColor clBtnFace = SystemColorFlag | 15;

inline bool IsSystemColor(TColor c) {
    return (c & SystemColorFlag) != 0;
}
inline int SystemColorIndex(TColor c) {
    return c & 0xFF;
}

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = std::set<TFontStyle>;

struct TFont {
    String Name = "MS Sans Serif";
    // Negative: character height in pixels at 96 dpi, as stored in definitions.
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style;

    int PixelSize() const { return Height < 0 ? -Height : Height; }
    bool Has(TFontStyle s) const { return Style.count(s) != 0; }
    bool operator==(const TFont&) const = default;
};

} // namespace vcl
