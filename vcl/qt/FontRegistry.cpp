#include "vcl/qt/FontRegistry.h"

#include "vcl/qt/QtConversions.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMap>
#include <QRawFont>
#include <cmath>

namespace vcl::qt {

namespace {

// "MS Sans Serif" is a bitmap face with three sizes and no bold; Tahoma was drawn as its
// scalable successor with the same proportions and Cyrillic, so it stands in for it at
// every size and screen density. Both come from Debian's fonts-wine, whose Tahoma Bold
// file carries regular-weight outlines: bold is left to Qt's emboldening of the regular face.
constexpr const char* kFiles[] = {"tahoma.ttf"};
constexpr const char* kStandIns[][2] = {{"MS Sans Serif", "Tahoma"}};

QMap<QString, QString> RegisterFaces() {
    QDir dir(FontRegistry::FontDirectory());
    QStringList loaded;
    for (const char* file : kFiles) {
        int id = QFontDatabase::addApplicationFont(dir.filePath(QString::fromLatin1(file)));
        if (id >= 0)
            loaded += QFontDatabase::applicationFontFamilies(id);
    }
    QMap<QString, QString> families;
    for (const auto& pair : kStandIns)
        if (loaded.contains(QString::fromLatin1(pair[1])))
            families.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
    return families;
}

} // namespace

int FontRegistry::CellHeight(const QFont& font) {
    // OS/2 usWinAscent and usWinDescent (offsets 74 and 76) over head unitsPerEm (offset 18).
    QRawFont raw = QRawFont::fromFont(font);
    QByteArray os2 = raw.fontTable("OS/2");
    QByteArray head = raw.fontTable("head");
    auto u16 = [](const QByteArray& t, int at) {
        return (static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]);
    };
    if (os2.size() < 78 || head.size() < 20 || u16(head, 18) == 0)
        return QFontMetrics(font).height();
    double scale = raw.pixelSize() / u16(head, 18);
    return int(std::lround(u16(os2, 74) * scale) + std::lround(u16(os2, 76) * scale));
}

QString FontRegistry::FontDirectory() {
    return QStringLiteral("/usr/share/wine/fonts");
}

QString FontRegistry::Family(const String& name) {
    static const QMap<QString, QString> families = RegisterFaces();
    QString requested = ToQString(name);
    return families.value(requested, requested);
}

} // namespace vcl::qt
