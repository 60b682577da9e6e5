// The Qt peer of a menu item: an action, with a submenu when the item has items of its own.
#pragma once

#include "vcl/Menus.h"

#include <QPointer>

class QAction;
class QWidget;

namespace vcl::qt {

class QtMenuItemPeer : public backend::MenuItemPeer {
public:
    explicit QtMenuItemPeer(QAction* action) : action_(action) {}

    // Creates the native item (and its subitems) in a menu bar or menu, and attaches peers.
    static void Build(TMenuItem& item, QWidget* container);

    void SetCaption(const String& text) override;
    void SetChecked(bool checked) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

private:
    QPointer<QAction> action_;
};

} // namespace vcl::qt
