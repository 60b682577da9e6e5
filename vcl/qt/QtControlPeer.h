// The part every Qt control peer shares: a widget kept in step with one TControl.
#pragma once

#include "vcl/Peers.h"
#include "vcl/qt/QtConversions.h"

#include <QPointer>
#include <QWidget>
#include <type_traits>

namespace vcl::qt {

// The widget behind a Qt peer, deleted with the peer. Every Qt control peer is one, so the
// widget of any control's peer is found through a cross cast from backend::ControlPeer.
class QtWidgetPeer {
public:
    explicit QtWidgetPeer(QWidget* widget) : widget_(widget) {}
    virtual ~QtWidgetPeer() { delete widget_.data(); }
    QtWidgetPeer(const QtWidgetPeer&) = delete;
    QtWidgetPeer& operator=(const QtWidgetPeer&) = delete;

    QWidget* Widget() const { return widget_.data(); }
    // Where child controls go: the client area of a form, the inside of a group box.
    virtual QWidget* Container() const { return widget_.data(); }

    static QtWidgetPeer& Of(backend::ControlPeer& peer) {
        return dynamic_cast<QtWidgetPeer&>(peer);
    }
    // The parent widget a new control is placed in.
    static QWidget* ContainerOf(backend::ControlPeer& parent) { return Of(parent).Container(); }

protected:
    void ApplyFont(const TFont& font);
    static TSize MeasureText(const String& text, const TFont& font);

private:
    QPointer<QWidget> widget_;
};

// The control part of a peer interface (backend::ControlPeer or one derived from it),
// implemented on the widget; a peer class adds what its own interface asks for.
template <class Interface> class QtControlPeer : public Interface, public QtWidgetPeer {
    static_assert(std::is_base_of_v<backend::ControlPeer, Interface>);

public:
    using QtWidgetPeer::QtWidgetPeer;

    void SetBounds(int left, int top, int width, int height) override {
        if (QWidget* w = Widget()) {
            w->setGeometry(left, top, width, height);
        }
    }
    void SetFont(const TFont& font) override { ApplyFont(font); }
    void SetColor(TColor) override {}
    void SetVisible(bool visible) override {
        if (QWidget* w = Widget()) {
            w->setVisible(visible);
        }
    }
    void SetEnabled(bool enabled) override {
        if (QWidget* w = Widget()) {
            w->setEnabled(enabled);
        }
    }
    void SetCursor(TCursor cursor) override {
        if (QWidget* w = Widget()) {
            w->setCursor(ToCursorShape(cursor));
        }
    }
    void SetFocus() override {
        if (QWidget* w = Widget()) {
            w->setFocus(Qt::OtherFocusReason);
        }
    }
    bool Focused() const override { return Widget() && Widget()->hasFocus(); }
    TSize TextExtent(const String& text, const TFont& font) const override {
        return MeasureText(text, font);
    }
    // Hints are off: the text is the control's accessible description and no tool tip.
    void SetHint(const String& hint) override {
        if (QWidget* w = Widget()) {
            w->setAccessibleDescription(ToQString(hint));
        }
    }
};

} // namespace vcl::qt
