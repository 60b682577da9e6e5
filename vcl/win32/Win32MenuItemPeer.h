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
    // Whether the item of that command carries a check mark, marked or not.
    static bool IsCheckable(UINT id);

    void SetCaption(const String& text) override;
    void SetChecked(bool checked) override;
    // The item shows its mark only while checked; assistive technology reads a checkable
    // item as a check item either way.
    void SetCheckable(bool checkable) override { checkable_ = checkable; }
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
    bool checkable_ = false;
    bool enabled_ = true;
};

} // namespace vcl::win32
