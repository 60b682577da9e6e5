#include "vcl/win32/Win32StdCtrlPeers.h"

#include "vcl/NativeEvents.h"
#include "vcl/win32/Win32Overstrike.h"

namespace vcl::win32 {

namespace {

HWND CreateControl(const wchar_t* windowClass, DWORD style, HWND parent, DWORD exStyle = 0) {
    return CreateWindowExW(
        exStyle, windowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Win32WindowPeer::NextControlId())),
        GetModuleHandleW(nullptr), nullptr);
}

// The system's BUTTON window procedure, under the group boxes' own.
WNDPROC buttonWindowProc = nullptr;

} // namespace

Win32ButtonPeer::Win32ButtonPeer(TButton& button, HWND parent)
    : Win32ControlPeer(CreateControl(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, parent)),
      button_(button) {}

void Win32ButtonPeer::Command(WORD code) {
    if (code == BN_CLICKED)
        NativeEvents::ButtonClick(button_);
}

LRESULT Win32ButtonPeer::CustomDraw(const NMCUSTOMDRAW& draw) {
    return OverstrikeButtonCaption(draw, Overstrike());
}

Win32LabelPeer::Win32LabelPeer(TLabel& label, HWND parent)
    : Win32ControlPeer(
          CreateControl(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, parent)),
      label_(label) {
    OverstrikeStaticText(Handle());
}

void Win32LabelPeer::Command(WORD code) {
    if (code == STN_CLICKED)
        NativeEvents::LabelClick(label_);
}

Win32CheckBoxPeer::Win32CheckBoxPeer(TCheckBox& box, HWND parent)
    : Win32ControlPeer(CreateControl(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, parent)), box_(box) {}

void Win32CheckBoxPeer::SetChecked(bool checked) {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32CheckBoxPeer::Command(WORD code) {
    // The box has flipped its mark itself: report the state it shows now.
    if (code == BN_CLICKED)
        NativeEvents::CheckBoxToggle(box_,
                                     SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
}

Win32GroupBoxPeer::Win32GroupBoxPeer(TGroupBox&, HWND parent)
    // WS_EX_CONTROLPARENT: Tab goes into the box's controls as into the form's.
    : Win32ControlPeer(CreateControl(L"BUTTON", BS_GROUPBOX, parent, WS_EX_CONTROLPARENT)) {
    auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32GroupBoxPeer::WindowProc)));
    if (!buttonWindowProc)
        buttonWindowProc = previous;
}

LRESULT CALLBACK Win32GroupBoxPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    LRESULT result = 0;
    if (ChildMessage(message, wParam, lParam, result))
        return result;
    // The form clips its children, so the inside of the box is the box's to fill, in its colour.
    if (message == WM_ERASEBKGND) {
        if (Win32WindowPeer* peer = FromHandle(window)) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, peer->Background());
            return 1;
        }
    }
    return CallWindowProcW(buttonWindowProc, window, message, wParam, lParam);
}

} // namespace vcl::win32
