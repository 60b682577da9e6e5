#include "vcl/win32/Win32StdCtrlPeers.h"

#include "vcl/NativeEvents.h"
#include "vcl/win32/Win32Accessible.h"
#include "vcl/win32/Win32Overstrike.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vcl::win32 {

namespace {

HWND CreateControl(const wchar_t* windowClass, DWORD style, HWND parent, DWORD exStyle = 0) {
    return CreateWindowExW(
        exStyle, windowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Win32WindowPeer::NextControlId())),
        GetModuleHandleW(nullptr), nullptr);
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A control's own caption followed by the text of the label that names it: "E, 1-я струна".
// Empty, so that the system's name stands, where no label names the control.
std::wstring NameWithLabel(HWND control) {
    std::wstring label = Win32LabelPeer::NameOf(control);
    if (label.empty()) {
        return label;
    }
    std::wstring own = ReadableText(WindowText(control));
    return own.empty() ? label : own + L", " + label;
}

// The dialog manager's Tab follows the order of the windows: the links go after every other
// control of their parent (the ones in tab order come first), in the order they stand on
// screen, top to bottom and left to right.
void OrderLinks(HWND parent) {
    std::vector<std::pair<POINT, HWND>> links;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        auto* label = dynamic_cast<Win32LabelPeer*>(Win32WindowPeer::FromHandle(child));
        if (label && label->IsLink()) {
            RECT bounds;
            GetWindowRect(child, &bounds);
            links.push_back({{bounds.left, bounds.top}, child});
        }
    }
    std::stable_sort(links.begin(), links.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    for (const auto& link : links) {
        SetWindowPos(link.second, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

bool NoModifiers() {
    return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

} // namespace

Win32ButtonPeer::Win32ButtonPeer(TButton& button, HWND parent)
    : Win32ControlPeer(CreateControl(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, parent)),
      button_(button) {
    Subclass();
}

void Win32ButtonPeer::Command(WORD code) {
    if (code == BN_CLICKED) {
        NativeEvents::ButtonClick(button_);
    }
}

LRESULT Win32ButtonPeer::CustomDraw(const NMCUSTOMDRAW& draw) {
    return OverstrikeButtonCaption(draw, Overstrike());
}

AccessibleFacts Win32ButtonPeer::Accessible() const {
    AccessibleFacts facts = Win32WindowPeer::Accessible();
    facts.role = ROLE_SYSTEM_PUSHBUTTON;
    facts.name = NameWithLabel(Handle());
    facts.action = L"Press";
    return facts;
}

bool Win32ButtonPeer::DoDefaultAction() {
    return TakesInput() && PostMessageW(Handle(), BM_CLICK, 0, 0);
}

Win32LabelPeer::Win32LabelPeer(TLabel& label, HWND parent)
    : Win32ControlPeer(
          CreateControl(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, parent)),
      label_(label) {
    OverstrikeStaticText(Handle());
    Subclass();
}

void Win32LabelPeer::Command(WORD code) {
    if (code == STN_CLICKED) {
        NativeEvents::LabelClick(label_);
    }
}

void Win32LabelPeer::SetFocusControl(backend::ControlPeer* control) {
    names_ = control ? Of(*control).Handle() : nullptr;
}

void Win32LabelPeer::SetLink(bool link) {
    link_ = link;
    // Each link is a group of its own: the arrow keys do not move the focus onto the labels
    // beside it.
    SetStyle(WS_TABSTOP, link);
    SetStyle(WS_GROUP, true);
    OrderLinks(GetParent(Handle()));
}

namespace {

struct LabelSearch {
    HWND control;
    HWND label;
};

BOOL CALLBACK FindLabelOf(HWND child, LPARAM lParam) {
    auto* search = reinterpret_cast<LabelSearch*>(lParam);
    if (Win32LabelPeer::Names(child, search->control)) {
        search->label = child;
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool Win32LabelPeer::Names(HWND label, HWND control) {
    auto* peer = dynamic_cast<Win32LabelPeer*>(FromHandle(label));
    return peer && peer->names_ == control;
}

std::wstring Win32LabelPeer::NameOf(HWND control) {
    LabelSearch search{control, nullptr};
    EnumChildWindows(GetAncestor(control, GA_ROOT), &FindLabelOf,
                     reinterpret_cast<LPARAM>(&search));
    return search.label ? WindowText(search.label) : std::wstring();
}

AccessibleFacts Win32LabelPeer::Accessible() const {
    AccessibleFacts facts = Win32WindowPeer::Accessible();
    if (link_) {
        facts.role = ROLE_SYSTEM_LINK;
        facts.stateOn = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_LINKED;
        facts.action = L"Jump";
    } else {
        facts.role = ROLE_SYSTEM_STATICTEXT;
        facts.stateOn = STATE_SYSTEM_READONLY;
        facts.stateOff = STATE_SYSTEM_FOCUSABLE;
    }
    return facts;
}

bool Win32LabelPeer::DoDefaultAction() {
    // Pressed as a click presses it: the label's notification to its parent.
    HWND window = Handle();
    return link_ && TakesInput() &&
           PostMessageW(GetParent(window), WM_COMMAND,
                        MAKEWPARAM(GetDlgCtrlID(window), STN_CLICKED),
                        reinterpret_cast<LPARAM>(window));
}

bool Win32LabelPeer::Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!link_) {
        return Win32WindowPeer::Intercept(message, wParam, lParam, result);
    }
    switch (message) {
    case WM_KEYDOWN:
        // Space presses a focused link once, however long it is held.
        if (wParam == VK_SPACE && !(lParam & (1 << 30)) && NoModifiers()) {
            result = 0;
            // Nothing may follow: the handler may free the label.
            NativeEvents::LabelClick(label_);
            return true;
        }
        return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        result = CallSystem(message, wParam, lParam);
        InvalidateRect(Handle(), nullptr, TRUE);
        return true;
    case WM_PAINT:
        result = CallSystem(message, wParam, lParam);
        if (GetFocus() == Handle()) {
            DrawFocus();
        }
        return true;
    default:
        return Win32WindowPeer::Intercept(message, wParam, lParam, result);
    }
}

void Win32LabelPeer::DrawFocus() const {
    // Hidden where the desktop shows focus cues only once the keyboard is used.
    if (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) {
        return;
    }
    RECT client;
    GetClientRect(Handle(), &client);
    HDC dc = GetDC(Handle());
    DrawFocusRect(dc, &client);
    ReleaseDC(Handle(), dc);
}

Win32CheckBoxPeer::Win32CheckBoxPeer(TCheckBox& box, HWND parent)
    : Win32ControlPeer(CreateControl(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, parent)), box_(box) {
    Subclass();
}

void Win32CheckBoxPeer::SetChecked(bool checked) {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32CheckBoxPeer::Command(WORD code) {
    // The box has flipped its mark itself: report the state it shows now.
    if (code == BN_CLICKED) {
        NativeEvents::CheckBoxToggle(box_,
                                     SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
}

AccessibleFacts Win32CheckBoxPeer::Accessible() const {
    AccessibleFacts facts = Win32WindowPeer::Accessible();
    facts.role = ROLE_SYSTEM_CHECKBUTTON;
    facts.name = NameWithLabel(Handle());
    if (SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        facts.stateOn = STATE_SYSTEM_CHECKED;
        facts.action = L"Uncheck";
    } else {
        facts.stateOff = STATE_SYSTEM_CHECKED;
        facts.action = L"Check";
    }
    return facts;
}

bool Win32CheckBoxPeer::DoDefaultAction() {
    return TakesInput() && PostMessageW(Handle(), BM_CLICK, 0, 0);
}

Win32GroupBoxPeer::Win32GroupBoxPeer(TGroupBox&, HWND parent)
    // WS_EX_CONTROLPARENT: Tab goes into the box's controls as into the form's.
    : Win32ControlPeer(CreateControl(L"BUTTON", BS_GROUPBOX, parent, WS_EX_CONTROLPARENT)) {
    Subclass();
}

AccessibleFacts Win32GroupBoxPeer::Accessible() const {
    AccessibleFacts facts = Win32WindowPeer::Accessible();
    facts.role = ROLE_SYSTEM_GROUPING;
    facts.stateOff = STATE_SYSTEM_FOCUSABLE;
    return facts;
}

bool Win32GroupBoxPeer::Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (ChildMessage(message, wParam, lParam, result)) {
        return true;
    }
    // The form clips its children, so the inside of the box is the box's to fill, in its colour.
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(Handle(), &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Background());
        result = 1;
        return true;
    }
    return Win32WindowPeer::Intercept(message, wParam, lParam, result);
}

} // namespace vcl::win32
