#include "vcl/qt/QtControlPeer.h"

#include "vcl/qt/FontRegistry.h"
#include "vcl/qt/TextContrast.h"

#include <QFontMetrics>

namespace vcl::qt {

void QtWidgetPeer::ApplyFont(const TFont& font) {
    if (!widget_) {
        return;
    }
    widget_->setFont(ToQFont(font));
    // A system text colour is inherited from the form's client area, which fits it to the
    // form's colour; any other is the font's own, moved only as far as it needs to read.
    if (!IsSystemColor(font.Color)) {
        SetFixedTextColor(widget_, ToQColor(font.Color));
    }
}

TSize QtWidgetPeer::MeasureText(const String& text, const TFont& font) {
    QFont qfont = ToQFont(font);
    return {QFontMetrics(qfont).horizontalAdvance(ToQString(text)),
            FontRegistry::CellHeight(qfont)};
}

} // namespace vcl::qt
