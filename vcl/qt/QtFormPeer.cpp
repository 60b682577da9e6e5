#include "vcl/qt/QtFormPeer.h"

#include "vcl/qt/FormWindow.h"
#include "vcl/qt/QtMenuItemPeer.h"
#include "vcl/qt/X11WindowState.h"

#include <QLayout>
#include <QMenuBar>
#include <QTimer>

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

void QtFormPeer::SetEnabled(bool enabled) {
    Window()->SetInputEnabled(enabled);
    UpdateOwnedWindows();
}

void QtFormPeer::SetVisible(bool visible) {
    FormWindow* window = Window();
    if (!visible) {
        showPending_ = false;
    }
    const bool wasActive = window->isActiveWindow();
    window->setVisible(visible);
    // An owned window that goes away while active hands the input back to its owner, which
    // gives it to the control that last had the focus there.
    if (!visible && wasActive && owner_ && owner_->isVisible() && !owner_->isMinimized()) {
        owner_->raise();
        owner_->activateWindow();
    }
}

void QtFormPeer::SetOwner(backend::FormPeer* owner) {
    owner_ = owner ? dynamic_cast<QtFormPeer&>(*owner).Window() : nullptr;
    ApplyFlags();
}

std::vector<FormWindow*> QtFormPeer::OwnedWindows() const {
    std::vector<FormWindow*> owned;
    for (QObject* child : Window()->children()) {
        if (auto* window = dynamic_cast<FormWindow*>(child)) {
            owned.push_back(window);
        }
    }
    return owned;
}

void QtFormPeer::UpdateOwnedWindows() {
    for (FormWindow* owned : OwnedWindows()) {
        if (owned->isVisible()) {
            x11::SetWindowState(owned, "_NET_WM_STATE_MODAL", !Window()->InputEnabled());
        }
    }
}

void QtFormPeer::SetPosition(int left, int top) {
    Window()->move(left, top);
}

void QtFormPeer::SetClientSize(int width, int height) {
    Window()->Client()->setFixedSize(width, height);
    Window()->adjustSize();
}

void QtFormPeer::SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (minimize) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (maximize) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    borderFlags_ = flags;
    sizeable_ = sizeable;
    ApplyFlags();
}

void QtFormPeer::ApplyFlags() {
    FormWindow* window = Window();
    const bool visible = window->isVisible();
    const QPoint at = window->pos();
    // An owned window is a dialog of its owner's window: Qt gives it WM_TRANSIENT_FOR, which
    // window managers keep above the owner and minimise with it.
    if (owner_) {
        window->setParent(owner_, Qt::Dialog | borderFlags_);
    } else {
        window->setWindowFlags(Qt::Window | borderFlags_);
    }
    // A fixed border: the window manager sees equal minimum and maximum sizes.
    window->layout()->setSizeConstraint(sizeable_ ? QLayout::SetDefaultConstraint
                                                  : QLayout::SetFixedSize);
    window->move(at);
    if (visible) {
        window->show();
    }
}

void QtFormPeer::SetMenu(TMainMenu* menu) {
    if (!menu) {
        Window()->setMenuBar(nullptr);
        return;
    }
    auto* bar = new QMenuBar(Window());
    for (TMenuItem* item : menu->Items().Items()) {
        QtMenuItemPeer::Build(*item, bar);
    }
    Window()->setMenuBar(bar);
    Window()->adjustSize();
}

void QtFormPeer::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    std::vector<QWidget*> widgets;
    for (backend::ControlPeer* peer : order) {
        widgets.push_back(QtWidgetPeer::Of(*peer).Widget());
    }
    Window()->SetTabOrder(std::move(widgets));
}

void QtFormPeer::Show(TWindowState state) {
    if (owner_ && !Window()->isVisible()) {
        // An owned window maps once the code that opens it has run: a handler that shows it
        // and then disables its owner has it mapped modal, so that the window manager sees it
        // modal from its first mapping on.
        pendingState_ = state;
        if (!showPending_) {
            showPending_ = true;
            withdrawWaits_ = 0;
            QTimer::singleShot(0, Window(), [this] { ShowPending(); });
        }
        return;
    }
    ShowNow(state);
}

void QtFormPeer::ShowPending() {
    if (!showPending_) {
        return;
    }
    showPending_ = false;
    FormWindow* window = Window();
    if (!owner_ || window->isVisible()) {
        ShowNow(pendingState_);
        return;
    }
    // A window shown again waits until the window manager has let it go after its hiding
    // (a few milliseconds; at most half a second for one that never says).
    if (!x11::Withdrawn(window) && withdrawWaits_ < 50) {
        ++withdrawWaits_;
        showPending_ = true;
        QTimer::singleShot(10, window, [this] { ShowPending(); });
        return;
    }
    withdrawWaits_ = 0;
    // One taskbar entry, the owner's; and modal while the owner is disabled.
    x11::SetWindowState(window, "_NET_WM_STATE_SKIP_TASKBAR", true);
    x11::SetWindowState(window, "_NET_WM_STATE_MODAL", !owner_->InputEnabled());
    ShowNow(pendingState_);
    // The form asked for the activation as it showed the window, before it was there.
    Activate();
}

void QtFormPeer::ShowNow(TWindowState state) {
    FormWindow* window = Window();
    if (!window->isVisible()) {
        window->KeepInsideWorkArea();
    }
    switch (state) {
    case TWindowState::wsMinimized:
        window->showMinimized();
        break;
    case TWindowState::wsMaximized:
        // A fixed-size window keeps its size where the window manager holds to the size hints.
        window->showMaximized();
        break;
    case TWindowState::wsNormal:
        window->showNormal();
        break;
    }
}

void QtFormPeer::Activate() {
    // Asking to activate a minimised window restores it on X11 desktops: it waits for the
    // user instead.
    if (Window()->isMinimized()) {
        return;
    }
    Window()->raise();
    Window()->activateWindow();
}

bool QtFormPeer::HasFocusedControl() const {
    QWidget* focus = Window()->focusWidget();
    return focus && focus != Window();
}

} // namespace vcl::qt
