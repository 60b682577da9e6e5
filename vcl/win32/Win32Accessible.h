// The accessible objects (IAccessible) through which assistive technology reads the program's
// windows. The system's own object of a control's window says what the window's class tells it;
// the program's adds what only the layer knows: the label that names a control, its hint, a
// label that is a link. Each answers WM_GETOBJECT for its window.
#pragma once

#include "vcl/WinTypes.h"

#include <oleacc.h>
#include <string>

namespace vcl::win32 {

// Interface identifiers are taken with __uuidof: mingw-w64's oleacc import library defines
// IID_IAccessible as a function, not as the identifier's bytes.

// An IAccessible that passes every question it does not answer itself on to an inner object
// (the system's object of the same window), or, without one, says it has no such property.
class AccessibleObject : public IAccessible {
public:
    // Takes over a reference to inner, which may be nullptr.
    explicit AccessibleObject(IAccessible* inner = nullptr) : inner_(inner) {}
    virtual ~AccessibleObject();
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

protected:
    IAccessible* Inner() const { return inner_; }
    static bool IsSelf(const VARIANT& child) {
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }
    // A text answer: S_FALSE and no string for an empty one.
    static HRESULT Text(const std::wstring& text, BSTR* out);
    static HRESULT Number(LONG value, VARIANT* out);

private:
    LONG references_ = 1;
    IAccessible* inner_;
};

// A caption or menu item text as it reads: the & that marks a mnemonic out (&& stands for &),
// and nothing from a tab on (where a menu item shows its shortcut).
std::wstring ReadableText(const std::wstring& text);

// Sets COM up on the program's thread the first time it is needed; false where it cannot be.
bool ComReady();
// Hands an object to the asker of WM_GETOBJECT and lets go of the caller's reference: the
// result to return, 0 where the object could not be handed over.
LRESULT HandOver(AccessibleObject* object, WPARAM wParam);
// The answer to WM_GETOBJECT for the client object of one of the program's controls: the
// system's object with what the control's peer adds, or 0 where none can be made.
LRESULT AccessibleObjectResult(HWND control, WPARAM wParam);

} // namespace vcl::win32
