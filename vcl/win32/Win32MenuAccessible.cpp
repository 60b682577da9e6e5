/*
 * Answers WM_GETOBJECT for a menu bar with accessibility objects made on demand, one for each bar
 * or popup menu a client reaches. The entry function probes once whether the system serves such
 * objects, and creates the root only if it does not. From the root a client descends through
 * get_accChild, and each popup object holds a reference to the object it came from. Item queries
 * share one reader that asks the native menu afresh, so answers follow its current items and
 * states. A default action goes back to the window as an ordinary menu command.
 */
#include "vcl/win32/Win32MenuAccessible.h"

#include "vcl/win32/Win32Accessible.h"
#include "vcl/win32/Win32MenuItemPeer.h"

#include <string>
#include <utility>

namespace vcl::win32 {

namespace {

struct MenuEntry {
    UINT id = 0;
    UINT type = 0;
    UINT state = 0;
    HMENU submenu = nullptr;
    std::wstring name;
};

// The item of a menu at a child id (its position, counted from 1).
bool ReadItem(HMENU menu, const VARIANT& child, MenuEntry& entry) {
    // Child id 0 means the menu itself and fails here, so callers test IsSelf for it. A handle
    // that is no longer a menu has a count of -1, which rejects every id. With three items, ids 1
    // to 3 pass and become positions 0 to 2.
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > GetMenuItemCount(menu)) {
        return false;
    }
    const UINT position = static_cast<UINT>(child.lVal - 1);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) {
        return false;
    }
    // Without a buffer, the first call only reports the caption's length, terminator excluded. A
    // 5-character caption thus gets 6 characters of room; the second call puts 5 back into cch,
    // and the resize below drops the terminator.
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) {
        return false;
    }
    text.resize(info.cch);
    entry = {info.wID, info.fType, info.fState, info.hSubMenu, ReadableText(text)};
    return true;
}

// A menu bar or popup menu: its items are its children, simple elements; an item's popup menu
// is an object of its own, named after the item.
class MenuAccessible final : public AccessibleObject {
public:
    MenuAccessible(HWND window, HMENU menu, LONG role, std::wstring name, IDispatch* parent)
        : window_(window), menu_(menu), role_(role), name_(std::move(name)), parent_(parent) {
        if (parent_) {
            // Keeps the parent alive while a client holds only the popup object. The parent stores
            // no pointer to its children, so the references cannot form a cycle.
            parent_->AddRef();
        }
    }
    ~MenuAccessible() override {
        if (parent_) {
            parent_->Release();
        }
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        // Only the bar's object has no parent object; its parent is the window itself.
        if (!parent_) {
            return AccessibleObjectFromWindow(window_, OBJID_WINDOW, __uuidof(IDispatch),
                                              reinterpret_cast<void**>(parent));
        }
        parent_->AddRef();
        *parent = parent_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        int items = GetMenuItemCount(menu_);
        *count = items > 0 ? items : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        *object = nullptr;
        MenuEntry entry;
        if (!ReadItem(menu_, child, entry)) {
            return E_INVALIDARG;
        }
        // S_FALSE with a null object marks a simple element: the client goes on asking this object
        // about it, by child id.
        if (!entry.submenu) {
            return S_FALSE;
        }
        *object =
            new MenuAccessible(window_, entry.submenu, ROLE_SYSTEM_MENUPOPUP, entry.name, this);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (IsSelf(child)) {
            return Text(name_, name);
        }
        MenuEntry entry;
        *name = nullptr;
        return ReadItem(menu_, child, entry) ? Text(entry.name, name) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (IsSelf(child)) {
            return Number(role_, role);
        }
        MenuEntry entry;
        if (!ReadItem(menu_, child, entry)) {
            return AccessibleObject::get_accRole(child, role);
        }
        if (entry.type & MFT_SEPARATOR) {
            return Number(ROLE_SYSTEM_SEPARATOR, role);
        }
        return Number(Win32MenuItemPeer::IsCheckable(entry.id) ? ROLE_SYSTEM_CHECKBUTTON
                                                               : ROLE_SYSTEM_MENUITEM,
                      role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        // A disabled window takes no menu commands, so the menu and its items all read as
        // unavailable then, whatever their own state.
        LONG usable = IsWindowEnabled(window_) ? 0 : STATE_SYSTEM_UNAVAILABLE;
        if (IsSelf(child)) {
            return Number(usable, state);
        }
        MenuEntry entry;
        if (!ReadItem(menu_, child, entry)) {
            return AccessibleObject::get_accState(child, state);
        }
        LONG bits = usable;
        // MFS_DISABLED is 3 and covers both MF_GRAYED (1) and MF_DISABLED (2), so an item greyed
        // by either bit matches. A greyed item with a check mark gives 0x1 | 0x10 = 0x11.
        if (entry.state & MFS_DISABLED) {
            bits |= STATE_SYSTEM_UNAVAILABLE;
        }
        if (entry.state & MFS_CHECKED) {
            bits |= STATE_SYSTEM_CHECKED;
        }
        if (entry.state & MFS_HILITE) {
            bits |= STATE_SYSTEM_HOTTRACKED;
        }
        if (entry.submenu) {
            bits |= STATE_SYSTEM_HASPOPUP;
        }
        return Number(bits, state);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        MenuEntry entry;
        *action = nullptr;
        if (IsSelf(child)) {
            return S_FALSE;
        }
        if (!ReadItem(menu_, child, entry)) {
            return E_INVALIDARG;
        }
        if (entry.type & MFT_SEPARATOR) {
            return S_FALSE;
        }
        return Text(entry.submenu ? L"Open" : L"Execute", action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        MenuEntry entry;
        if (!ReadItem(menu_, child, entry)) {
            return IsSelf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
        }
        if (entry.submenu || (entry.type & MFT_SEPARATOR)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // A posted WM_COMMAND bypasses the menu's own check of the item's state, so a greyed item
        // or a disabled window has to be refused here.
        if ((entry.state & MFS_DISABLED) || !IsWindowEnabled(window_)) {
            return E_FAIL;
        }
        // Chosen as from the menu itself, once the request is answered.
        PostMessageW(window_, WM_COMMAND, MAKEWPARAM(entry.id, 0), 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        RECT bounds{};
        bool known = false;
        MenuEntry entry;
        // The bar as a whole takes its rectangle from GetMenuBarInfo, where item 0 stands for the
        // entire bar. A popup menu asked about itself matches none of the branches and ends as an
        // empty rectangle with S_FALSE.
        if (IsSelf(child) && role_ == ROLE_SYSTEM_MENUBAR) {
            MENUBARINFO bar{};
            bar.cbSize = sizeof(bar);
            known = GetMenuBarInfo(window_, OBJID_MENU, 0, &bar);
            bounds = bar.rcBar;
        } else if (ReadItem(menu_, child, entry)) {
            // A popup menu's items have a place only while it shows.
            known = GetMenuItemRect(role_ == ROLE_SYSTEM_MENUBAR ? window_ : nullptr, menu_,
                                    static_cast<UINT>(child.lVal - 1), &bounds);
        } else if (!IsSelf(child)) {
            return E_INVALIDARG;
        }
        if (!known) {
            bounds = {};
        }
        *left = bounds.left;
        *top = bounds.top;
        *width = bounds.right - bounds.left;
        *height = bounds.bottom - bounds.top;
        return known ? S_OK : S_FALSE;
    }

private:
    HWND window_;
    HMENU menu_;
    LONG role_;
    // Copied when the object is made: a later caption change shows in the item's name, but not in
    // a popup object a client already holds.
    std::wstring name_;
    IDispatch* parent_;
};

bool SystemHasMenuObject(HWND window) {
    IAccessible* system = nullptr;
    // The object is created only to see whether the system can, and is released at once.
    if (FAILED(CreateStdAccessibleObject(window, OBJID_MENU, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&system)))) {
        return false;
    }
    system->Release();
    return true;
}

} // namespace

LRESULT MenuObjectResult(HWND window, HMENU bar, WPARAM wParam) {
    // Evaluated for the first window that asks and kept for the rest of the process, since the
    // answer depends on the system rather than on the window.
    static const bool systemServes = SystemHasMenuObject(window);
    if (systemServes) {
        return 0;
    }
    return HandOver(new MenuAccessible(window, bar, ROLE_SYSTEM_MENUBAR, L"", nullptr), wParam);
}

} // namespace vcl::win32
