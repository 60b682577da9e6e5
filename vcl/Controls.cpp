#include "vcl/Controls.h"

#include "vcl/Definition.h"
#include "vcl/DefinitionIdentifiers.h"
#include "vcl/Peers.h"

#include <algorithm>

namespace vcl {

TControl::TControl(TComponent* owner) : TComponent(owner) {
    for (auto* p : {&Left, &Top, &Width, &Height})
        p->OnChange([this] { BoundsChanged(); });
    Caption.OnChange([this] {
        if (peer_)
            peer_->SetCaption(Caption);
        AdjustSize();
    });
    Font.OnChange([this] {
        if (peer_)
            peer_->SetFont(Font);
        AdjustSize();
        if (auto* self = dynamic_cast<TWinControl*>(this))
            for (TControl* child : self->Controls())
                child->ParentChanged();
    });
    ParentFont.OnChange([this] { ParentChanged(); });
    Color.OnChange([this] {
        if (peer_)
            peer_->SetColor(Color);
        if (auto* self = dynamic_cast<TWinControl*>(this))
            for (TControl* child : self->Controls())
                child->ParentChanged();
    });
    ParentColor.OnChange([this] { ParentChanged(); });
    Visible.OnChange([this] {
        if (peer_)
            peer_->SetVisible(Visible);
    });
    Enabled.OnChange([this] {
        if (peer_)
            peer_->SetEnabled(Enabled);
    });
    Cursor.OnChange([this] {
        if (peer_)
            peer_->SetCursor(Cursor);
    });
}

TControl::~TControl() {
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent)
        return;
    if (parent_ || !parent || !parent->Peer())
        throw Exception("Control '" + Name + "' cannot be moved to another parent");
    parent_ = parent;
    parent->controls_.push_back(this);
    ParentChanged();
    AttachPeer(CreatePeer(*parent->Peer()));
}

void TControl::AttachPeer(std::unique_ptr<backend::ControlPeer> peer) {
    peer_ = std::move(peer);
    InitPeer();
}

void TControl::InitPeer() {
    peer_->SetFont(Font);
    peer_->SetCaption(Caption);
    peer_->SetColor(Color);
    peer_->SetCursor(Cursor);
    peer_->SetEnabled(Enabled);
    BoundsChanged();
    peer_->SetVisible(Visible);
}

void TControl::ParentChanged() {
    if (!parent_)
        return;
    if (ParentFont)
        Font.operator=(parent_->Font());
    if (ParentColor)
        Color.operator=(parent_->Color());
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Left.Sync(left);
    Top.Sync(top);
    Width.Sync(width);
    Height.Sync(height);
    BoundsChanged();
}

void TControl::BoundsChanged() {
    if (peer_)
        peer_->SetBounds(Left, Top, Width, Height);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::Loaded() {
    TComponent::Loaded();
    AdjustSize();
}

bool TControl::ReadProperty(const String& name, const TDefinitionValue& value,
                            TPropertyReader& reader) {
    if (name == "Left")
        Left = value.AsInteger();
    else if (name == "Top")
        Top = value.AsInteger();
    else if (name == "Width")
        Width = value.AsInteger();
    else if (name == "Height")
        Height = value.AsInteger();
    else if (name == "Caption")
        Caption = value.AsString();
    else if (name == "Visible")
        Visible = value.AsBoolean();
    else if (name == "Enabled")
        Enabled = value.AsBoolean();
    else if (name == "Color") {
        Color = ColorFromIdentifier(value);
        ParentColor = false;
    } else if (name == "ParentColor")
        ParentColor = value.AsBoolean();
    else if (name == "ParentFont")
        ParentFont = value.AsBoolean();
    else if (name == "Cursor")
        Cursor = CursorFromIdentifier(value);
    else if (name == "OnClick")
        OnClick = reader.NotifyHandler(value);
    else if (name.starts_with("Font.")) {
        TFont font = Font;
        if (!ReadFontProperty(font, name.substr(5), value))
            return false;
        Font = font;
        ParentFont = false;
    } else
        return TComponent::ReadProperty(name, value, reader);
    return true;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    for (TControl* child : controls_)
        child->parent_ = nullptr;
}

void TWinControl::InsertChild(TComponent& child) {
    // Non-visual components (menus, timers) belong to the form and need no parent.
    if (auto* control = dynamic_cast<TControl*>(&child))
        control->SetParent(this);
}

bool TWinControl::ReadProperty(const String& name, const TDefinitionValue& value,
                               TPropertyReader& reader) {
    if (name == "TabOrder")
        TabOrder = value.AsInteger();
    else if (name == "TabStop")
        TabStop = value.AsBoolean();
    else
        return TControl::ReadProperty(name, value, reader);
    return true;
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible || !c->Enabled)
            return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus())
        throw Exception("Cannot focus a disabled or invisible window");
    if (Peer())
        Peer()->SetFocus();
}

bool TWinControl::Focused() const {
    return Peer() && Peer()->Focused();
}

void TWinControl::CollectTabOrder(std::vector<TWinControl*>& out) const {
    std::vector<TWinControl*> children;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            children.push_back(w);
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder < b->TabOrder; });
    for (TWinControl* w : children) {
        if (w->TabStop)
            out.push_back(w);
        w->CollectTabOrder(out);
    }
}

} // namespace vcl
