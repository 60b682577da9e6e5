#include "vcl/qt/FormWindow.h"

#include "vcl/NativeEvents.h"
#include "vcl/qt/FormAccessible.h"
#include "vcl/qt/QtConversions.h"
#include "vcl/qt/TextContrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace vcl::qt {

// Swallows, application-wide, the input meant for one window: the window manager's and Qt's
// other events (painting, activation, closing) pass.
class FormWindow::InputBlock : public QObject {
public:
    explicit InputBlock(FormWindow& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsInput(event->type())) {
            return false;
        }
        bool blocked = false;
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            blocked = widget->window() == &window_;
        } else if (auto* window = qobject_cast<QWindow*>(watched)) {
            blocked = window == window_.windowHandle();
        }
        // A click on the disabled window goes to the window that disabled it, as on the
        // platform, where the click leaves the modal window active.
        if (blocked && IsPress(event->type())) {
            window_.ActivateShownOwnedWindow();
        }
        return blocked;
    }

private:
    static bool IsPress(QEvent::Type type) {
        return type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress ||
               type == QEvent::TabletPress || type == QEvent::TouchBegin;
    }
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    FormWindow& window_;
};

FormWindow::FormWindow(TCustomForm& form) : form_(form), client_(new QWidget(this)) {
    InstallFormAccessibility();
    setCentralWidget(client_);
    client_->setAutoFillBackground(true);
    ApplyClientColor();
}

FormWindow::~FormWindow() {
    delete inputBlock_;
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: the main form ends the application, others hide.
    event->ignore();
    NativeEvents::CloseRequest(form_);
}

void FormWindow::SetInputEnabled(bool enabled) {
    if (enabled == inputEnabled_) {
        return;
    }
    inputEnabled_ = enabled;
    // Disabling the widgets would grey every caption: the platform's disabled window only
    // stops taking input.
    if (enabled) {
        delete inputBlock_;
        inputBlock_ = nullptr;
    } else {
        inputBlock_ = new InputBlock(*this);
        QCoreApplication::instance()->installEventFilter(inputBlock_);
    }
    NotifyInputEnabledChanged(*this);
}

FormWindow* FormWindow::ShownOwnedWindow() const {
    for (QObject* child : children()) {
        if (auto* owned = dynamic_cast<FormWindow*>(child); owned && owned->isVisible()) {
            return owned;
        }
    }
    return nullptr;
}

void FormWindow::ActivateShownOwnedWindow() {
    FormWindow* owned = ShownOwnedWindow();
    if (!owned || owned->isMinimized()) {
        return;
    }
    owned->raise();
    owned->activateWindow();
}

void FormWindow::SetTabOrder(std::vector<QWidget*> order) {
    tabOrder_.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        tabOrder_.emplace_back(order[i]);
        order[i]->installEventFilter(this);
        if (i > 0) {
            QWidget::setTabOrder(order[i - 1], order[i]);
        }
    }
    // The controls are all placed once the tab order is known.
    OrderChildrenByPosition(client_);
}

void FormWindow::AddLink(QWidget* link) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
        return;
    }
    links_.emplace_back(link);
    link->installEventFilter(this);
}

void FormWindow::OrderChildrenByPosition(QWidget* container) {
    std::vector<QWidget*> children;
    for (QObject* child : container->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) {
            children.push_back(w);
        }
    }
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    // Raising puts a widget last among its siblings; the controls do not overlap, so nothing
    // on screen changes.
    for (QWidget* w : children) {
        w->raise();
        OrderChildrenByPosition(w);
    }
}

std::vector<QWidget*> FormWindow::FocusChain() const {
    std::vector<QWidget*> chain;
    for (const auto& w : tabOrder_) {
        if (w) {
            chain.push_back(w);
        }
    }
    std::vector<QWidget*> links;
    for (const auto& w : links_) {
        if (w) {
            links.push_back(w);
        }
    }
    std::stable_sort(links.begin(), links.end(), [this](QWidget* a, QWidget* b) {
        QPoint pa = a->mapTo(this, QPoint()), pb = b->mapTo(this, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    chain.insert(chain.end(), links.begin(), links.end());
    return chain;
}

void FormWindow::MoveFocus(QWidget* from, bool forward) {
    const std::vector<QWidget*> chain = FocusChain();
    const auto n = static_cast<int>(chain.size());
    int at = 0;
    while (at < n && chain[at] != from) {
        ++at;
    }
    for (int step = 1; step <= n; ++step) {
        int i = ((forward ? at + step : at - step) % n + n) % n;
        QWidget* w = chain[i];
        if (w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QMainWindow::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Tab:
        MoveFocus(widget, !(key->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Backtab:
        MoveFocus(widget, false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoveFocus(widget, true);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoveFocus(widget, false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (!key->isAutoRepeat()) {
                button->click();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const auto modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        SelectMenuBar();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FormWindow::SelectMenuBar() {
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (!bar || !bar->isVisible() || bar->actions().isEmpty()) {
        return;
    }
    // Qt selects the menu bar, its first menu highlighted and closed, when Alt is pressed and
    // released alone; F10 goes the same way in, and out again when pressed once more.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != this) {
        target = this;
    }
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &shortcut);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void FormWindow::KeepInsideWorkArea() {
    placedAt_ = ClampToWorkArea(pos());
    // Before the window manager frames the window its frame is not known.
    clampOnceFramed_ = frameGeometry() == geometry();
}

QPoint FormWindow::ClampToWorkArea(QPoint frameTopLeft) {
    const QRect frame(frameTopLeft, frameGeometry().size());
    QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return frameTopLeft;
    }
    const QRect area = screen->availableGeometry();
    auto shift = [](int low, int high, int areaLow, int areaHigh) {
        int d = 0;
        if (high > areaHigh) {
            d = areaHigh - high;
        }
        if (low + d < areaLow) {
            d = areaLow - low;
        }
        return d;
    };
    const int dx = shift(frame.left(), frame.right(), area.left(), area.right());
    const int dy = shift(frame.top(), frame.bottom(), area.top(), area.bottom());
    if (dx != 0 || dy != 0) {
        move(frameTopLeft + QPoint(dx, dy));
    }
    return frameTopLeft + QPoint(dx, dy);
}

bool FormWindow::event(QEvent* event) {
    // A disabled window does not stay active: the window manager or Qt (on a click) may
    // activate it, and the window that disabled it takes the activation over.
    if (event->type() == QEvent::WindowActivate && !inputEnabled_) {
        ActivateShownOwnedWindow();
    }
    const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                        event->type() == QEvent::WindowActivate;
    if (placed && clampOnceFramed_ && frameGeometry() != geometry()) {
        clampOnceFramed_ = false;
        ClampToWorkArea(placedAt_);
    }
    return QMainWindow::event(event);
}

void FormWindow::SetClientColor(TColor color) {
    clientColor_ = color;
    ApplyClientColor();
}

void FormWindow::ApplyClientColor() {
    // Texts in the system's text colour inherit the client area's, chosen to read on the
    // form's colour; texts of a colour of their own are chosen again for it.
    const QColor background = ToQColor(clientColor_);
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, ReadableSystemText(ToQColor(clWindowText), background));
    client_->setPalette(palette);
    for (QWidget* widget : client_->findChildren<QWidget*>()) {
        ResolveFixedTextColor(widget);
    }
}

void FormWindow::changeEvent(QEvent* event) {
    // A new desktop colour scheme reaches the window as a palette change: a form that shows
    // a system colour takes the new one, and its texts are fitted to the new colours.
    bool scheme =
        event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
    if (scheme) {
        ApplyClientColor();
    }
    QMainWindow::changeEvent(event);
}

} // namespace vcl::qt
