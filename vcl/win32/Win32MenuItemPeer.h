// The Win32 peer of a menu item: an item of a menu bar or popup menu, found by its command
// identifier, with a popup menu of its own when the item has items.
#pragma once

#include "vcl/Menus.h"
#include "vcl/Peers.h"
#include "vcl/WinTypes.h"

namespace vcl::win32 {

class Win32MenuItemPeer : public backend::MenuItemPeer {
public:
    Win32MenuItemPeer(TMenuItem& item, HMENU menu, UINT id, HMENU submenu, HWND window);
    ~Win32MenuItemPeer() override;

    // Creates the native item (and its subitems) at the end of a menu, and attaches peers.
    static void Build(TMenuItem& item, HMENU menu, HWND window);
    // The command of a menu item was chosen.
    static void Command(UINT id);

    void SetCaption(const String& text) override;
    void SetChecked(bool checked) override;
    // A menu item shows its mark only while checked, whether it can carry one or not.
    void SetCheckable(bool) override {}
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

private:
    // Puts the item back into its menu after the visible items that precede it.
    void Insert();
    // Redraws the menu bar when the item is on it.
    void Refresh() const;

    TMenuItem& item_;
    HMENU menu_;
    UINT id_;
    HMENU submenu_;
    HWND window_;
    bool inMenu_ = true;
    bool checked_ = false;
    bool enabled_ = true;
};

} // namespace vcl::win32
