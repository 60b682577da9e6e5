// The main menu and its items.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Property.h"

#include <memory>
#include <vector>

namespace vcl {

namespace backend {
class MenuItemPeer;
}

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    // Leaves its parent item's list; its native item goes with its peer.
    ~TMenuItem() override;
    String ClassName() const override { return "TMenuItem"; }

    TProperty<String> Caption;
    TProperty<bool> Checked{false};
    // Whether the item is a check item: the definition gives it a Checked value, marked or
    // not. Assistive technology reports such an item as checkable.
    TProperty<bool> Checkable{false};
    TProperty<bool> Enabled{true};
    TProperty<bool> Visible{true};
    TNotifyEvent OnClick;

    const std::vector<TMenuItem*>& Items() const { return items_; }
    TMenuItem* ParentItem() const { return parent_; }
    void Add(TMenuItem& item);

    // Runs OnClick, as choosing the command does.
    virtual void Click();

    // The backend gives each item its native counterpart when it builds the menu bar.
    void AttachPeer(std::unique_ptr<backend::MenuItemPeer> peer);
    backend::MenuItemPeer* Peer() const { return peer_.get(); }

    const TPropertyTable& Properties() const override;
    void InsertChild(TComponent& child) override;

private:
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    std::unique_ptr<backend::MenuItemPeer> peer_;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    String ClassName() const override { return "TMainMenu"; }

    // The top-level items, in display order.
    TMenuItem& Items() { return root_; }
    const TMenuItem& Items() const { return root_; }

    const TPropertyTable& Properties() const override;
    void InsertChild(TComponent& child) override;

private:
    TMenuItem root_{nullptr};
};

} // namespace vcl
