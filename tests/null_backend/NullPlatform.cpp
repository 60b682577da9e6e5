/*
 * Lets tests read the null platform and feed it input. The readers look up the peer behind an
 * object, its native counterpart, and return the state held there. Click, Toggle and Choose first
 * check that the target can take input, and return false with nothing changed if it cannot.
 * Otherwise they activate the window, move the focus where that applies, and send the event last,
 * so a handler already finds the platform as the input left it. The clock, the timer failures and
 * the event loop are handed on to the object behind Platform().
 */
#include "tests/null_backend/NullPlatform.h"

#include "tests/null_backend/Events.h"
#include "tests/null_backend/NullPeers.h"

#include <stdexcept>

namespace vcl::null {

namespace {

NullControlPeer& PeerOf(const TControl& control) {
    // A null pointer and a peer of another type both come out of the cast as nullptr, so both end
    // in the throw below.
    auto* peer = dynamic_cast<NullControlPeer*>(control.Peer());
    if (!peer) {
        throw std::logic_error("control '" + control.Name + "' has no null peer");
    }
    return *peer;
}

NullFormPeer& PeerOf(const TCustomForm& form) {
    auto* peer = dynamic_cast<NullFormPeer*>(form.Peer());
    if (!peer) {
        throw std::logic_error("form '" + form.Name + "' has no null peer");
    }
    return *peer;
}

NullMenuItemPeer& PeerOf(const TMenuItem& item) {
    auto* peer = dynamic_cast<NullMenuItemPeer*>(item.Peer());
    if (!peer) {
        throw std::logic_error("menu item '" + item.Name + "' is on no menu bar it was built for");
    }
    return *peer;
}

// The platform activates a window that is clicked, and gives a focusable control the focus.
void Pointed(NullControlPeer& peer, bool takesFocus) {
    NullFormPeer* window = peer.Window();
    if (!window) {
        return;
    }
    Platform().Activate(*window);
    if (takesFocus) {
        window->SetFocusControl(&peer);
    }
}

} // namespace

const ControlState& StateOf(const TControl& control) {
    return PeerOf(control).State();
}

const FormState& FormStateOf(const TCustomForm& form) {
    return PeerOf(form).WindowState();
}

MenuItemState MenuItemStateOf(const TMenuItem& item) {
    return PeerOf(item).State();
}

TimerState TimerStateOf(const TTimer& timer) {
    NullTimerPeer* peer = Platform().TimerOf(timer);
    // Unlike the other readers, a missing peer is an answer here and not an error: the default
    // state says not running.
    return peer ? peer->State() : TimerState{};
}

const TCustomForm* ActiveForm() {
    NullFormPeer* window = Platform().ActiveWindow();
    return window ? &window->Form() : nullptr;
}

const String& Title() {
    return Platform().Application().Title();
}

const std::vector<std::uint8_t>& ApplicationIcon() {
    return Platform().Application().Icon();
}

const std::vector<ErrorBox>& ErrorBoxes() {
    return Platform().Application().ErrorBoxes();
}

bool Click(TControl& control) {
    NullControlPeer& peer = PeerOf(control);
    switch (peer.State().kind) {
    case ControlKind::CheckBox:
        // A click on a check box has to flip its state before the event goes out, so Toggle does
        // the whole job, input check included.
        return Toggle(static_cast<TCheckBox&>(control));
    case ControlKind::Form:
    case ControlKind::GroupBox:
        throw std::invalid_argument("'" + control.Name + "' reports no clicks on this platform");
    case ControlKind::Button:
    case ControlKind::Label:
        break;
    }
    if (!peer.TakesInput()) {
        return false;
    }
    // Only a button takes the focus here; a clicked label activates its window and leaves the
    // focus where it was.
    Pointed(peer, peer.State().kind == ControlKind::Button);
    events::Click(control);
    return true;
}

bool Toggle(TCheckBox& box) {
    NullControlPeer& peer = PeerOf(box);
    if (!peer.TakesInput()) {
        return false;
    }
    Pointed(peer, true);
    const bool checked = peer.FlipCheck();
    events::Toggle(box, checked);
    return true;
}

bool Choose(TMenuItem& item) {
    NullMenuItemPeer& peer = PeerOf(item);
    if (!item.Items().empty()) {
        throw std::invalid_argument("menu item '" + item.Name + "' opens a submenu");
    }
    NullFormPeer* window = peer.Window();
    if (!window || !window->TakesInput()) {
        return false;
    }
    // The item and every submenu it lies in must be shown and enabled.
    for (const TMenuItem* i = &item; i && i->Peer(); i = i->ParentItem()) {
        // The walk stops at the first ancestor without a peer, so PeerOf cannot throw for a parent
        // item here.
        MenuItemState state = PeerOf(*i).State();
        if (!state.visible || !state.enabled) {
            return false;
        }
    }
    Platform().Activate(*window);
    events::MenuCommand(item);
    return true;
}

void RequestClose(TCustomForm& form) {
    // There is no input check, so a window that is disabled under a modal one still gets the
    // request.
    events::CloseRequest(form);
}

std::uint64_t Now() {
    return Platform().Now();
}

void AdvanceTime(std::uint64_t ms) {
    Platform().AdvanceTime(ms);
}

void FailTimerStarts(int count) {
    Platform().FailTimerStarts(count);
}

void Post(std::function<void()> action) {
    Platform().Application().Post(std::move(action));
}

bool Running() {
    return Platform().Application().Running();
}

RunEnd LastRunEnd() {
    return Platform().Application().LastRunEnd();
}

void Reset() {
    Platform().Reset();
}

} // namespace vcl::null
