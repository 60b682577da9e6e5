#include "vcl/qt/QtMenuItemPeer.h"

#include "vcl/NativeEvents.h"
#include "vcl/Peers.h"
#include "vcl/qt/QtConversions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vcl::qt {

QtMenuItemPeer::~QtMenuItemPeer() {
    // The item is gone: so is its command (or submenu, with the commands in it).
    delete native_.data();
}

void QtMenuItemPeer::Build(TMenuItem& item, QWidget* container) {
    QAction* action = nullptr;
    QObject* native = nullptr;
    if (!item.Items().empty()) {
        auto* menu = new QMenu(container);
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
            action->setCheckable(item.Checked);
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
    // A check mark shows only while checked, as on the classic menus: no empty box otherwise.
    if (!action_)
        return;
    action_->setCheckable(checked);
    action_->setChecked(checked);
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
