// Visual controls: geometry, caption, font, colour, visibility, focus and tab order.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Property.h"
#include "vcl/Types.h"

#include <memory>
#include <vector>

namespace vcl {

namespace backend {
class ControlPeer;
}

class TWinControl;

// The mouse pointer shown over a control.
enum class TCursor { crDefault, crHandPoint };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TProperty<int> Left, Top, Width, Height;
    TProperty<String> Caption;
    // Help text; hints are not shown, so it goes to assistive technology only.
    TProperty<String> Hint;
    TProperty<TFont> Font;
    TProperty<bool> ParentFont{true};
    TProperty<TColor> Color{clBtnFace};
    TProperty<bool> ParentColor{true};
    TProperty<bool> Visible{true};
    TProperty<bool> Enabled{true};
    TProperty<TCursor> Cursor{TCursor::crDefault};
    TNotifyEvent OnClick;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height);

    // Runs OnClick, as a click by mouse or key does.
    virtual void Click();

    backend::ControlPeer* Peer() const { return peer_.get(); }

    const TPropertyTable& Properties() const override;
    void Loaded() override;

    // Takes the parent's font and colour where this control says it uses them.
    void ParentChanged();

protected:
    virtual std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) = 0;
    // Pushes every property to a freshly made peer.
    virtual void InitPeer();
    // Sizes a self-sizing control to its contents.
    virtual void AdjustSize() {}
    void AttachPeer(std::unique_ptr<backend::ControlPeer> peer);

private:
    friend class TWinControl;
    void BoundsChanged();
    TWinControl* parent_ = nullptr;
    std::unique_ptr<backend::ControlPeer> peer_;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    TProperty<int> TabOrder{-1};
    TProperty<bool> TabStop{false};

    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertChild(TComponent& child) override;
    const TPropertyTable& Properties() const override;

    bool CanFocus() const;
    void SetFocus();
    bool Focused() const;

    // This control's focusable descendants in tab order, depth first.
    void CollectTabOrder(std::vector<TWinControl*>& out) const;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

} // namespace vcl
