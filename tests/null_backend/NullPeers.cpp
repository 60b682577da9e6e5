/*
 * Records what the layer tells each window, control, menu item and timer, and plays the parts of a
 * desktop that tests need: focus, activation, a stepped clock and an event loop. Control and menu
 * item setters store the value and count an update, which tests read back through State(). Peers
 * hold plain pointers to one another and to the platform's lists, so each destructor takes its own
 * object out of them. Timers enter the platform's list when built, and AdvanceTime ticks them in
 * order of due time through the events functions. Run works through posted actions in the same
 * way.
 */
#include "tests/null_backend/NullPeers.h"

#include "tests/null_backend/Events.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace vcl::null {

namespace {

// The peer interface and NullControlPeer are unrelated bases that meet only in NullPeer, so
// getting from one to the other takes a dynamic_cast.
NullControlPeer& NullPeerOf(backend::ControlPeer& peer) {
    auto* null = dynamic_cast<NullControlPeer*>(&peer);
    if (!null) {
        throw std::logic_error("a peer of another backend reached the null backend");
    }
    return *null;
}

} // namespace

// --- Controls ---

NullControlPeer::NullControlPeer(TControl& control, ControlKind kind, NullControlPeer* parent)
    : control_(control), parent_(parent) {
    state_.kind = kind;
    if (parent_) {
        parent_->children_.push_back(this);
    }
}

// Parent and child may be destroyed in either order: each clears the other's pointer to it. The
// focus goes first, while parent_ still leads to the window. When a form is destroyed, its own
// part is already gone here, so Window() is the base version and, with no parent, gives nullptr.
NullControlPeer::~NullControlPeer() {
    LoseFocus();
    for (NullControlPeer* child : children_) {
        child->parent_ = nullptr;
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void NullControlPeer::SetBounds(int left, int top, int width, int height) {
    state_.bounds = {left, top, width, height};
    ++state_.updates;
}

void NullControlPeer::SetCaption(const String& text) {
    state_.caption = text;
    ++state_.updates;
}

void NullControlPeer::SetFont(const TFont& font) {
    state_.font = font;
    ++state_.updates;
}

void NullControlPeer::SetColor(TColor color) {
    state_.color = color;
    ++state_.updates;
}

void NullControlPeer::SetVisible(bool visible) {
    state_.visible = visible;
    ++state_.updates;
    if (!visible) {
        LoseFocus();
    }
}

void NullControlPeer::SetEnabled(bool enabled) {
    state_.enabled = enabled;
    ++state_.updates;
    if (!enabled) {
        LoseFocus();
    }
}

void NullControlPeer::SetCursor(TCursor cursor) {
    state_.cursor = cursor;
    ++state_.updates;
}

void NullControlPeer::SetChecked(bool checked) {
    state_.checked = checked;
    ++state_.updates;
}

void NullControlPeer::SetHint(const String& hint) {
    state_.hint = hint;
    ++state_.updates;
}

// Keeps the layer's control rather than its peer, so that a test can compare it with the form's
// own members. A null control clears the link.
void NullLabelPeer::SetFocusControl(backend::ControlPeer* control) {
    state_.focusControl = control ? &NullPeerOf(*control).Control() : nullptr;
    ++state_.updates;
}

void NullLabelPeer::SetLink(bool link) {
    state_.link = link;
    ++state_.updates;
}

void NullControlPeer::SetFocus() {
    // A hidden or disabled control takes no focus, as on any platform.
    if (!state_.visible || !state_.enabled) {
        return;
    }
    // The window remembers the focus even while another window is active, and taking it does not
    // activate the window. Focused() turns true only when both hold.
    if (NullFormPeer* window = Window()) {
        window->SetFocusControl(this);
    }
}

bool NullControlPeer::Focused() const {
    NullFormPeer* window = Window();
    return window && window == Platform().ActiveWindow() && window->FocusControl() == this;
}

TSize NullControlPeer::TextExtent(const String& text, const TFont& font) const {
    int characters = 0;
    for (char c : text) {
        // Text is UTF-8: continuation bytes have the form 10xxxxxx and are passed over, so a
        // two-byte Cyrillic letter counts as one character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++characters;
        }
    }
    // At a pixel size of 11 a character is (11 + 1) / 2 = 6 wide, so three characters measure 18
    // by 13.
    return {characters * ((font.PixelSize() + 1) / 2), font.PixelSize() + 2};
}

NullFormPeer* NullControlPeer::Window() const {
    return parent_ ? parent_->Window() : nullptr;
}

// The walk starts at the control and ends at its form. Called on a form, as WindowHidden does, it
// checks that form's own flags alone.
bool NullControlPeer::TakesInput() const {
    for (const NullControlPeer* p = this; p; p = p->parent_) {
        if (!p->state_.visible || !p->state_.enabled) {
            return false;
        }
    }
    return true;
}

// Not counted in updates, unlike SetChecked: the change comes from the platform's side and not
// from the layer.
bool NullControlPeer::FlipCheck() {
    state_.checked = !state_.checked;
    return state_.checked;
}

// Clears the window's focus only if this control holds it, so hiding or disabling one control
// leaves the focus of another alone.
void NullControlPeer::LoseFocus() {
    NullFormPeer* window = Window();
    if (window && window->FocusControl() == this) {
        window->SetFocusControl(nullptr);
    }
}

// --- Menu items ---

void NullMenuItemPeer::SetCaption(const String& text) {
    state_.caption = text;
    ++state_.updates;
}

void NullMenuItemPeer::SetChecked(bool checked) {
    state_.checked = checked;
    ++state_.updates;
}

void NullMenuItemPeer::SetCheckable(bool checkable) {
    state_.checkable = checkable;
    ++state_.updates;
}

void NullMenuItemPeer::SetEnabled(bool enabled) {
    state_.enabled = enabled;
    ++state_.updates;
}

void NullMenuItemPeer::SetVisible(bool visible) {
    state_.visible = visible;
    ++state_.updates;
}

MenuItemState NullMenuItemPeer::State() const {
    MenuItemState state = state_;
    // Worked out on each read, since the form drops a bar by clearing the shared MenuBar. Items of
    // an old bar then report false without being told one by one.
    state.onMenuBar = bar_->form != nullptr;
    return state;
}

// --- Forms ---

NullFormPeer::NullFormPeer(TCustomForm& form)
    : NullPeer<backend::FormPeer>(form, ControlKind::Form, nullptr) {
    // A window stays hidden until Show, and the platform refuses to activate it before then.
    state_.visible = false;
}

// Menu item peers can outlive the form through their share of the bar, so the bar must stop
// pointing here. WindowGone has to run in this destructor, while the form's state can still be
// marked inactive.
NullFormPeer::~NullFormPeer() {
    if (bar_) {
        bar_->form = nullptr;
    }
    focus_ = nullptr;
    Platform().WindowGone(*this);
}

TCustomForm& NullFormPeer::Form() const {
    // The cast holds because the constructor accepts nothing but a TCustomForm.
    return static_cast<TCustomForm&>(Control());
}

void NullFormPeer::SetFocusControl(NullControlPeer* control) {
    focus_ = control;
    form_.focus = control ? &control->Control() : nullptr;
}

// Hiding the active window passes activation on to another. Showing a window does not activate it;
// that takes a call to Activate.
void NullFormPeer::SetVisible(bool visible) {
    NullControlPeer::SetVisible(visible);
    if (!visible) {
        Platform().WindowHidden(*this);
    }
}

void NullFormPeer::SetFocus() {
    Activate();
}

bool NullFormPeer::Focused() const {
    return Platform().ActiveWindow() == this;
}

void NullFormPeer::SetOwner(backend::FormPeer* owner) {
    // The downcast relies on NullFormPeer being the one null peer that implements FormPeer.
    form_.owner = owner ? &static_cast<NullFormPeer&>(NullPeerOf(*owner)).Form() : nullptr;
}

void NullFormPeer::SetPosition(int left, int top) {
    state_.bounds.left = left;
    state_.bounds.top = top;
    ++state_.updates;
}

void NullFormPeer::SetClientSize(int width, int height) {
    state_.bounds.width = width;
    state_.bounds.height = height;
    ++state_.updates;
}

void NullFormPeer::SetBorder(bool sizeable, bool minimize, bool maximize, bool systemMenu) {
    form_.sizeable = sizeable;
    form_.minimize = minimize;
    form_.maximize = maximize;
    form_.systemMenu = systemMenu;
}

void NullFormPeer::SetMenu(TMainMenu* menu) {
    // The old bar goes with its items; a new one is built from the menu as it is now.
    if (bar_) {
        bar_->form = nullptr;
    }
    bar_ = nullptr;
    form_.menu = menu;
    if (!menu) {
        return;
    }
    // The bar must exist before BuildItems, which gives each item peer a share of it. Removing a
    // menu returns earlier and so does not count as a build.
    bar_ = std::make_shared<MenuBar>(MenuBar{this});
    ++form_.menuBuilds;
    BuildItems(menu->Items());
}

// Goes depth first, giving an item its peer before the items below it. The menu's root item gets
// none, as only its descendants are visited.
void NullFormPeer::BuildItems(TMenuItem& parent) {
    for (TMenuItem* item : parent.Items()) {
        item->AttachPeer(std::make_unique<NullMenuItemPeer>(bar_));
        BuildItems(*item);
    }
}

void NullFormPeer::SetTabOrder(const std::vector<backend::ControlPeer*>& order) {
    form_.tabOrder.clear();
    for (backend::ControlPeer* peer : order) {
        form_.tabOrder.push_back(&NullPeerOf(*peer).Control());
    }
}

void NullFormPeer::Show(TWindowState state) {
    form_.shownAs = state;
    SetVisible(true);
}

void NullFormPeer::Activate() {
    // A minimised window stays on the taskbar: activating it would restore it.
    if (form_.shownAs == TWindowState::wsMinimized) {
        return;
    }
    Platform().Activate(*this);
}

// True also while the window is inactive, since it asks about the remembered focus and not about
// Focused().
bool NullFormPeer::HasFocusedControl() const {
    return focus_ != nullptr;
}

// --- Timers ---

NullTimerPeer::NullTimerPeer(TTimer& timer) : timer_(timer) {
    Platform().AddTimer(*this);
}

NullTimerPeer::~NullTimerPeer() {
    Platform().RemoveTimer(*this);
}

// Stops first, so a restart that is refused leaves the timer stopped instead of running on its old
// period.
bool NullTimerPeer::Start(unsigned intervalMs) {
    Stop();
    if (!Platform().TakeTimer()) {
        return false;
    }
    // A period of 0 would tick without end at one instant; the platform's shortest is 1 ms.
    state_.interval = std::max(intervalMs, 1u);
    // The period counts from the current time: started at 250 with an interval of 1000, the first
    // tick is due at 1250.
    state_.due = Platform().Now() + state_.interval;
    state_.running = true;
    order_ = Platform().NextOrder();
    return true;
}

void NullTimerPeer::Stop() {
    state_.running = false;
}

void NullTimerPeer::NextPeriod() {
    // Adds to the due time, so ticks keep an even spacing: 1250, 2250, 3250. The new order number
    // puts this timer behind others already waiting for the same instant.
    state_.due += state_.interval;
    order_ = Platform().NextOrder();
}

// --- The application ---

String NullApplicationPeer::ExeName() const {
    // The error_code overload keeps a failed read from throwing; the name is then empty.
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? String() : exe.string();
}

String NullApplicationPeer::LowerCase(const String& text) const {
    String lower = text;
    // Works byte by byte, which leaves UTF-8 letters outside ASCII whole, as none of their bytes
    // falls between A and Z.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

void NullApplicationPeer::Run() {
    if (running_) {
        throw std::logic_error("Run was called while the event loop runs");
    }
    // The guard clears running_ even when an action throws; otherwise every later Run or Reset
    // would be refused. Clearing quit_ at the start keeps a Terminate from an earlier run from
    // ending this one.
    struct Loop {
        NullApplicationPeer& app;
        explicit Loop(NullApplicationPeer& a) : app(a) {
            app.running_ = true;
            app.quit_ = false;
        }
        ~Loop() { app.running_ = false; }
    } loop(*this);
    // Never waits for input: an empty queue ends the loop. Actions posted by a running action are
    // run too, while those left after Terminate stay queued for the next Run.
    while (!quit_ && !posted_.empty()) {
        // Taken off the queue before it runs, so an action that throws is not run again.
        std::function<void()> action = std::move(posted_.front());
        posted_.pop_front();
        events::PostedAction(action);
    }
    // Terminate counts even when it came from the last action and the queue is empty as well.
    lastEnd_ = quit_ ? RunEnd::Terminated : RunEnd::QueueEmpty;
}

void NullApplicationPeer::Terminate() {
    // Ends the running loop; outside it there is nothing to end.
    if (running_) {
        quit_ = true;
    }
}

void NullApplicationPeer::ShowErrorBox(const String& caption, const String& text) {
    errorBoxes_.push_back({caption, text});
}

void NullApplicationPeer::Reset() {
    if (running_) {
        throw std::logic_error("the platform cannot be reset while the event loop runs");
    }
    title_.clear();
    icon_.clear();
    errorBoxes_.clear();
    posted_.clear();
    quit_ = false;
    lastEnd_ = RunEnd::NotRun;
}

// --- The platform ---

std::unique_ptr<backend::FormPeer> NullWidgetSet::CreateForm(TCustomForm& form) {
    return std::make_unique<NullFormPeer>(form);
}

std::unique_ptr<backend::ControlPeer> NullWidgetSet::CreateButton(TButton& button,
                                                                  backend::ControlPeer& parent) {
    // A button needs nothing beyond the common control interface, so the template serves as it is.
    // Its constructor also enters the peer in its parent's list of children.
    return std::make_unique<NullPeer<backend::ControlPeer>>(button, ControlKind::Button,
                                                            &NullPeerOf(parent));
}

std::unique_ptr<backend::LabelPeer> NullWidgetSet::CreateLabel(TLabel& label,
                                                               backend::ControlPeer& parent) {
    return std::make_unique<NullLabelPeer>(label, ControlKind::Label, &NullPeerOf(parent));
}

std::unique_ptr<backend::CheckBoxPeer> NullWidgetSet::CreateCheckBox(TCheckBox& box,
                                                                     backend::ControlPeer& parent) {
    return std::make_unique<NullCheckBoxPeer>(box, ControlKind::CheckBox, &NullPeerOf(parent));
}

std::unique_ptr<backend::ControlPeer> NullWidgetSet::CreateGroupBox(TGroupBox& box,
                                                                    backend::ControlPeer& parent) {
    return std::make_unique<NullPeer<backend::ControlPeer>>(box, ControlKind::GroupBox,
                                                            &NullPeerOf(parent));
}

std::unique_ptr<backend::TimerPeer> NullWidgetSet::CreateTimer(TTimer& timer) {
    return std::make_unique<NullTimerPeer>(timer);
}

void NullWidgetSet::Activate(NullFormPeer& window) {
    // A hidden window cannot be the active one.
    if (!window.State().visible) {
        return;
    }
    if (active_ && active_ != &window) {
        active_->MarkActive(false);
    }
    active_ = &window;
    window.MarkActive(true);
    // Removing before appending keeps each window in the list once, with the latest at the end:
    // activating A in A, B, C gives B, C, A.
    activations_.erase(std::remove(activations_.begin(), activations_.end(), &window),
                       activations_.end());
    activations_.push_back(&window);
}

void NullWidgetSet::WindowHidden(NullFormPeer& window) {
    if (active_ != &window) {
        return;
    }
    window.MarkActive(false);
    // Cleared before the search, so no window is active if none can take over.
    active_ = nullptr;
    // The window activated last before it takes over, if it is shown and takes input.
    for (auto it = activations_.rbegin(); it != activations_.rend(); ++it) {
        if (*it != &window && (*it)->TakesInput()) {
            // Activate reorders activations_ and so invalidates the iterator; the loop must be
            // left at once.
            Activate(**it);
            return;
        }
    }
}

// Activation is handed on first, then the window leaves the list, so that no later search meets a
// pointer to a destroyed form.
void NullWidgetSet::WindowGone(NullFormPeer& window) {
    WindowHidden(window);
    activations_.erase(std::remove(activations_.begin(), activations_.end(), &window),
                       activations_.end());
}

void NullWidgetSet::AdvanceTime(std::uint64_t ms) {
    if (advancing_) {
        throw std::logic_error("the clock was moved from inside a tick");
    }
    struct Advancing {
        bool& flag;
        explicit Advancing(bool& f) : flag(f) { flag = true; }
        ~Advancing() { flag = false; }
    } advancing(advancing_);
    // Fixed before the first tick. A timer that a handler starts still ticks in this call if it
    // falls due by then.
    const std::uint64_t target = now_ + ms;
    for (;;) {
        NullTimerPeer* next = nullptr;
        // Searched afresh for each tick, because a handler may start, stop or destroy timers, the
        // ticking one included.
        for (NullTimerPeer* timer : timers_) {
            const TimerState& s = timer->State();
            // A timer due exactly at the target still ticks. Started at 250 with a period of 1000,
            // it stays silent up to 1249, and a further 4001 ms to 5250 brings five ticks.
            if (!s.running || s.due > target) {
                continue;
            }
            // The earliest due time wins, and at equal times the lower order number, so the result
            // does not depend on the order in which timers were created.
            if (!next || s.due < next->State().due ||
                (s.due == next->State().due && timer->Order() < next->Order())) {
                next = timer;
            }
        }
        if (!next) {
            break;
        }
        // The clock stands at the due time during the tick, so a handler reads the exact moment
        // from Now() and a timer it restarts counts from there.
        now_ = next->State().due;
        // The next period is set before the tick, so a handler that stops or restarts its
        // timer has the last word.
        next->NextPeriod();
        events::TimerTick(next->Timer());
    }
    now_ = target;
}

void NullWidgetSet::RemoveTimer(NullTimerPeer& timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), &timer), timers_.end());
}

NullTimerPeer* NullWidgetSet::TimerOf(const TTimer& timer) const {
    for (NullTimerPeer* peer : timers_) {
        if (&peer->Timer() == &timer) {
            return peer;
        }
    }
    return nullptr;
}

bool NullWidgetSet::TakeTimer() {
    // The count is shared by all timers: after FailTimerStarts(1) the next Start of any timer
    // fails and the one after it succeeds.
    if (failingStarts_ > 0) {
        --failingStarts_;
        return false;
    }
    return true;
}

void NullWidgetSet::Reset() {
    // Due times are absolute, so a timer due at 5250 would wait over five seconds on a clock set
    // back to 0. Windows are not touched here; they leave the platform's lists as their peers are
    // destroyed.
    if (!timers_.empty()) {
        throw std::logic_error("the clock cannot be set back while timers exist");
    }
    application_.Reset();
    failingStarts_ = 0;
    now_ = 0;
    order_ = 0;
}

NullWidgetSet& Platform() {
    // Built on first use, so it is ready for whichever peer asks first. Form and timer peers must
    // not outlive it, as their destructors call it.
    static NullWidgetSet platform;
    return platform;
}

} // namespace vcl::null

namespace vcl::backend {

// The layer reaches its platform through this function, so a program linked with this definition
// runs on the null one.
WidgetSet& Backend() {
    return null::Platform();
}

} // namespace vcl::backend
