// The standard controls: push button, label, check box and group box.
#pragma once

#include "vcl/Controls.h"

namespace vcl {

namespace backend {
class CheckBoxPeer;
}

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    String ClassName() const override { return "TButton"; }

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
};

// A text drawn on its parent's background; with AutoSize it takes the size of its text.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    String ClassName() const override { return "TLabel"; }

    TProperty<bool> AutoSize{true};
    TProperty<bool> Transparent{true};

    const TPropertyTable& Properties() const override;

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
    void AdjustSize() override;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    String ClassName() const override { return "TCheckBox"; }

    TProperty<bool> Checked{false};

    const TPropertyTable& Properties() const override;
    // The user toggled the box: record the new state, then run OnClick.
    void Toggled(bool checked);

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
    void InitPeer() override;

private:
    backend::CheckBoxPeer* CheckBoxPeer() const;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);
    String ClassName() const override { return "TGroupBox"; }

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
};

} // namespace vcl
