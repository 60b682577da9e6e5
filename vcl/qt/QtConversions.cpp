/*
 * Turns the layer's colours, fonts and cursors into Qt values; system colours go through a palette
 * role, fonts through FontRegistry.
 */
#include "vcl/qt/QtConversions.h"

#include "vcl/qt/FontRegistry.h"

#include <QGuiApplication>

namespace vcl::qt {

// An index without a case of its own gets the button face role.
QPalette::ColorRole SystemColorRole(int index) {
    switch (index) {
    case 5: // COLOR_WINDOW
        return QPalette::Base;
    case 8: // COLOR_WINDOWTEXT
        return QPalette::WindowText;
    case 13: // COLOR_HIGHLIGHT
        return QPalette::Highlight;
    case 14: // COLOR_HIGHLIGHTTEXT
        return QPalette::HighlightedText;
    case 18: // COLOR_BTNTEXT
        return QPalette::ButtonText;
    case 15: // COLOR_BTNFACE
    default:
        return QPalette::Button;
    }
}

// The palette is read at each call, so a colour obtained earlier does not follow a later palette
// change.
QColor ToQColor(TColor color) {
    if (IsSystemColor(color)) {
        return QGuiApplication::palette().color(SystemColorRole(SystemColorIndex(color)));
    }
    // Red is in the low byte: 0x0000FF gives (255, 0, 0), and 0xFF0000 gives blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font) {
    QFont f = FontRegistry::Font(font.Name, font.PixelSize(), font.Has(TFontStyle::fsBold));
    f.setItalic(font.Has(TFontStyle::fsItalic));
    f.setUnderline(font.Has(TFontStyle::fsUnderline));
    f.setStrikeOut(font.Has(TFontStyle::fsStrikeOut));
    return f;
}

Qt::CursorShape ToCursorShape(TCursor cursor) {
    return cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

} // namespace vcl::qt
