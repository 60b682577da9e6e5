/*
 * Links the properties of visual controls to the peers that display them, and maintains the parent
 * tree along which font and colour are inherited. The constructor hangs a handler on each property
 * that forwards a change to the peer, or does nothing for the peer while there is none. SetParent
 * creates the peer, and InitPeer then hands it the values gathered so far, so properties may be
 * set before or after. Parents must therefore get their peers before their children. Focus checks
 * walk up this tree, and tab order is collected down it.
 */
#include "vcl/Controls.h"

#include "vcl/Definition.h"
#include "vcl/DefinitionIdentifiers.h"
#include "vcl/Peers.h"
#include "vcl/PropertyTable.h"

#include <algorithm>
#include <stdexcept>

namespace vcl {

TControl::TControl(TComponent* owner) : TComponent(owner) {
    for (auto* p : {&Left, &Top, &Width, &Height}) {
        p->OnChange([this] { BoundsChanged(); });
    }
    Caption.OnChange([this] {
        if (peer_) {
            peer_->SetCaption(Caption);
        }
        // Runs with or without a peer; the base version does nothing, and self-sizing controls
        // override it.
        AdjustSize();
    });
    Hint.OnChange([this] {
        if (peer_) {
            peer_->SetHint(Hint);
        }
    });
    Font.OnChange([this] {
        if (peer_) {
            peer_->SetFont(Font);
        }
        AdjustSize();
        // A new font is offered to the children, and each takes it if its ParentFont is set.
        if (auto* self = dynamic_cast<TWinControl*>(this)) {
            for (TControl* child : self->Controls()) {
                child->ParentChanged();
            }
        }
    });
    ParentFont.OnChange([this] { ParentChanged(); });
    Color.OnChange([this] {
        if (peer_) {
            peer_->SetColor(Color);
        }
        if (auto* self = dynamic_cast<TWinControl*>(this)) {
            for (TControl* child : self->Controls()) {
                child->ParentChanged();
            }
        }
    });
    ParentColor.OnChange([this] { ParentChanged(); });
    Visible.OnChange([this] {
        if (peer_) {
            peer_->SetVisible(Visible);
        }
    });
    Enabled.OnChange([this] {
        if (peer_) {
            peer_->SetEnabled(Enabled);
        }
    });
    Cursor.OnChange([this] {
        if (peer_) {
            peer_->SetCursor(Cursor);
        }
    });
}

// The parent's list holds plain pointers, so a control must remove itself before it goes.
TControl::~TControl() {
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Gives the control its parent and its peer, once. Repeating the same parent is harmless, but a
// second parent, a null one or one without a peer throws, because the child's peer is built from
// the parent's.
void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) {
        return;
    }
    if (parent_ || !parent || !parent->Peer()) {
        throw Exception("Control '" + Name + "' cannot be moved to another parent");
    }
    parent_ = parent;
    parent->controls_.push_back(this);
    // Inherits font and colour before the peer exists, so InitPeer already sends the inherited
    // values.
    ParentChanged();
    AttachPeer(CreatePeer(*parent->Peer()));
}

void TControl::AttachPeer(std::unique_ptr<backend::ControlPeer> peer) {
    peer_ = std::move(peer);
    InitPeer();
}

// Visibility goes last, so that the peer has its text, colours and bounds by the time it is shown.
// Needs peer_ to be set, as AttachPeer does.
void TControl::InitPeer() {
    peer_->SetFont(Font);
    peer_->SetCaption(Caption);
    peer_->SetHint(Hint);
    peer_->SetColor(Color);
    peer_->SetCursor(Cursor);
    peer_->SetEnabled(Enabled);
    BoundsChanged();
    peer_->SetVisible(Visible);
}

// Called when the parent is set, when the parent's font or colour changes, and when ParentFont or
// ParentColor changes. Turning either flag off leaves the current value in place.
void TControl::ParentChanged() {
    if (!parent_) {
        return;
    }
    if (ParentFont) {
        Font.operator=(parent_->Font());
    }
    if (ParentColor) {
        Color.operator=(parent_->Color());
    }
}

// Stores the four values with Sync and then calls BoundsChanged itself, so that the peer gets one
// complete rectangle.
void TControl::SetBounds(int left, int top, int width, int height) {
    Left.Sync(left);
    Top.Sync(top);
    Width.Sync(width);
    Height.Sync(height);
    BoundsChanged();
}

void TControl::BoundsChanged() {
    if (peer_) {
        peer_->SetBounds(Left, Top, Width, Height);
    }
}

void TControl::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TControl::Loaded() {
    // The base call comes first, so Loading is already false when AdjustSize runs. By then the
    // caption and font have both been read, whatever their order in the definition.
    TComponent::Loaded();
    AdjustSize();
}

namespace {

// Font.Name, Font.Height, ...: one property of the control's own font, after which the control
// no longer takes its parent's.
TProperties<TControl>::Read FontProperty(const String& property) {
    return [property](TControl& c, const TDefinitionValue& value, TPropertyReader&) {
        // Edits a copy and assigns it back whole, which keeps the other font attributes and goes
        // through the property's assignment.
        TFont font = c.Font;
        if (!ReadFontProperty(font, property, value)) {
            // An unknown name here is a mistake in the table below, not in the definition, hence a
            // logic_error instead of a read error.
            throw std::logic_error("no font property " + property);
        }
        c.Font = font;
        c.ParentFont = false;
    };
}

} // namespace

const TPropertyTable& TControl::Properties() const {
    // Built on the first call and shared by later ones; it refers to the base's table, which is
    // static too.
    static const auto table =
        TProperties<TControl>(TComponent::Properties())
            .Value("Left", &TControl::Left, &TDefinitionValue::AsInteger)
            .Value("Top", &TControl::Top, &TDefinitionValue::AsInteger)
            .Value("Width", &TControl::Width, &TDefinitionValue::AsInteger)
            .Value("Height", &TControl::Height, &TDefinitionValue::AsInteger)
            .Value("Caption", &TControl::Caption, &TDefinitionValue::AsString)
            .Value("Hint", &TControl::Hint, &TDefinitionValue::AsString)
            .Value("Visible", &TControl::Visible, &TDefinitionValue::AsBoolean)
            .Value("Enabled", &TControl::Enabled, &TDefinitionValue::AsBoolean)
            // A colour of its own: the control no longer takes its parent's.
            .Custom("Color",
                    [](TControl& c, const TDefinitionValue& value, TPropertyReader&) {
                        c.Color = ColorFromIdentifier(value);
                        c.ParentColor = false;
                    })
            .Value("ParentColor", &TControl::ParentColor, &TDefinitionValue::AsBoolean)
            .Value("ParentFont", &TControl::ParentFont, &TDefinitionValue::AsBoolean)
            .Value("Cursor", &TControl::Cursor, CursorFromIdentifier)
            .Handler("OnClick", &TControl::OnClick)
            .Custom("Font.Charset", FontProperty("Charset"))
            .Custom("Font.Color", FontProperty("Color"))
            .Custom("Font.Height", FontProperty("Height"))
            .Custom("Font.Name", FontProperty("Name"))
            .Custom("Font.Style", FontProperty("Style"));
    return table;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Owned children are freed later, in TComponent's destructor, when controls_ no longer exists.
    // Clearing their parent_ keeps TControl's destructor from reaching into it.
    for (TControl* child : controls_) {
        child->parent_ = nullptr;
    }
}

void TWinControl::InsertChild(TComponent& child) {
    // Non-visual components (menus, timers) belong to the form and need no parent.
    if (auto* control = dynamic_cast<TControl*>(&child)) {
        // Creates the child's peer as well, so this container must have its own by now.
        control->SetParent(this);
    }
}

const TPropertyTable& TWinControl::Properties() const {
    static const auto table =
        TProperties<TWinControl>(TControl::Properties())
            .Value("TabOrder", &TWinControl::TabOrder, &TDefinitionValue::AsInteger)
            .Value("TabStop", &TWinControl::TabStop, &TDefinitionValue::AsBoolean);
    return table;
}

// One hidden or disabled ancestor is enough to refuse: an enabled button in a hidden panel cannot
// take focus.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible || !c->Enabled) {
            return false;
        }
    }
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) {
        throw Exception("Cannot focus a disabled or invisible window");
    }
    // Without a peer the call passes the check above and then has no effect.
    if (Peer()) {
        Peer()->SetFocus();
    }
}

bool TWinControl::Focused() const {
    return Peer() && Peer()->Focused();
}

void TWinControl::CollectTabOrder(std::vector<TWinControl*>& out) const {
    std::vector<TWinControl*> children;
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            children.push_back(w);
        }
    }
    // Sorts a copy, leaving controls_ in insertion order. Equal TabOrder values keep that order:
    // A=1, B=0, C=0 gives B, C, A. The default of -1 comes ahead of 0.
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder < b->TabOrder; });
    for (TWinControl* w : children) {
        if (w->TabStop) {
            out.push_back(w);
        }
        // Descends even when the container itself is no tab stop, so its children still take their
        // place right after it.
        w->CollectTabOrder(out);
    }
}

} // namespace vcl
