// Win32 peers of the standard controls: the system's BUTTON and STATIC window classes.
#pragma once

#include "vcl/StdCtrls.h"
#include "vcl/win32/Win32ControlPeer.h"

namespace vcl::win32 {

class Win32ButtonPeer : public Win32ControlPeer<backend::ControlPeer> {
public:
    Win32ButtonPeer(TButton& button, HWND parent);
    void Command(WORD code) override;
    LRESULT CustomDraw(const NMCUSTOMDRAW& draw) override;

private:
    TButton& button_;
};

// A static text that reports clicks (SS_NOTIFY), so a label can be a link.
class Win32LabelPeer : public Win32ControlPeer<backend::LabelPeer> {
public:
    Win32LabelPeer(TLabel& label, HWND parent);
    void Command(WORD code) override;
    // The platform's assistive technology names a control after the static text before it in
    // the window order, which the forms' layout gives already; a link answers clicks through
    // SS_NOTIFY, which every label has.
    void SetFocusControl(backend::ControlPeer*) override {}
    void SetLink(bool) override {}

private:
    TLabel& label_;
};

class Win32CheckBoxPeer : public Win32ControlPeer<backend::CheckBoxPeer> {
public:
    Win32CheckBoxPeer(TCheckBox& box, HWND parent);
    void SetChecked(bool checked) override;
    void Command(WORD code) override;

private:
    TCheckBox& box_;
};

// A group box holds the controls placed in it: their notifications and colour requests come
// to it, and it passes them on as the form does.
class Win32GroupBoxPeer : public Win32ControlPeer<backend::ControlPeer> {
public:
    Win32GroupBoxPeer(TGroupBox& box, HWND parent);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace vcl::win32
