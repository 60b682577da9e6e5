#include "vcl/qt/QtControlPeer.h"

#include "vcl/qt/FontRegistry.h"

namespace vcl::qt {

void QtControlPeer::SetFont(const TFont& font) {
    if (!widget_)
        return;
    widget_->setFont(ToQFont(font));
    // A system text colour comes from the desktop's palette, inherited; any other is fixed.
    if (!IsSystemColor(font.Color)) {
        QPalette palette = widget_->palette();
        QColor c = ToQColor(font.Color);
        palette.setColor(QPalette::WindowText, c);
        palette.setColor(QPalette::ButtonText, c);
        palette.setColor(QPalette::Text, c);
        widget_->setPalette(palette);
    }
}

TSize QtControlPeer::TextExtent(const String& text, const TFont& font) const {
    QFont qfont = ToQFont(font);
    return {QFontMetrics(qfont).horizontalAdvance(ToQString(text)),
            FontRegistry::CellHeight(qfont)};
}

} // namespace vcl::qt
