/*
 * Connects the standard controls to the backend peers that display them. Constructors set default
 * bounds and, for labels and check boxes, hook property changes. CreatePeer asks the backend for
 * the matching peer, and InitPeer hands it the values set before it existed. After that the change
 * handlers pass new values on, while a user's toggle comes back the other way through Toggled.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Definition.h"
#include "vcl/Peers.h"
#include "vcl/PropertyTable.h"

namespace vcl {

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    SetBounds(0, 0, 75, 25);
}

std::unique_ptr<backend::ControlPeer> TButton::CreatePeer(backend::ControlPeer& parent) {
    return backend::Backend().CreateButton(*this, parent);
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 65, 17);
    AutoSize.OnChange([this] { AdjustSize(); });
    FocusControl.OnChange([this] {
        if (auto* peer = LabelPeer()) {
            // Null when no control is named or the named one has no peer yet.
            peer->SetFocusControl(FocusControl() ? FocusControl()->Peer() : nullptr);
        }
    });
}

const TPropertyTable& TLabel::Properties() const {
    // Built on the first call and shared by all labels, so it holds member pointers rather than
    // one label's values.
    static const auto table =
        TProperties<TLabel>(TControl::Properties())
            .Value("AutoSize", &TLabel::AutoSize, &TDefinitionValue::AsBoolean)
            .Value("Transparent", &TLabel::Transparent, &TDefinitionValue::AsBoolean)
            .Reference("FocusControl", &TLabel::FocusControl, "TWinControl");
    return table;
}

void TLabel::Loaded() {
    TControl::Loaded();
    // The handlers are bound once the definition is read.
    if (auto* peer = LabelPeer()) {
        peer->SetLink(static_cast<bool>(OnClick));
    }
}

std::unique_ptr<backend::ControlPeer> TLabel::CreatePeer(backend::ControlPeer& parent) {
    return backend::Backend().CreateLabel(*this, parent);
}

void TLabel::InitPeer() {
    TControl::InitPeer();
    // The peer must exist by now, as neither call checks for null.
    LabelPeer()->SetFocusControl(FocusControl() ? FocusControl()->Peer() : nullptr);
    LabelPeer()->SetLink(static_cast<bool>(OnClick));
}

backend::LabelPeer* TLabel::LabelPeer() const {
    // Made by CreateLabel, so the peer is a label's.
    return static_cast<backend::LabelPeer*>(Peer());
}

void TLabel::AdjustSize() {
    // While a definition is read the text and font may still change: size once at the end.
    if (!AutoSize || Loading() || !Peer()) {
        return;
    }
    // Measuring needs the peer, hence the check above. The top left corner stays where it is.
    TSize size = Peer()->TextExtent(Caption, Font);
    SetBounds(Left, Top, size.cx, size.cy);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    SetBounds(0, 0, 97, 17);
    Checked.OnChange([this] {
        if (auto* peer = CheckBoxPeer()) {
            peer->SetChecked(Checked);
        }
    });
}

const TPropertyTable& TCheckBox::Properties() const {
    static const auto table =
        TProperties<TCheckBox>(TWinControl::Properties())
            .Value("Checked", &TCheckBox::Checked, &TDefinitionValue::AsBoolean);
    return table;
}

void TCheckBox::Toggled(bool checked) {
    // The state is stored before Click runs, so an OnClick handler reads the new value.
    Checked.Sync(checked);
    Click();
}

std::unique_ptr<backend::ControlPeer> TCheckBox::CreatePeer(backend::ControlPeer& parent) {
    return backend::Backend().CreateCheckBox(*this, parent);
}

void TCheckBox::InitPeer() {
    TWinControl::InitPeer();
    // Brings over a state set while there was no peer, which the change handler skipped.
    CheckBoxPeer()->SetChecked(Checked);
}

backend::CheckBoxPeer* TCheckBox::CheckBoxPeer() const {
    // Made by CreateCheckBox, so the peer is a check box's.
    return static_cast<backend::CheckBoxPeer*>(Peer());
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 105);
}

std::unique_ptr<backend::ControlPeer> TGroupBox::CreatePeer(backend::ControlPeer& parent) {
    return backend::Backend().CreateGroupBox(*this, parent);
}

} // namespace vcl
