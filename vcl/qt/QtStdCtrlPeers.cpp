#include "vcl/qt/QtStdCtrlPeers.h"

#include "vcl/NativeEvents.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace vcl::qt {

namespace {

// A label that reports a click (press and release of the left button over it).
class ClickableLabel : public QLabel {
public:
    ClickableLabel(TLabel& label, QWidget* parent) : QLabel(parent), label_(label) {}

protected:
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        bool click =
            pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        // The handler may free the label and with it this widget: nothing may follow.
        if (click)
            NativeEvents::LabelClick(label_);
    }

private:
    TLabel& label_;
    bool pressed_ = false;
};

} // namespace

QtButtonPeer::QtButtonPeer(TButton& button, QWidget* parent)
    : QtControlPeer(new QPushButton(parent)) {
    auto* w = static_cast<QPushButton*>(Widget());
    w->setAutoDefault(false);
    w->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(w, &QPushButton::clicked, [&button] { NativeEvents::ButtonClick(button); });
}

void QtButtonPeer::SetCaption(const String& text) {
    static_cast<QPushButton*>(Widget())->setText(ToQString(text));
}

QtLabelPeer::QtLabelPeer(TLabel& label, QWidget* parent)
    : QtControlPeer(new ClickableLabel(label, parent)) {
    auto* w = static_cast<QLabel*>(Widget());
    w->setTextFormat(Qt::PlainText);
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    w->setMargin(0);
    w->setIndent(0);
    w->setFocusPolicy(Qt::NoFocus);
    // No background of its own: the parent's colour shows through.
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_TranslucentBackground);
}

void QtLabelPeer::SetCaption(const String& text) {
    static_cast<QLabel*>(Widget())->setText(ToQString(text));
}

QtCheckBoxPeer::QtCheckBoxPeer(TCheckBox& box, QWidget* parent)
    : QtControlPeer(new QCheckBox(parent)) {
    auto* w = static_cast<QCheckBox*>(Widget());
    w->setFocusPolicy(Qt::StrongFocus);
    w->setAutoFillBackground(false);
    // clicked comes from the user only, so setting the state from code does not echo back.
    QObject::connect(w, &QCheckBox::clicked,
                     [&box](bool checked) { NativeEvents::CheckBoxToggle(box, checked); });
}

void QtCheckBoxPeer::SetCaption(const String& text) {
    static_cast<QCheckBox*>(Widget())->setText(ToQString(text));
}

void QtCheckBoxPeer::SetChecked(bool checked) {
    static_cast<QCheckBox*>(Widget())->setChecked(checked);
}

QtGroupBoxPeer::QtGroupBoxPeer(TGroupBox&, QWidget* parent) : QtControlPeer(new QGroupBox(parent)) {
    Widget()->setFocusPolicy(Qt::NoFocus);
}

void QtGroupBoxPeer::SetCaption(const String& text) {
    static_cast<QGroupBox*>(Widget())->setTitle(ToQString(text));
}

} // namespace vcl::qt
