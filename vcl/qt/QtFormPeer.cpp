#include "vcl/qt/QtFormPeer.h"

#include "vcl/qt/FormWindow.h"
#include "vcl/qt/QtMenuItemPeer.h"

#include <QLayout>
#include <QMenuBar>

namespace vcl::qt {

QtFormPeer::QtFormPeer(TCustomForm& form) : QtControlPeer(new FormWindow(form)) {}

FormWindow* QtFormPeer::Window() const {
    return static_cast<FormWindow*>(Widget());
}

QWidget* QtFormPeer::Container() const {
    return Window() ? Window()->Client() : nullptr;
}

void QtFormPeer::SetBounds(int left, int top, int width, int height) {
    SetPosition(left, top);
    SetClientSize(width, height);
}

void QtFormPeer::SetCaption(const String& text) {
    Window()->setWindowTitle(ToQString(text));
}

void QtFormPeer::SetColor(TColor color) {
    Window()->SetClientColor(color);
}

void QtFormPeer::SetFocus() {
    Activate();
}

bool QtFormPeer::Focused() const {
    return Window()->isActiveWindow();
}

void QtFormPeer::SetPosition(int left, int top) {
    Window()->move(left, top);
}

void QtFormPeer::SetClientSize(int width, int height) {
    Window()->Client()->setFixedSize(width, height);
    Window()->adjustSize();
}

void QtFormPeer::SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximize)
        flags |= Qt::WindowMaximizeButtonHint;
    bool visible = Window()->isVisible();
    Window()->setWindowFlags(flags);
    // A fixed border: the window manager sees equal minimum and maximum sizes.
    Window()->layout()->setSizeConstraint(sizeable ? QLayout::SetDefaultConstraint
                                                   : QLayout::SetFixedSize);
    if (visible)
        Window()->show();
}

void QtFormPeer::SetMenu(TMainMenu* menu) {
    if (!menu) {
        Window()->setMenuBar(nullptr);
        return;
    }
    auto* bar = new QMenuBar(Window());
    for (TMenuItem* item : menu->Items().Items())
        QtMenuItemPeer::Build(*item, bar);
    Window()->setMenuBar(bar);
    Window()->adjustSize();
}

void QtFormPeer::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    std::vector<QWidget*> widgets;
    for (backend::ControlPeer* peer : order)
        widgets.push_back(QtWidgetPeer::Of(*peer).Widget());
    Window()->SetTabOrder(std::move(widgets));
}

void QtFormPeer::Show(TWindowState state) {
    switch (state) {
    case TWindowState::wsMinimized:
        Window()->showMinimized();
        break;
    case TWindowState::wsMaximized:
        // A fixed-size window keeps its size where the window manager holds to the size hints.
        Window()->showMaximized();
        break;
    case TWindowState::wsNormal:
        Window()->showNormal();
        break;
    }
}

void QtFormPeer::Activate() {
    // Asking to activate a minimised window restores it on X11 desktops: it waits for the
    // user instead.
    if (Window()->isMinimized())
        return;
    Window()->raise();
    Window()->activateWindow();
}

bool QtFormPeer::HasFocusedControl() const {
    QWidget* focus = Window()->focusWidget();
    return focus && focus != Window();
}

} // namespace vcl::qt
