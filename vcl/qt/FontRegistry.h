// The program's own font faces, registered with Qt on first use so that texts measure the
// same on every desktop rather than depending on what fonts a desktop happens to have.
#pragma once

#include "vcl/System.h"

#include <QFont>
#include <QString>

class QPainter;
class QRect;

namespace vcl::qt {

class FontRegistry {
public:
    // The Qt font for a font of a definition: its face, size and, for bold, the platform's way
    // of drawing it.
    static QFont Font(const String& name, int pixelSize, bool bold);
    // Whether the font's bold is left to the control, which draws it as the platform draws a
    // bold its face does not have: each glyph struck twice, one pixel apart (the extra pixel of
    // advance is in the font's letter spacing already).
    static bool Overstruck(const QFont& font);
    // Draws a text in such a bold, one pixel at 96 dpi wide at any density.
    static void DrawOverstruck(QPainter& painter, const QRect& area, int flags, const QString& text,
                               qreal devicePixelRatio);
    // The height of a line of text as the form platform measures it: the face's Windows
    // ascent plus descent at the font's size, which is what self-sizing labels take.
    static int CellHeight(const QFont& font);
    // The folder the faces come from.
    static QString FontDirectory();
};

} // namespace vcl::qt
