#include "vcl/qt/FormWindow.h"

#include "vcl/NativeEvents.h"
#include "vcl/qt/QtConversions.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace vcl::qt {

FormWindow::FormWindow(TCustomForm& form) : form_(form), client_(new QWidget(this)) {
    setCentralWidget(client_);
    client_->setAutoFillBackground(true);
    ApplyClientColor();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: the main form ends the application, others hide.
    event->ignore();
    NativeEvents::CloseRequest(form_);
}

void FormWindow::SetTabOrder(std::vector<QWidget*> order) {
    tabOrder_.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        tabOrder_.emplace_back(order[i]);
        order[i]->installEventFilter(this);
        if (i > 0)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void FormWindow::MoveFocus(QWidget* from, bool forward) {
    const auto n = static_cast<int>(tabOrder_.size());
    int at = 0;
    while (at < n && tabOrder_[at] != from)
        ++at;
    for (int step = 1; step <= n; ++step) {
        int i = ((forward ? at + step : at - step) % n + n) % n;
        QWidget* w = tabOrder_[i];
        if (w && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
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
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void FormWindow::SetClientColor(TColor color) {
    clientColor_ = color;
    ApplyClientColor();
}

void FormWindow::ApplyClientColor() {
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, ToQColor(clientColor_));
    client_->setPalette(palette);
}

void FormWindow::changeEvent(QEvent* event) {
    // A new desktop colour scheme reaches the window as a palette change: a form that shows
    // a system colour takes the new one.
    bool scheme =
        event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
    if (scheme && IsSystemColor(clientColor_))
        ApplyClientColor();
    QMainWindow::changeEvent(event);
}

} // namespace vcl::qt
