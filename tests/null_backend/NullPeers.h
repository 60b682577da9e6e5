// The null backend's peers: each keeps what the layer tells it, as a native object would, and
// shows nothing. NullWidgetSet is the platform itself: the desktop's active window, the
// clock with its timers, and the application's event loop.
#pragma once

#include "tests/null_backend/NullPlatform.h"
#include "vcl/Peers.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vcl::null {

class NullFormPeer;

// The state and behaviour every null control peer shares. It implements no peer interface
// itself: NullPeer<Interface> below puts it under the interface a control's peer must offer.
class NullControlPeer {
public:
    NullControlPeer(TControl& control, ControlKind kind, NullControlPeer* parent);
    virtual ~NullControlPeer();
    NullControlPeer(const NullControlPeer&) = delete;
    NullControlPeer& operator=(const NullControlPeer&) = delete;

    virtual void SetBounds(int left, int top, int width, int height);
    virtual void SetCaption(const String& text);
    virtual void SetFont(const TFont& font);
    virtual void SetColor(TColor color);
    virtual void SetVisible(bool visible);
    virtual void SetEnabled(bool enabled);
    virtual void SetCursor(TCursor cursor);
    virtual void SetFocus();
    virtual bool Focused() const;
    // A fixed-pitch face: each character is half the font's pixel size wide, rounded up, and a
    // line is the pixel size and 2 pixels high.
    virtual TSize TextExtent(const String& text, const TFont& font) const;
    virtual void SetChecked(bool checked);
    virtual void SetHint(const String& hint);

    TControl& Control() const { return control_; }
    const ControlState& State() const { return state_; }
    // The window this control lies on; a form's is itself.
    virtual NullFormPeer* Window() const;
    // Whether input reaches it: shown and enabled, and so is everything it lies in.
    bool TakesInput() const;
    // The check state as the platform flips it on a click, before reporting it.
    bool FlipCheck();

protected:
    ControlState state_;

private:
    // Input and the focus leave a control that is hidden or disabled.
    void LoseFocus();

    TControl& control_;
    NullControlPeer* parent_;
    std::vector<NullControlPeer*> children_;
};

// A null peer offering a peer interface (backend::ControlPeer or one derived from it) over
// the shared control part.
template <class Interface> class NullPeer : public Interface, public NullControlPeer {
    static_assert(std::is_base_of_v<backend::ControlPeer, Interface>);

public:
    using NullControlPeer::NullControlPeer;

    void SetBounds(int left, int top, int width, int height) override {
        NullControlPeer::SetBounds(left, top, width, height);
    }
    void SetCaption(const String& text) override { NullControlPeer::SetCaption(text); }
    void SetFont(const TFont& font) override { NullControlPeer::SetFont(font); }
    void SetColor(TColor color) override { NullControlPeer::SetColor(color); }
    void SetVisible(bool visible) override { NullControlPeer::SetVisible(visible); }
    void SetEnabled(bool enabled) override { NullControlPeer::SetEnabled(enabled); }
    void SetCursor(TCursor cursor) override { NullControlPeer::SetCursor(cursor); }
    void SetFocus() override { NullControlPeer::SetFocus(); }
    bool Focused() const override { return NullControlPeer::Focused(); }
    TSize TextExtent(const String& text, const TFont& font) const override {
        return NullControlPeer::TextExtent(text, font);
    }
    void SetHint(const String& hint) override { NullControlPeer::SetHint(hint); }
};

class NullLabelPeer : public NullPeer<backend::LabelPeer> {
public:
    using NullPeer::NullPeer;
    void SetFocusControl(backend::ControlPeer* control) override;
    void SetLink(bool link) override;
};

// A check box's peer: the control part, and the check state.
class NullCheckBoxPeer : public NullPeer<backend::CheckBoxPeer> {
public:
    using NullPeer::NullPeer;
    void SetChecked(bool checked) override { NullControlPeer::SetChecked(checked); }
};

// A menu bar as built from a menu; its items know whether it is still their form's bar.
struct MenuBar {
    NullFormPeer* form = nullptr; // nullptr once the form has a new bar or is gone
};

class NullMenuItemPeer : public backend::MenuItemPeer {
public:
    explicit NullMenuItemPeer(std::shared_ptr<MenuBar> bar) : bar_(std::move(bar)) {}

    void SetCaption(const String& text) override;
    void SetChecked(bool checked) override;
    void SetCheckable(bool checkable) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

    MenuItemState State() const;
    NullFormPeer* Window() const { return bar_->form; }

private:
    std::shared_ptr<MenuBar> bar_;
    MenuItemState state_;
};

class NullFormPeer : public NullPeer<backend::FormPeer> {
public:
    explicit NullFormPeer(TCustomForm& form);
    ~NullFormPeer() override;

    TCustomForm& Form() const;
    const FormState& WindowState() const { return form_; }
    NullFormPeer* Window() const override { return const_cast<NullFormPeer*>(this); }
    void SetFocusControl(NullControlPeer* control);
    NullControlPeer* FocusControl() const { return focus_; }
    void MarkActive(bool active) { form_.active = active; }

    void SetVisible(bool visible) override;
    void SetFocus() override;
    bool Focused() const override;

    void SetOwner(backend::FormPeer* owner) override;
    void SetPosition(int left, int top) override;
    void SetClientSize(int width, int height) override;
    void SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) override;
    void SetMenu(TMainMenu* menu) override;
    void SetTabOrder(const std::vector<backend::ControlPeer*>& order) override;
    void Show(TWindowState state) override;
    void Activate() override;
    bool HasFocusedControl() const override;

private:
    void BuildItems(TMenuItem& parent);

    FormState form_;
    NullControlPeer* focus_ = nullptr;
    std::shared_ptr<MenuBar> bar_;
};

class NullTimerPeer : public backend::TimerPeer {
public:
    explicit NullTimerPeer(TTimer& timer);
    ~NullTimerPeer() override;
    NullTimerPeer(const NullTimerPeer&) = delete;
    NullTimerPeer& operator=(const NullTimerPeer&) = delete;

    bool Start(unsigned intervalMs) override;
    void Stop() override;

    TTimer& Timer() const { return timer_; }
    const TimerState& State() const { return state_; }
    // Which of the timers due at one time ticks first: the one whose period began first.
    std::uint64_t Order() const { return order_; }
    // The tick at the due time: the next period follows on from it.
    void NextPeriod();

private:
    TTimer& timer_;
    TimerState state_;
    std::uint64_t order_ = 0;
};

class NullApplicationPeer : public backend::ApplicationPeer {
public:
    String ExeName() const override;
    void SetTitle(const String& title) override { title_ = title; }
    void SetIcon(const std::vector<std::uint8_t>& iconFile) override { icon_ = iconFile; }
    // The null platform's locale is the C locale: only ASCII letters have a lower case.
    String LowerCase(const String& text) const override;
    void Run() override;
    void Terminate() override;
    void ShowErrorBox(const String& caption, const String& text) override;

    const String& Title() const { return title_; }
    const std::vector<std::uint8_t>& Icon() const { return icon_; }
    const std::vector<ErrorBox>& ErrorBoxes() const { return errorBoxes_; }
    void Post(std::function<void()> action) { posted_.push_back(std::move(action)); }
    bool Running() const { return running_; }
    RunEnd LastRunEnd() const { return lastEnd_; }
    void Reset();

private:
    String title_;
    std::vector<std::uint8_t> icon_;
    std::vector<ErrorBox> errorBoxes_;
    std::deque<std::function<void()>> posted_;
    bool running_ = false;
    bool quit_ = false;
    RunEnd lastEnd_ = RunEnd::NotRun;
};

class NullWidgetSet : public backend::WidgetSet {
public:
    NullApplicationPeer& Application() override { return application_; }
    std::unique_ptr<backend::FormPeer> CreateForm(TCustomForm& form) override;
    std::unique_ptr<backend::ControlPeer> CreateButton(TButton& button,
                                                       backend::ControlPeer& parent) override;
    std::unique_ptr<backend::LabelPeer> CreateLabel(TLabel& label,
                                                    backend::ControlPeer& parent) override;
    std::unique_ptr<backend::CheckBoxPeer> CreateCheckBox(TCheckBox& box,
                                                          backend::ControlPeer& parent) override;
    std::unique_ptr<backend::ControlPeer> CreateGroupBox(TGroupBox& box,
                                                         backend::ControlPeer& parent) override;
    std::unique_ptr<backend::TimerPeer> CreateTimer(TTimer& timer) override;

    // The desktop's windows: the active one, and the order they were last activated in, so
    // that when the active window goes the one active before it takes over.
    NullFormPeer* ActiveWindow() const { return active_; }
    void Activate(NullFormPeer& window);
    void WindowHidden(NullFormPeer& window);
    void WindowGone(NullFormPeer& window);

    // The clock and its timers.
    std::uint64_t Now() const { return now_; }
    void AdvanceTime(std::uint64_t ms);
    void AddTimer(NullTimerPeer& timer) { timers_.push_back(&timer); }
    void RemoveTimer(NullTimerPeer& timer);
    NullTimerPeer* TimerOf(const TTimer& timer) const;
    // False when this start is one the test made fail.
    bool TakeTimer();
    std::uint64_t NextOrder() { return ++order_; }
    void FailTimerStarts(int count) { failingStarts_ = count; }
    // Back to a fresh platform; only with no timer left to keep a period.
    void Reset();

private:
    NullApplicationPeer application_;
    NullFormPeer* active_ = nullptr;
    std::vector<NullFormPeer*> activations_;
    std::uint64_t now_ = 0;
    std::uint64_t order_ = 0;
    bool advancing_ = false;
    int failingStarts_ = 0;
    std::vector<NullTimerPeer*> timers_;
};

// The backend's one platform.
NullWidgetSet& Platform();

} // namespace vcl::null
