// The part every Win32 control peer shares: a native window kept in step with one TControl,
// with the font, colours and cursor it is drawn with.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Peers.h"
#include "vcl/WinTypes.h"
#include "vcl/win32/Win32Density.h"

#include <commctrl.h>
#include <string>
#include <type_traits>

namespace vcl::win32 {

// What assistive technology reads of a control beyond what the system's own accessible object
// of its window says: zero or empty members leave the system's answer.
struct AccessibleFacts {
    LONG role = 0;
    // State bits added to and taken from the system's.
    LONG stateOn = 0;
    LONG stateOff = 0;
    std::wstring name;
    std::wstring description;
    // The name of the default action (DoDefaultAction), where the system's object has none.
    std::wstring action;
};

// The window behind a Win32 peer, destroyed with the peer. Every Win32 control peer is one, so
// the window of any control's peer is found through a cross cast from backend::ControlPeer, and
// the peer of one of the program's windows through the window itself.
class Win32WindowPeer {
public:
    explicit Win32WindowPeer(HWND window);
    virtual ~Win32WindowPeer();
    Win32WindowPeer(const Win32WindowPeer&) = delete;
    Win32WindowPeer& operator=(const Win32WindowPeer&) = delete;

    HWND Handle() const { return window_; }
    // Where child controls go: the form's client area, the inside of a group box.
    virtual HWND Container() const { return window_; }

    static Win32WindowPeer& Of(backend::ControlPeer& peer) {
        return dynamic_cast<Win32WindowPeer&>(peer);
    }
    // The peer of one of the program's windows, or nullptr for any other window.
    static Win32WindowPeer* FromHandle(HWND window);

    // A notification the control sent its parent (the code of WM_COMMAND). The peer may be
    // gone when the handler it runs returns.
    virtual void Command(WORD) {}
    // Answers the control's NM_CUSTOMDRAW notification with CDRF_* flags.
    virtual LRESULT CustomDraw(const NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    // How far the control's bold text is struck again to the right (see ControlFont).
    int Overstrike() const { return overstrike_; }
    // Answers WM_CTLCOLOR*: sets the text colour and returns the control's background brush.
    HBRUSH PrepareColors(HDC dc) const;
    // The brush of the control's own colour.
    HBRUSH Background() const { return brush_; }
    TCursor Cursor() const { return cursor_; }

    // The messages a container window handles for the controls in it: their notifications,
    // custom drawing and colours. True when the message was one of them.
    static bool ChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // What assistive technology reads of the control, and its default action where the
    // system's object has none: run once the request that asked for it is answered, and false
    // where the control has none or takes no input now.
    virtual AccessibleFacts Accessible() const;
    virtual bool DoDefaultAction() { return false; }
    // Whether the control takes input: it and its window are enabled.
    bool TakesInput() const;

    // The size of a text in the font: its advance and the font's cell height, in 96-dpi pixels.
    static TSize MeasureText(const String& text, const TFont& font);
    // A fresh identifier for a child control.
    static int NextControlId();

protected:
    void ApplyFont(const TFont& font);
    void ApplyColor(TColor color);
    void ApplyCursor(TCursor cursor) { cursor_ = cursor; }
    // Sets or clears window style bits.
    void SetStyle(LONG_PTR bits, bool on);
    // Repaints the window and everything in it.
    void Repaint() const;
    // The control's help text: its tool tip and its accessible description.
    void ApplyHint(const String& hint);
    // Routes the messages of a system control's window through Intercept first.
    void Subclass();
    // A message for the subclassed window, before its class's own procedure: true when it is
    // answered here, with result.
    virtual bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The procedures under the peer's subclass (the class's own at the bottom), from within
    // Intercept.
    LRESULT CallSystem(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR);

    HWND window_;
    std::wstring hint_;
    HFONT font_ = nullptr;
    int overstrike_ = 0;
    HBRUSH brush_ = nullptr;
    bool ownsBrush_ = false;
    COLORREF textColor_ = 0;
    TCursor cursor_ = TCursor::crDefault;
};

// The control part of a peer interface (backend::ControlPeer or one derived from it),
// implemented on the window; a peer class adds what its own interface asks for.
template <class Interface> class Win32ControlPeer : public Interface, public Win32WindowPeer {
    static_assert(std::is_base_of_v<backend::ControlPeer, Interface>);

public:
    using Win32WindowPeer::Win32WindowPeer;

    void SetBounds(int left, int top, int width, int height) override {
        RECT bounds = ScreenRect(left, top, width, height);
        MoveWindow(Handle(), bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
    }
    void SetCaption(const String& text) override;
    void SetFont(const TFont& font) override { ApplyFont(font); }
    void SetColor(TColor color) override { ApplyColor(color); }
    void SetVisible(bool visible) override { ShowWindow(Handle(), visible ? SW_SHOW : SW_HIDE); }
    void SetEnabled(bool enabled) override { EnableWindow(Handle(), enabled); }
    void SetCursor(TCursor cursor) override { ApplyCursor(cursor); }
    void SetFocus() override;
    bool Focused() const override { return GetFocus() == Handle(); }
    TSize TextExtent(const String& text, const TFont& font) const override {
        return MeasureText(text, font);
    }
    void SetHint(const String& hint) override { ApplyHint(hint); }
};

// Window captions and focus for every control peer.
void SetWindowCaption(HWND window, const String& text);
// Gives a control the focus the way the dialog manager does (so a push button becomes the
// default one that Enter presses).
void FocusControl(HWND control);

template <class Interface> void Win32ControlPeer<Interface>::SetCaption(const String& text) {
    SetWindowCaption(Handle(), text);
}

template <class Interface> void Win32ControlPeer<Interface>::SetFocus() {
    FocusControl(Handle());
}

} // namespace vcl::win32
