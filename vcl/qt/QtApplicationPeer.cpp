#include "vcl/qt/QtApplicationPeer.h"

#include "vcl/qt/IconImages.h"
#include "vcl/qt/QtConversions.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace vcl::qt {

String QtApplicationPeer::ExeName() const {
    QStringList args = QCoreApplication::arguments();
    return args.isEmpty() ? String() : FromQString(args.first());
}

void QtApplicationPeer::SetTitle(const String& title) {
    // Only the application name: a display name would be appended to every window caption.
    QCoreApplication::setApplicationName(ToQString(title));
}

void QtApplicationPeer::SetIcon(const std::vector<std::uint8_t>& iconFile) {
    QIcon icon;
    for (const QImage& image : IconImages(iconFile)) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    // Windows without an icon of their own take the application's: on X11 each carries it
    // as _NET_WM_ICON.
    if (!icon.isNull()) {
        QApplication::setWindowIcon(icon);
    }
}

String QtApplicationPeer::LowerCase(const String& text) const {
    return FromQString(ToQString(text).toLower());
}

void QtApplicationPeer::Run() {
    // Hiding the last visible window must not end the program: only Terminate does.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
}

void QtApplicationPeer::Terminate() {
    // exit, not quit: quit would first ask every window to close.
    QCoreApplication::exit(0);
}

void QtApplicationPeer::ShowErrorBox(const String& caption, const String& text) {
    QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace vcl::qt
