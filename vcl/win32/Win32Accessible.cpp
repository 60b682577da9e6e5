/*
 * Answers assistive technology's questions about a control by layering the peer's facts over the
 * system's accessible object. AccessibleObjectResult() wraps the system's object in a
 * ControlAccessible, and HandOver() passes that to the asker and drops the creator's reference.
 * From then on the asker's references keep the object alive, possibly longer than the control. A
 * question goes to ControlAccessible first where it overrides the method, and otherwise through
 * AccessibleObject to the inner object.
 */
#include "vcl/win32/Win32Accessible.h"

#include "vcl/win32/Win32ControlPeer.h"

namespace vcl::win32 {

namespace {

// The system's object of a control's client area with what the control's peer adds, read
// from the peer at each question: the object may outlive the control, and then says only
// what the system's does.
class ControlAccessible final : public AccessibleObject {
public:
    // Takes over the caller's reference to system; the base class destructor releases it.
    ControlAccessible(HWND window, IAccessible* system)
        : AccessibleObject(system), window_(window) {}

    // The peer's name wins if it has one. An empty name, a question about a child element or a
    // control that is gone falls back to the system's answer.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        AccessibleFacts facts;
        if (Read(child, facts) && !facts.name.empty()) {
            return Text(facts.name, name);
        }
        return AccessibleObject::get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        AccessibleFacts facts;
        if (Read(child, facts) && !facts.description.empty()) {
            return Text(facts.description, description);
        }
        return AccessibleObject::get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        AccessibleFacts facts;
        // A role of 0 means the peer has none of its own to report.
        if (Read(child, facts) && facts.role) {
            return Number(facts.role, role);
        }
        return AccessibleObject::get_accRole(child, role);
    }
    // Starts from the system's bits, adds stateOn, then clears stateOff, so a bit in both ends up
    // off. For example, system 0x4 with stateOn 0x1 and stateOff 0x4 gives 0x1.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        HRESULT result = AccessibleObject::get_accState(child, state);
        AccessibleFacts facts;
        if (!Read(child, facts)) {
            return result;
        }
        // A failed or non-integer system answer counts as no bits, so the peer's states are still
        // reported.
        LONG bits = SUCCEEDED(result) && state->vt == VT_I4 ? state->lVal : 0;
        return Number((bits | facts.stateOn) & ~facts.stateOff, state);
    }
    // The system's default action where it has one; the peer's otherwise.
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        HRESULT result = AccessibleObject::get_accDefaultAction(child, action);
        // Success with an empty string counts as having no action, so the peer gets its turn.
        if (result == S_OK && *action && SysStringLen(*action)) {
            return result;
        }
        AccessibleFacts facts;
        if (!Read(child, facts) || facts.action.empty()) {
            return result;
        }
        // An empty answer can still be an allocated string; it is freed before the pointer is
        // overwritten. Freeing a null string does nothing.
        SysFreeString(*action);
        return Text(facts.action, action);
    }
    // The peer acts only when the system's object fails to, so an action is not carried out twice.
    // If neither acts, the caller gets the system's error code.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        HRESULT result = AccessibleObject::accDoDefaultAction(child);
        if (SUCCEEDED(result)) {
            return result;
        }
        Win32WindowPeer* peer = IsSelf(child) ? Win32WindowPeer::FromHandle(window_) : nullptr;
        return peer && peer->DoDefaultAction() ? S_OK : result;
    }

private:
    // What the control's peer adds, when the question is about the control itself and the
    // control is still there.
    bool Read(const VARIANT& child, AccessibleFacts& facts) const {
        Win32WindowPeer* peer = IsSelf(child) ? Win32WindowPeer::FromHandle(window_) : nullptr;
        if (peer) {
            facts = peer->Accessible();
        }
        return peer != nullptr;
    }

    // Kept as a handle and looked up again at each question, because a stored peer pointer would
    // dangle once the control is destroyed.
    HWND window_;
};

} // namespace

AccessibleObject::~AccessibleObject() {
    if (inner_) {
        inner_->Release();
    }
}

// All three interfaces lie on one inheritance line, so they share a single pointer, and asking for
// IUnknown gives the same identity each time, as COM requires.
HRESULT AccessibleObject::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleObject::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

// Returns the decremented value held in the local variable, since references_ no longer exists
// after the delete. The count starts at 1 for the creator, so the object must live on the heap.
ULONG AccessibleObject::Release() {
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

// Assistive technology reads IAccessible through its own interface, not through IDispatch.
HRESULT AccessibleObject::GetTypeInfoCount(UINT* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT AccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
    return E_NOTIMPL;
}

// Without an inner object, this and the other get_ methods below still set their out value before
// returning, so the asker does not read leftover data.
HRESULT AccessibleObject::get_accParent(IDispatch** parent) {
    if (inner_) {
        return inner_->get_accParent(parent);
    }
    *parent = nullptr;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accChildCount(LONG* count) {
    if (inner_) {
        return inner_->get_accChildCount(count);
    }
    *count = 0;
    return S_OK;
}

// An object without an inner one reports zero children, so any child asked for is an invalid
// argument.
HRESULT AccessibleObject::get_accChild(VARIANT child, IDispatch** object) {
    if (inner_) {
        return inner_->get_accChild(child, object);
    }
    *object = nullptr;
    return E_INVALIDARG;
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR* name) {
    if (inner_) {
        return inner_->get_accName(child, name);
    }
    *name = nullptr;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR* value) {
    if (inner_) {
        return inner_->get_accValue(child, value);
    }
    *value = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR* description) {
    if (inner_) {
        return inner_->get_accDescription(child, description);
    }
    *description = nullptr;
    return S_FALSE;
}

// Without an inner object role and state are errors, not just absent: a derived class used that
// way has to override both.
HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
    if (inner_) {
        return inner_->get_accRole(child, role);
    }
    role->vt = VT_EMPTY;
    return E_INVALIDARG;
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* state) {
    if (inner_) {
        return inner_->get_accState(child, state);
    }
    state->vt = VT_EMPTY;
    return E_INVALIDARG;
}

HRESULT AccessibleObject::get_accHelp(VARIANT child, BSTR* help) {
    if (inner_) {
        return inner_->get_accHelp(child, help);
    }
    *help = nullptr;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
    if (inner_) {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    *file = nullptr;
    *topic = -1;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (inner_) {
        return inner_->get_accKeyboardShortcut(child, shortcut);
    }
    *shortcut = nullptr;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accFocus(VARIANT* child) {
    if (inner_) {
        return inner_->get_accFocus(child);
    }
    child->vt = VT_EMPTY;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accSelection(VARIANT* children) {
    if (inner_) {
        return inner_->get_accSelection(children);
    }
    children->vt = VT_EMPTY;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (inner_) {
        return inner_->get_accDefaultAction(child, action);
    }
    *action = nullptr;
    return S_FALSE;
}

HRESULT AccessibleObject::accSelect(LONG flags, VARIANT child) {
    return inner_ ? inner_->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                      VARIANT child) {
    if (inner_) {
        return inner_->accLocation(left, top, width, height, child);
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (inner_) {
        return inner_->accNavigate(direction, start, end);
    }
    end->vt = VT_EMPTY;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (inner_) {
        return inner_->accHitTest(x, y, child);
    }
    child->vt = VT_EMPTY;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
    return inner_ ? inner_->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
}

// Refused even when there is an inner object: unlike the questions above, changes to name and
// value are not passed on.
HRESULT AccessibleObject::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}

HRESULT AccessibleObject::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}

// The asker owns the returned string and frees it. Passing the length keeps text after an embedded
// null character.
HRESULT AccessibleObject::Text(const std::wstring& text, BSTR* out) {
    if (text.empty()) {
        *out = nullptr;
        return S_FALSE;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::Number(LONG value, VARIANT* out) {
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

// "&Open && Close", a tab and "Ctrl+O" give "Open & Close": the first & is skipped and the O kept,
// the pair yields its second &, and the tab ends the loop.
std::wstring ReadableText(const std::wstring& text) {
    std::wstring readable;
    for (std::size_t i = 0; i < text.size() && text[i] != L'\t'; ++i) {
        // The increment inside the condition steps to the character after the &, which is then
        // copied as it is. A lone & at the end has none and is dropped.
        if (text[i] == L'&' && ++i == text.size()) {
            break;
        }
        readable += text[i];
    }
    return readable;
}

bool ComReady() {
    // An apartment of the thread that runs the windows: calls from assistive technology come
    // in through its message loop. The program never leaves it.
    static const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE means the thread already runs COM in the other threading mode, which
    // still makes it usable. The static keeps the first call's result, so later calls do not
    // initialise again.
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
}

// Takes over the caller's reference in every case, so the object must not be used afterwards.
// LresultFromObject takes what references it needs, which is why the release comes after it; if
// the hand-over failed, that release normally destroys the object.
LRESULT HandOver(AccessibleObject* object, WPARAM wParam) {
    LRESULT result = ComReady() ? LresultFromObject(__uuidof(IAccessible), wParam, object) : 0;
    object->Release();
    // A failure comes back as a negative error code, which must not reach the asker as if it were
    // an object.
    return result > 0 ? result : 0;
}

LRESULT AccessibleObjectResult(HWND control, WPARAM wParam) {
    IAccessible* system = nullptr;
    if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&system)))) {
        return 0;
    }
    // A new object is made for each request. It starts with one reference, which HandOver() gives
    // up.
    return HandOver(new ControlAccessible(control, system), wParam);
}

} // namespace vcl::win32
