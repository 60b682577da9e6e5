// The interface between the layer's classes and a platform backend. Each front-end object
// owns all of its state and keeps a peer (its native counterpart) in step with it; the
// backend passes user input back through the entry points of vcl/NativeEvents.h. Exactly one
// backend is linked in and hands out its peers through Backend().
#pragma once

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vcl {

class TButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TTimer;

namespace backend {

// One native control. Positions are 96-dpi pixels in the parent's client area.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void SetCaption(const String& text) = 0;
    virtual void SetFont(const TFont& font) = 0;
    virtual void SetColor(TColor color) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    // The size a text takes in the given font, for controls that size themselves to it.
    virtual TSize TextExtent(const String& text, const TFont& font) const = 0;
    // The control's help text: assistive technology reads it as the control's description,
    // and a backend may show it as the platform's tool tip.
    virtual void SetHint(const String& hint) = 0;
};

class LabelPeer : public ControlPeer {
public:
    // The control the label names (its FocusControl), or nullptr: assistive technology reads
    // the label as that control's name.
    virtual void SetFocusControl(ControlPeer* control) = 0;
    // A label that answers clicks is a link: the keyboard and assistive technology reach it
    // and press it as a mouse click does.
    virtual void SetLink(bool link) = 0;
};

class CheckBoxPeer : public ControlPeer {
public:
    virtual void SetChecked(bool checked) = 0;
};

class MenuItemPeer {
public:
    virtual ~MenuItemPeer() = default;
    virtual void SetCaption(const String& text) = 0;
    virtual void SetChecked(bool checked) = 0;
    // Whether the item is one that carries a check mark, marked or not (for assistive
    // technology; the mark itself shows only while checked).
    virtual void SetCheckable(bool checkable) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// A disabled form (SetEnabled false) takes no mouse or keyboard input, its menu included, and
// looks as it did: only its controls' own Enabled greys them. A close request still reaches it.
class FormPeer : public ControlPeer {
public:
    virtual void SetPosition(int left, int top) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    // Fixed size and which title-bar buttons show.
    virtual void SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) = 0;
    // The window this one belongs to (nullptr for none): the desktop keeps it above its owner,
    // minimises and restores the two together and lists only the owner on the taskbar. While
    // the owner is disabled, the owned window is modal for it.
    virtual void SetOwner(FormPeer* owner) = 0;
    // Builds the native menu bar from the menu's items (each item gets its own peer).
    virtual void SetMenu(TMainMenu* menu) = 0;
    // Focusable controls in tab order.
    virtual void SetTabOrder(const std::vector<ControlPeer*>& order) = 0;
    // Shows the window normal, minimised or maximised, as the platform shows a window in
    // that state; hiding goes through SetVisible.
    virtual void Show(TWindowState state) = 0;
    // Brings the window to the front and gives it the input, where the platform lets a
    // window in its present state have it.
    virtual void Activate() = 0;
    // Whether a control of the window holds (or will get back on activation) the focus.
    virtual bool HasFocusedControl() const = 0;
};

class TimerPeer {
public:
    virtual ~TimerPeer() = default;
    // Starts a fresh period; false when the system has no timer to give.
    virtual bool Start(unsigned intervalMs) = 0;
    virtual void Stop() = 0;
};

class ApplicationPeer {
public:
    virtual ~ApplicationPeer() = default;
    // The running executable's path.
    virtual String ExeName() const = 0;
    virtual void SetTitle(const String& title) = 0;
    // The icon of the taskbar and of every window, as an icon file (.ico).
    virtual void SetIcon(const std::vector<std::uint8_t>& iconFile) = 0;
    // Lower case as the desktop's locale has it.
    virtual String LowerCase(const String& text) const = 0;
    // Dispatches messages until Terminate.
    virtual void Run() = 0;
    virtual void Terminate() = 0;
    // The default exception report: an error box with a caption and a text.
    virtual void ShowErrorBox(const String& caption, const String& text) = 0;
};

class WidgetSet {
public:
    virtual ~WidgetSet() = default;
    virtual ApplicationPeer& Application() = 0;
    virtual std::unique_ptr<FormPeer> CreateForm(TCustomForm& form) = 0;
    virtual std::unique_ptr<ControlPeer> CreateButton(TButton& button, ControlPeer& parent) = 0;
    virtual std::unique_ptr<LabelPeer> CreateLabel(TLabel& label, ControlPeer& parent) = 0;
    virtual std::unique_ptr<CheckBoxPeer> CreateCheckBox(TCheckBox& box, ControlPeer& parent) = 0;
    virtual std::unique_ptr<ControlPeer> CreateGroupBox(TGroupBox& box, ControlPeer& parent) = 0;
    virtual std::unique_ptr<TimerPeer> CreateTimer(TTimer& timer) = 0;
};

// The backend linked into this build.
WidgetSet& Backend();

} // namespace backend
} // namespace vcl
