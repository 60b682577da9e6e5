#include "vcl/qt/QtMenuItemPeer.h"

#include "vcl/NativeEvents.h"
#include "vcl/Peers.h"
#include "vcl/qt/QtConversions.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

namespace vcl::qt {

namespace {

// Draws a menu as the classic menus look: a check item shows its mark while checked and
// nothing while clear (no empty box), and the menu leaves room for marks only while one shows.
class ClassicMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem) {
            if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem shown = Classic(*item, widget);
                QProxyStyle::drawControl(element, &shown, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem shown = Classic(*item, widget);
                return QProxyStyle::sizeFromContents(type, &shown, size, widget);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    static QStyleOptionMenuItem Classic(const QStyleOptionMenuItem& item, const QWidget* widget) {
        QStyleOptionMenuItem shown = item;
        if (!shown.checked) {
            shown.checkType = QStyleOptionMenuItem::NotCheckable;
        }
        bool anyChecked = false;
        if (auto* menu = qobject_cast<const QMenu*>(widget)) {
            for (const QAction* action : menu->actions()) {
                anyChecked = anyChecked || action->isChecked();
            }
        }
        shown.menuHasCheckableItems = anyChecked;
        return shown;
    }
};

QMenu* MenuOf(QAction* action) {
    if (action) {
        for (QObject* holder : action->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(holder)) {
                return menu;
            }
        }
    }
    return nullptr;
}

// A check item of a menu as assistive technology sees it: Qt's bridge reports no checkable
// state for a menu item, so it stands as a check box in its menu, named by its caption,
// checked while marked, whose press action chooses it.
class CheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit CheckItemAccessible(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ && MenuOf(action_); }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        QMenu* menu = MenuOf(action_);
        return menu ? menu->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(MenuOf(action_));
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && action_ ? action_->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QMenu* menu = MenuOf(action_);
        if (!menu) {
            return {};
        }
        QRect r = menu->actionGeometry(action_);
        return {menu->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State s;
        QMenu* menu = MenuOf(action_);
        s.checkable = true;
        s.checked = action_ && action_->isChecked();
        s.disabled = !action_ || !action_->isEnabled();
        s.focusable = true;
        s.invisible = !menu || !menu->isVisible();
        s.offscreen = s.invisible;
        s.focused = menu && menu->activeAction() == action_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !action_ || !action_->isEnabled()) {
            return;
        }
        // Once the request is answered, as a command chosen from the menu.
        QPointer<QAction> action = action_;
        QTimer::singleShot(0, action.data(), [action] {
            if (MenuOf(action)) {
                MenuOf(action)->hide();
            }
            if (action) {
                action->trigger();
            }
        });
    }

private:
    QPointer<QAction> action_;
};

QAccessibleInterface* CheckItemAccessibleFactory(const QString&, QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    return action && action->isCheckable() && !action->menu() ? new CheckItemAccessible(action)
                                                              : nullptr;
}

} // namespace

QtMenuItemPeer::~QtMenuItemPeer() {
    // The item is gone: so is its command (or submenu, with the commands in it).
    delete native_.data();
}

void QtMenuItemPeer::Build(TMenuItem& item, QWidget* container) {
    static const bool checkItemsAccessible =
        (QAccessible::installFactory(CheckItemAccessibleFactory), true);
    (void)checkItemsAccessible;
    QAction* action = nullptr;
    QObject* native = nullptr;
    if (!item.Items().empty()) {
        auto* menu = new QMenu(container);
        auto* style = new ClassicMenuStyle;
        style->setParent(menu);
        menu->setStyle(style);
        for (TMenuItem* sub : item.Items()) {
            Build(*sub, menu);
        }
        action = menu->menuAction();
        native = menu;
    } else {
        action = new QAction(container);
        native = action;
        QObject::connect(action, &QAction::triggered, [&item, action] {
            // A handler that frees the item frees the action with it.
            if (!NativeEvents::MenuCommand(item)) {
                return;
            }
            // Qt flips a checkable action by itself; the item's own state is what shows.
            action->setChecked(item.Checked);
        });
    }
    // Checkable before anything asks about it: assistive technology keeps what it is told.
    action->setCheckable(item.Checkable || item.Checked);
    container->addAction(action);
    item.AttachPeer(std::make_unique<QtMenuItemPeer>(action, native));
}

void QtMenuItemPeer::SetCaption(const String& text) {
    if (action_) {
        action_->setText(ToQString(text));
    }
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
    if (!action_) {
        return;
    }
    action_->setCheckable(checkable_ || checked_);
    action_->setChecked(checked_);
}

void QtMenuItemPeer::SetEnabled(bool enabled) {
    if (action_) {
        action_->setEnabled(enabled);
    }
}

void QtMenuItemPeer::SetVisible(bool visible) {
    if (action_) {
        action_->setVisible(visible);
    }
}

} // namespace vcl::qt
