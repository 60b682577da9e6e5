// The program's own font faces, registered with Qt on first use so that texts measure the
// same on every desktop rather than depending on what fonts a desktop happens to have.
#pragma once

#include "vcl/System.h"

#include <QFont>
#include <QString>

namespace vcl::qt {

class FontRegistry {
public:
    // The Qt family to use for a font name from a definition.
    static QString Family(const String& name);
    // The height of a line of text as the form platform measures it: the face's Windows
    // ascent plus descent at the font's size, which is what self-sizing labels take.
    static int CellHeight(const QFont& font);
    // The folder the faces come from.
    static QString FontDirectory();
};

} // namespace vcl::qt
