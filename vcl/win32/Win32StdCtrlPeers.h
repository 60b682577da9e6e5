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
    AccessibleFacts Accessible() const override;
    bool DoDefaultAction() override;

private:
    TButton& button_;
};

// A static text that reports clicks (SS_NOTIFY). A link is in the tab order: Space presses it,
// Enter too (through the form's DM_GETDEFID), and it shows the focus with a focus rectangle.
class Win32LabelPeer : public Win32ControlPeer<backend::LabelPeer> {
public:
    Win32LabelPeer(TLabel& label, HWND parent);
    void Command(WORD code) override;
    void SetFocusControl(backend::ControlPeer* control) override;
    void SetLink(bool link) override;
    AccessibleFacts Accessible() const override;
    bool DoDefaultAction() override;

    bool IsLink() const { return link_; }
    // The text of the label that names a control (its FocusControl), or an empty one.
    static std::wstring NameOf(HWND control);
    // Whether a window is a label that names the control.
    static bool Names(HWND label, HWND control);

private:
    bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void DrawFocus() const;

    TLabel& label_;
    HWND names_ = nullptr;
    bool link_ = false;
};

class Win32CheckBoxPeer : public Win32ControlPeer<backend::CheckBoxPeer> {
public:
    Win32CheckBoxPeer(TCheckBox& box, HWND parent);
    void SetChecked(bool checked) override;
    void Command(WORD code) override;
    AccessibleFacts Accessible() const override;
    bool DoDefaultAction() override;

private:
    TCheckBox& box_;
};

// A group box holds the controls placed in it: their notifications and colour requests come
// to it, and it passes them on as the form does.
class Win32GroupBoxPeer : public Win32ControlPeer<backend::ControlPeer> {
public:
    Win32GroupBoxPeer(TGroupBox& box, HWND parent);
    AccessibleFacts Accessible() const override;

private:
    bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

} // namespace vcl::win32
