/*
 * Keeps the menu tree and carries each item's state to its native peer. Property changes reach the
 * peer through OnChange once AttachPeer has run; before that they stay in the properties alone. A
 * stored definition fills the tree through InsertChild, which ends in Add for both the main menu
 * and nested items. Tree links are plain pointers in both directions, so Add and the destructor
 * must keep items_ and parent_ in agreement.
 */
#include "vcl/Menus.h"

#include "vcl/Definition.h"
#include "vcl/Peers.h"
#include "vcl/PropertyTable.h"

#include <algorithm>

namespace vcl {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    Caption.OnChange([this] {
        if (peer_) {
            peer_->SetCaption(Caption);
        }
    });
    Checked.OnChange([this] {
        if (peer_) {
            peer_->SetChecked(Checked);
        }
    });
    Checkable.OnChange([this] {
        if (peer_) {
            peer_->SetCheckable(Checkable);
        }
    });
    Enabled.OnChange([this] {
        if (peer_) {
            peer_->SetEnabled(Enabled);
        }
    });
    Visible.OnChange([this] {
        if (peer_) {
            peer_->SetVisible(Visible);
        }
    });
}

TMenuItem::~TMenuItem() {
    // Child items are unlinked, not deleted; with parent_ cleared, one that outlives this item
    // won't reach into the freed list from its own destructor.
    for (TMenuItem* item : items_) {
        item->parent_ = nullptr;
    }
    if (parent_) {
        auto& list = parent_->items_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TMenuItem::Add(TMenuItem& item) {
    // Checked before either link changes, so a refused item stays where it was.
    if (item.parent_) {
        throw Exception("Menu item '" + item.Name + "' is inserted twice");
    }
    item.parent_ = this;
    items_.push_back(&item);
}

void TMenuItem::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TMenuItem::AttachPeer(std::unique_ptr<backend::MenuItemPeer> peer) {
    peer_ = std::move(peer);
    // OnChange reports only later changes, so the new peer, which must not be null, is given all
    // current values here.
    peer_->SetCaption(Caption);
    peer_->SetCheckable(Checkable);
    peer_->SetChecked(Checked);
    peer_->SetEnabled(Enabled);
    peer_->SetVisible(Visible);
}

const TPropertyTable& TMenuItem::Properties() const {
    static const auto table =
        TProperties<TMenuItem>(TComponent::Properties())
            .Value("Caption", &TMenuItem::Caption, &TDefinitionValue::AsString)
            .Custom("Checked",
                    [](TMenuItem& item, const TDefinitionValue& value, TPropertyReader&) {
                        item.Checked = value.AsBoolean();
                        // Set explicitly because a stored False equals the default of Checked and
                        // so triggers no notification.
                        item.Checkable = true;
                    })
            .Value("Enabled", &TMenuItem::Enabled, &TDefinitionValue::AsBoolean)
            .Value("Visible", &TMenuItem::Visible, &TDefinitionValue::AsBoolean)
            .Handler("OnClick", &TMenuItem::OnClick);
    return table;
}

void TMenuItem::InsertChild(TComponent& child) {
    auto* item = dynamic_cast<TMenuItem*>(&child);
    if (!item) {
        throw EReadError(child.ClassName() + " cannot be placed in a menu");
    }
    Add(*item);
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner) {}

const TPropertyTable& TMainMenu::Properties() const {
    // The design-time position of the menu's icon: not shown at run time.
    static const auto table = TProperties<TMainMenu>(TComponent::Properties())
                                  .DesignerOnly("Left", &TDefinitionValue::AsInteger)
                                  .DesignerOnly("Top", &TDefinitionValue::AsInteger);
    return table;
}

void TMainMenu::InsertChild(TComponent& child) {
    // Top-level items therefore have root_ as their ParentItem, not nullptr.
    root_.InsertChild(child);
}

} // namespace vcl
