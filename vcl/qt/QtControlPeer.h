// The part every Qt control peer shares: a widget kept in step with one TControl.
#pragma once

#include "vcl/Controls.h"
#include "vcl/qt/QtConversions.h"

#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

namespace vcl::qt {

class QtControlPeer : public virtual backend::ControlPeer {
public:
    explicit QtControlPeer(QWidget* widget) : widget_(widget) {}
    ~QtControlPeer() override { delete widget_.data(); }

    QWidget* Widget() const { return widget_.data(); }
    // Where child controls go: the client area of a form, the inside of a group box.
    virtual QWidget* Container() const { return widget_.data(); }

    void SetBounds(int left, int top, int width, int height) override {
        if (widget_)
            widget_->setGeometry(left, top, width, height);
    }
    void SetFont(const TFont& font) override;
    void SetColor(TColor) override {}
    void SetVisible(bool visible) override {
        if (widget_)
            widget_->setVisible(visible);
    }
    void SetEnabled(bool enabled) override {
        if (widget_)
            widget_->setEnabled(enabled);
    }
    void SetCursor(TCursor cursor) override {
        if (widget_)
            widget_->setCursor(ToCursorShape(cursor));
    }
    void SetFocus() override {
        if (widget_)
            widget_->setFocus(Qt::OtherFocusReason);
    }
    bool Focused() const override { return widget_ && widget_->hasFocus(); }
    TSize TextExtent(const String& text, const TFont& font) const override;

    // The parent widget a new control is placed in.
    static QWidget* ContainerOf(backend::ControlPeer& parent) {
        return dynamic_cast<QtControlPeer&>(parent).Container();
    }

private:
    QPointer<QWidget> widget_;
};

} // namespace vcl::qt
