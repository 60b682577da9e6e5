/*
 * Ties menu items to native menu entries through a table from command identifier to peer. Build
 * creates entries depth first and attaches a peer to each; a chosen command comes back through
 * Command, which looks up the peer and raises the item's event. Hiding takes the entry out of its
 * menu, so the peer remembers check and enabled state itself and Insert restores them when the
 * item shows again.
 */
#include "vcl/win32/Win32MenuItemPeer.h"

#include "vcl/NativeEvents.h"
#include "vcl/win32/Win32Conversions.h"

#include <map>

namespace vcl::win32 {

namespace {

// Pointers are not owned: the constructor enters a peer and the destructor removes it, so a lookup
// finds only live peers.
std::map<UINT, Win32MenuItemPeer*> items;

UINT NextId() {
    // Command identifiers share WM_COMMAND with the dialog manager's IDOK and IDCANCEL.
    static UINT next = 0x1000;
    while (items.count(next) || next < 0x1000) {
        next = next >= 0xFFFF ? 0x1000 : next + 1;
    }
    return next++;
}

} // namespace

Win32MenuItemPeer::Win32MenuItemPeer(TMenuItem& item, HMENU menu, UINT id, HMENU submenu,
                                     HWND window)
    : item_(item), menu_(menu), id_(id), submenu_(submenu), window_(window) {
    items[id_] = this;
}

Win32MenuItemPeer::~Win32MenuItemPeer() {
    items.erase(id_);
    // The item is gone: so is its command (or its popup menu, with the commands in it).
    if (IsMenu(menu_)) {
        // DeleteMenu destroys the entry's popup menu along with it. A hidden item's popup is
        // attached to nothing, so it has to be destroyed by itself.
        if (inMenu_) {
            DeleteMenu(menu_, id_, MF_BYCOMMAND);
        } else if (submenu_) {
            DestroyMenu(submenu_);
        }
        Refresh();
    }
}

void Win32MenuItemPeer::Build(TMenuItem& item, HMENU menu, HWND window) {
    UINT id = NextId();
    HMENU submenu = nullptr;
    if (!item.Items().empty()) {
        submenu = CreatePopupMenu();
        // The popup is filled before its own entry is inserted, so each level is complete when it
        // is hung into the one above.
        for (TMenuItem* sub : item.Items()) {
            Build(*sub, submenu, window);
        }
    }
    std::wstring caption = ToWide(item.Caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STRING | (submenu ? MIIM_SUBMENU : 0u);
    info.wID = id;
    info.hSubMenu = submenu;
    info.dwTypeData = caption.data();
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
    item.AttachPeer(std::make_unique<Win32MenuItemPeer>(item, menu, id, submenu, window));
}

void Win32MenuItemPeer::Command(UINT id) {
    auto found = items.find(id);
    if (found != items.end()) {
        NativeEvents::MenuCommand(found->second->item_);
    }
}

bool Win32MenuItemPeer::IsCheckable(UINT id) {
    auto found = items.find(id);
    return found != items.end() && found->second->checkable_;
}

void Win32MenuItemPeer::SetCaption(const String& text) {
    std::wstring caption = ToWide(text);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = caption.data();
    // A hidden item has no entry to change; Insert reads the caption from the item when it shows
    // again.
    if (inMenu_) {
        SetMenuItemInfoW(menu_, id_, FALSE, &info);
    }
    Refresh();
}

void Win32MenuItemPeer::SetChecked(bool checked) {
    checked_ = checked;
    if (inMenu_) {
        CheckMenuItem(menu_, id_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

void Win32MenuItemPeer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (inMenu_) {
        EnableMenuItem(menu_, id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
    Refresh();
}

void Win32MenuItemPeer::SetVisible(bool visible) {
    // Without this check, showing a visible item would insert a second entry with the same
    // identifier.
    if (visible == inMenu_) {
        return;
    }
    if (visible) {
        Insert();
    } else {
        // RemoveMenu keeps the popup menu for when the item shows again.
        RemoveMenu(menu_, id_, MF_BYCOMMAND);
        inMenu_ = false;
    }
    Refresh();
}

void Win32MenuItemPeer::Insert() {
    // Counts only the earlier siblings that are in the menu now. With A shown, B hidden and C
    // returning, C goes to position 1, not 2.
    UINT position = 0;
    if (TMenuItem* parent = item_.ParentItem()) {
        for (TMenuItem* sibling : parent->Items()) {
            if (sibling == &item_) {
                break;
            }
            auto* peer = static_cast<Win32MenuItemPeer*>(sibling->Peer());
            if (peer && peer->inMenu_) {
                ++position;
            }
        }
    }
    std::wstring caption = ToWide(item_.Caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | (submenu_ ? MIIM_SUBMENU : 0u);
    info.wID = id_;
    info.hSubMenu = submenu_;
    info.dwTypeData = caption.data();
    // RemoveMenu discarded the old entry with its state, so the new one is given the remembered
    // marks.
    info.fState = (checked_ ? MFS_CHECKED : 0u) | (enabled_ ? 0u : MFS_GRAYED);
    InsertMenuItemW(menu_, position, TRUE, &info);
    inMenu_ = true;
}

void Win32MenuItemPeer::Refresh() const {
    // Only a menu bar is permanently on screen and needs redrawing; a popup menu is drawn when it
    // opens.
    if (IsWindow(window_) && GetMenu(window_) == menu_) {
        DrawMenuBar(window_);
    }
}

} // namespace vcl::win32
