// Qt peers of the standard controls.
#pragma once

#include "vcl/StdCtrls.h"
#include "vcl/qt/QtControlPeer.h"

namespace vcl::qt {

// Link labels read as links to assistive technology; once, before any is asked for.
void InstallLinkAccessibility();

class QtButtonPeer : public QtControlPeer<backend::ControlPeer> {
public:
    QtButtonPeer(TButton& button, QWidget* parent);
    void SetCaption(const String& text) override;
};

class QtLabelPeer : public QtControlPeer<backend::LabelPeer> {
public:
    QtLabelPeer(TLabel& label, QWidget* parent);
    void SetCaption(const String& text) override;
    // Qt's buddy: assistive technology reports the label as the control's labelled-by.
    void SetFocusControl(backend::ControlPeer* control) override;
    void SetLink(bool link) override;
};

class QtCheckBoxPeer : public QtControlPeer<backend::CheckBoxPeer> {
public:
    QtCheckBoxPeer(TCheckBox& box, QWidget* parent);
    void SetCaption(const String& text) override;
    void SetChecked(bool checked) override;
};

class QtGroupBoxPeer : public QtControlPeer<backend::ControlPeer> {
public:
    QtGroupBoxPeer(TGroupBox& box, QWidget* parent);
    void SetCaption(const String& text) override;
};

} // namespace vcl::qt
