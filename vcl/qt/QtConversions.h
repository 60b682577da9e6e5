// Conversions between the layer's values and Qt's.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace vcl::qt {

inline QString ToQString(const String& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline String FromQString(const QString& s) {
    return s.toUtf8().toStdString();
}

// RGB colours as they are; system colours from the application's current palette.
QColor ToQColor(TColor color);
// The palette role a system colour index stands for.
QPalette::ColorRole SystemColorRole(int index);

// A font in 96-dpi pixels, in the faces FontRegistry gives.
QFont ToQFont(const TFont& font);

Qt::CursorShape ToCursorShape(TCursor cursor);

} // namespace vcl::qt
