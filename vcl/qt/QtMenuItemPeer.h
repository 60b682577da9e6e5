// The Qt peer of a menu item: an action, with a submenu when the item has items of its own.
#pragma once

#include "vcl/Menus.h"
#include "vcl/Peers.h"

#include <QPointer>

class QAction;
class QWidget;

namespace vcl::qt {

class QtMenuItemPeer : public backend::MenuItemPeer {
public:
    // The action shows the item; native is what the peer deletes with it: the action, or the
    // submenu whose action it is.
    QtMenuItemPeer(QAction* action, QObject* native) : action_(action), native_(native) {}
    ~QtMenuItemPeer() override;

    // Creates the native item (and its subitems) in a menu bar or menu, and attaches peers.
    static void Build(TMenuItem& item, QWidget* container);

    void SetCaption(const String& text) override;
    void SetChecked(bool checked) override;
    void SetCheckable(bool checkable) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

private:
    void ApplyCheck();

    QPointer<QAction> action_;
    QPointer<QObject> native_;
    bool checked_ = false;
    bool checkable_ = false;
};

} // namespace vcl::qt
