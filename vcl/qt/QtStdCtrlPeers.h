// Qt peers of the standard controls.
#pragma once

#include "vcl/StdCtrls.h"
#include "vcl/qt/QtControlPeer.h"

namespace vcl::qt {

class QtButtonPeer : public QtControlPeer<backend::ControlPeer> {
public:
    QtButtonPeer(TButton& button, QWidget* parent);
    void SetCaption(const String& text) override;
};

class QtLabelPeer : public QtControlPeer<backend::ControlPeer> {
public:
    QtLabelPeer(TLabel& label, QWidget* parent);
    void SetCaption(const String& text) override;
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
