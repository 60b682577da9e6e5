#include "vcl/qt/FontRegistry.h"

#include "vcl/qt/QtConversions.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QRawFont>
#include <cmath>

namespace vcl::qt {

namespace {

// "MS Sans Serif" is a bitmap face: fonts-wine's ms_sans_serif.ttf carries its strikes for 8, 10
// and 12 points at 96 dpi, with the original's advances, and no bold. At 96 dpi the program's
// 8-point text (11 pixels) takes that strike. At other sizes and densities, where a strike
// would be scaled into blocks, Tahoma stands in, drawn as the scalable successor of MS Sans
// Serif with the same proportions and Cyrillic. Neither has a bold of its own (fonts-wine's
// Tahoma Bold file carries regular-weight outlines, and Qt's emboldening of Tahoma comes and
// goes with the platform plugin and the density), so bold is drawn as the form platform draws
// a bold a face lacks: each glyph struck twice, a pixel apart, every character a pixel wider.
// The pixel is a logical one, so bold texts keep their designed widths as the layout scales.
// Such fonts ask for DemiBold, a weight that no face here has and that Qt does not thicken.
constexpr const char* kBitmapFace = "MS Sans Serif";
constexpr int kBitmapPixelSize = 11;
constexpr const char* kScalableFace = "Tahoma";
constexpr const char* kFiles[] = {"ms_sans_serif.ttf", "tahoma.ttf"};

struct Faces {
    bool bitmap = false, scalable = false;
};

const Faces& Registered() {
    static const Faces faces = [] {
        QDir dir(FontRegistry::FontDirectory());
        QStringList loaded;
        for (const char* file : kFiles) {
            int id = QFontDatabase::addApplicationFont(dir.filePath(QString::fromLatin1(file)));
            if (id >= 0) {
                loaded += QFontDatabase::applicationFontFamilies(id);
            }
        }
        return Faces{loaded.contains(QString::fromLatin1(kBitmapFace)),
                     loaded.contains(QString::fromLatin1(kScalableFace))};
    }();
    return faces;
}

} // namespace

QFont FontRegistry::Font(const String& name, int pixelSize, bool bold) {
    const Faces& faces = Registered();
    QString requested = ToQString(name);
    QFont font(requested);
    font.setPixelSize(pixelSize);
    if (requested == QLatin1String(kBitmapFace)) {
        const bool density96 = !qGuiApp || qGuiApp->devicePixelRatio() == 1.0;
        if (faces.bitmap && density96 && pixelSize == kBitmapPixelSize) {
            font.setFamily(QString::fromLatin1(kBitmapFace));
        } else if (faces.scalable) {
            font.setFamily(QString::fromLatin1(kScalableFace));
        }
        if (bold) {
            font.setWeight(QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        }
        return font;
    }
    font.setBold(bold);
    return font;
}

bool FontRegistry::Overstruck(const QFont& font) {
    const QString family = font.family();
    return font.weight() == QFont::DemiBold &&
           (family == QLatin1String(kBitmapFace) || family == QLatin1String(kScalableFace));
}

void FontRegistry::DrawOverstruck(QPainter& painter, const QRect& area, int flags,
                                  const QString& text, qreal devicePixelRatio) {
    // One pixel at 96 dpi, filled at the device's resolution.
    const int steps = std::max(1, int(std::ceil(devicePixelRatio)));
    for (int k = 0; k <= steps; ++k) {
        painter.drawText(QRectF(area).translated(qreal(k) / steps, 0), flags, text);
    }
}

int FontRegistry::CellHeight(const QFont& font) {
    // OS/2 usWinAscent and usWinDescent (offsets 74 and 76) over head unitsPerEm (offset 18).
    QRawFont raw = QRawFont::fromFont(font);
    QByteArray os2 = raw.fontTable("OS/2");
    QByteArray head = raw.fontTable("head");
    auto u16 = [](const QByteArray& t, int at) {
        return (static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]);
    };
    if (os2.size() < 78 || head.size() < 20 || u16(head, 18) == 0) {
        return QFontMetrics(font).height();
    }
    double scale = raw.pixelSize() / u16(head, 18);
    return int(std::lround(u16(os2, 74) * scale) + std::lround(u16(os2, 76) * scale));
}

QString FontRegistry::FontDirectory() {
    return QStringLiteral("/usr/share/wine/fonts");
}

} // namespace vcl::qt
