// The standard controls: push button, label, check box and group box.
#pragma once

#include "vcl/Controls.h"

namespace vcl {

namespace backend {
class CheckBoxPeer;
class LabelPeer;
} // namespace backend

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    String ClassName() const override { return "TButton"; }

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
};

// A text drawn on its parent's background; with AutoSize it takes the size of its text. The
// control it names (FocusControl) has the label for its name; a label with an OnClick handler
// is a link.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    String ClassName() const override { return "TLabel"; }

    TProperty<bool> AutoSize{true};
    TProperty<bool> Transparent{true};
    TProperty<TWinControl*> FocusControl{nullptr};

    const TPropertyTable& Properties() const override;
    void Loaded() override;

protected:
    std::unique_ptr<backend::ControlPeer> CreatePeer(backend::ControlPeer& parent) override;
    void InitPeer() override;
    void AdjustSize() override;

private:
    backend::LabelPeer* LabelPeer() const;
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
