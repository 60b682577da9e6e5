#include "vcl/qt/QtApplicationPeer.h"

#include "vcl/qt/QtConversions.h"

#include <QApplication>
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
