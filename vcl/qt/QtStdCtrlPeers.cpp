#include "vcl/qt/QtStdCtrlPeers.h"

#include "vcl/NativeEvents.h"
#include "vcl/qt/FontRegistry.h"
#include "vcl/qt/FormAccessible.h"
#include "vcl/qt/FormWindow.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>

namespace vcl::qt {

namespace {

// A label that reports a click (press and release of the left button over it). A link label
// also takes the focus from the keyboard, shows it with a focus frame, and Enter or Space
// press it.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(TLabel& label, QWidget* parent) : QLabel(parent), label_(label) {}

    bool IsLink() const { return link_; }
    void SetLink(bool link) {
        if (link == link_) {
            return;
        }
        link_ = link;
        setFocusPolicy(link ? Qt::TabFocus : Qt::NoFocus);
        // Qt makes the label's accessible interface as soon as its text is set (to announce
        // the change): that one is dropped, so that the next question finds a link.
        if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(this)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
        }
    }
    // The handler may free the label and with it this widget: nothing may follow.
    void Press() { NativeEvents::LabelClick(label_); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool press =
            e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
        if (link_ && press && e->modifiers() == Qt::NoModifier) {
            if (!e->isAutoRepeat()) {
                Press();
            }
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        if (FontRegistry::Overstruck(font())) {
            QPainter painter(this);
            painter.setFont(font());
            painter.setPen(palette().color(foregroundRole()));
            FontRegistry::DrawOverstruck(painter, contentsRect(), int(alignment()), text(),
                                         devicePixelRatioF());
        } else {
            QLabel::paintEvent(e);
        }
        if (!link_ || !hasFocus()) {
            return;
        }
        QStylePainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.backgroundColor = palette().color(QPalette::Window);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }

    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        bool click =
            pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        pressed_ = false;
        // The handler may free the label and with it this widget: nothing may follow.
        if (click) {
            NativeEvents::LabelClick(label_);
        }
    }

private:
    TLabel& label_;
    bool pressed_ = false;
    bool link_ = false;
};

// A link label as assistive technology sees it: a link named by its text, whose press action
// clicks it.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(ClickableLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Once the request is answered: the handler may take its time, or free the label.
        QPointer<ClickableLabel> label = static_cast<ClickableLabel*>(widget());
        QTimer::singleShot(0, label.data(), [label] {
            if (label) {
                label->Press();
            }
        });
    }
};

QAccessibleInterface* LinkAccessibleFactory(const QString&, QObject* object) {
    auto* label = dynamic_cast<ClickableLabel*>(object);
    return label && label->IsLink() ? new LinkAccessible(label) : nullptr;
}

// A push button that draws the bold its font's face lacks itself.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!FontRegistry::Overstruck(font())) {
            QPushButton::paintEvent(e);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        option.text = caption;
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        painter.setPen(palette().color(QPalette::ButtonText));
        FontRegistry::DrawOverstruck(painter, area, Qt::AlignCenter | Qt::TextShowMnemonic, caption,
                                     devicePixelRatioF());
    }
};

} // namespace

void InstallLinkAccessibility() {
    static const bool installed = (QAccessible::installFactory(LinkAccessibleFactory), true);
    (void)installed;
}

QtButtonPeer::QtButtonPeer(TButton& button, QWidget* parent)
    : QtControlPeer(new PushButton(parent)) {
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
    InstallFormAccessibility();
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

void QtLabelPeer::SetFocusControl(backend::ControlPeer* control) {
    static_cast<QLabel*>(Widget())->setBuddy(control ? QtWidgetPeer::Of(*control).Widget()
                                                     : nullptr);
}

void QtLabelPeer::SetLink(bool link) {
    auto* label = static_cast<ClickableLabel*>(Widget());
    label->SetLink(link);
    if (auto* window = dynamic_cast<FormWindow*>(label->window()); window && link) {
        window->AddLink(label);
    }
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
