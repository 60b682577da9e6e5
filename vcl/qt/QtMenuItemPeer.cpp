#include "vcl/qt/QtMenuItemPeer.h"

#include "vcl/NativeEvents.h"
#include "vcl/Peers.h"
#include "vcl/qt/QtConversions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace vcl::qt {

namespace {

// Draws a menu as the classic menus look: a check item shows its mark while checked and
// nothing while clear (no empty box), and the menu leaves room for marks only while one shows.
class ClassicMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem)
            if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem shown = Classic(*item, widget);
                QProxyStyle::drawControl(element, &shown, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem)
            if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem shown = Classic(*item, widget);
                return QProxyStyle::sizeFromContents(type, &shown, size, widget);
            }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    static QStyleOptionMenuItem Classic(const QStyleOptionMenuItem& item, const QWidget* widget) {
        QStyleOptionMenuItem shown = item;
        if (!shown.checked)
            shown.checkType = QStyleOptionMenuItem::NotCheckable;
        bool anyChecked = false;
        if (auto* menu = qobject_cast<const QMenu*>(widget))
            for (const QAction* action : menu->actions())
                anyChecked = anyChecked || action->isChecked();
        shown.menuHasCheckableItems = anyChecked;
        return shown;
    }
};

} // namespace

QtMenuItemPeer::~QtMenuItemPeer() {
    // The item is gone: so is its command (or submenu, with the commands in it).
    delete native_.data();
}

void QtMenuItemPeer::Build(TMenuItem& item, QWidget* container) {
    QAction* action = nullptr;
    QObject* native = nullptr;
    if (!item.Items().empty()) {
        auto* menu = new QMenu(container);
        auto* style = new ClassicMenuStyle;
        style->setParent(menu);
        menu->setStyle(style);
        for (TMenuItem* sub : item.Items())
            Build(*sub, menu);
        action = menu->menuAction();
        native = menu;
    } else {
        action = new QAction(container);
        native = action;
        QObject::connect(action, &QAction::triggered, [&item, action] {
            // A handler that frees the item frees the action with it.
            if (!NativeEvents::MenuCommand(item))
                return;
            // Qt flips a checkable action by itself; the item's own state is what shows.
            action->setChecked(item.Checked);
        });
    }
    container->addAction(action);
    item.AttachPeer(std::make_unique<QtMenuItemPeer>(action, native));
}

void QtMenuItemPeer::SetCaption(const String& text) {
    if (action_)
        action_->setText(ToQString(text));
}

void QtMenuItemPeer::SetChecked(bool checked) {
    checked_ = checked;
    ApplyCheck();
}

void QtMenuItemPeer::SetCheckable(bool checkable) {
    checkable_ = checkable;
    ApplyCheck();
}

void QtMenuItemPeer::ApplyCheck() {
    // A checked item is a check item whatever it declares; the menu's style draws no empty box
    // for a clear one.
    if (!action_)
        return;
    action_->setCheckable(checkable_ || checked_);
    action_->setChecked(checked_);
}

void QtMenuItemPeer::SetEnabled(bool enabled) {
    if (action_)
        action_->setEnabled(enabled);
}

void QtMenuItemPeer::SetVisible(bool visible) {
    if (action_)
        action_->setVisible(visible);
}

} // namespace vcl::qt
