#include "vcl/qt/QtControlPeer.h"

#include "vcl/qt/FontRegistry.h"

#include <QFontMetrics>

namespace vcl::qt {

void QtWidgetPeer::ApplyFont(const TFont& font) {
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

TSize QtWidgetPeer::MeasureText(const String& text, const TFont& font) {
    QFont qfont = ToQFont(font);
    return {QFontMetrics(qfont).horizontalAdvance(ToQString(text)),
            FontRegistry::CellHeight(qfont)};
}

} // namespace vcl::qt
