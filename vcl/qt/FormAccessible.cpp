#include "vcl/qt/FormAccessible.h"

#include "vcl/qt/FormWindow.h"
#include "vcl/qt/QtStdCtrlPeers.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QWidget>
#include <vector>

namespace vcl::qt {

namespace {

// The object whose accessible object Qt's own factories are making now: the forms' factory
// leaves it to them, and wraps what they make.
QObject* makingInner = nullptr;

// The form window an object belongs to: the nearest form window among itself and its
// parents (a menu's popups and commands belong to the window of their menu bar).
FormWindow* OwningForm(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* form = dynamic_cast<FormWindow*>(o)) {
            return form;
        }
    }
    return nullptr;
}

bool EndsSentence(const QString& text) {
    QString t = text.trimmed();
    while (!t.isEmpty() && QStringLiteral("\"'»”)").contains(t.back())) {
        t.chop(1);
    }
    return t.isEmpty() || QStringLiteral(".!?…").contains(t.back());
}

// A label that shows text only: neither a link (which takes the focus) nor the name of a
// control.
QLabel* PlainLabel(QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || label->isHidden() || label->buddy() || label->focusPolicy() != Qt::NoFocus) {
        return nullptr;
    }
    return label;
}

// The shown sibling beside a widget, after or before it in its parent's order, which is the
// order the controls stand on screen (FormWindow::OrderChildrenByPosition).
QWidget* Sibling(QWidget* widget, bool after) {
    QWidget* parent = widget->parentWidget();
    if (!parent) {
        return nullptr;
    }
    const QObjectList& children = parent->children();
    qsizetype at = children.indexOf(widget);
    for (at += after ? 1 : -1; at >= 0 && at < children.size(); at += after ? 1 : -1) {
        auto* w = qobject_cast<QWidget*>(children[at]);
        if (w && !w->isWindow() && !w->isHidden()) {
            return w;
        }
    }
    return nullptr;
}

// Whether `next` carries the unfinished sentence of `label` on to the following line.
bool Continues(QLabel* label, QLabel* next) {
    if (!label || !next || EndsSentence(label->text())) {
        return false;
    }
    const int gap = next->y() - (label->y() + label->height());
    return next->y() > label->y() && gap < label->height();
}

bool IsContinuation(QObject* object) {
    QLabel* label = PlainLabel(object);
    return label && Continues(PlainLabel(Sibling(label, false)), label);
}

// A label and the labels that continue its text, or nothing for a text on one line.
std::vector<QLabel*> TextRun(QObject* object) {
    QLabel* head = PlainLabel(object);
    if (!head || IsContinuation(head)) {
        return {};
    }
    std::vector<QLabel*> run{head};
    while (QLabel* next = PlainLabel(Sibling(run.back(), true))) {
        if (!Continues(run.back(), next)) {
            break;
        }
        run.push_back(next);
    }
    if (run.size() < 2) {
        return {};
    }
    return run;
}

QString RunText(const std::vector<QLabel*>& run) {
    QStringList parts;
    for (QLabel* label : run) {
        parts << label->text().simplified();
    }
    return parts.join(QLatin1Char(' '));
}

QAccessibleInterface* Wrap(QAccessibleInterface* iface);

// The forms' accessible object: Qt's own, with what the platform's form adds. While its
// window is disabled it reads as disabled and refuses its actions; an owned window reads as a
// dialog; the first label of a text run over several lines reads as the whole text, and the
// others are left out of the tree.
class FormAccessible : public QAccessibleInterface,
                       public QAccessibleActionInterface,
                       public QAccessibleTextInterface {
public:
    explicit FormAccessible(QAccessibleInterface* inner)
        : inner_(inner), innerId_(QAccessible::uniqueId(inner)) {}

    ~FormAccessible() override {
        // Qt keeps the inner object in its cache too, under the same object: it goes with
        // this one, unless the cache let it go first.
        if (QAccessible::accessibleInterface(innerId_) == inner_) {
            QAccessible::deleteAccessibleInterface(innerId_);
        }
    }

    QAccessibleInterface* Inner() const { return inner_; }

    bool isValid() const override { return inner_->isValid(); }
    QObject* object() const override { return inner_->object(); }
    QWindow* window() const override { return inner_->window(); }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto list = inner_->relations(match);
        for (auto& relation : list) {
            relation.first = Wrap(relation.first);
        }
        return list;
    }
    QAccessibleInterface* focusChild() const override { return Wrap(inner_->focusChild()); }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* child = Wrap(inner_->childAt(x, y));
        if (child && IsContinuation(child->object())) {
            QWidget* w = static_cast<QWidget*>(child->object());
            while (IsContinuation(w)) {
                w = Sibling(w, false);
            }
            return Wrap(QAccessible::queryAccessibleInterface(w));
        }
        return child;
    }
    QAccessibleInterface* parent() const override { return Wrap(inner_->parent()); }
    QAccessibleInterface* child(int index) const override {
        const auto children = Children();
        return index >= 0 && index < int(children.size()) ? children[index] : nullptr;
    }
    int childCount() const override { return int(Children().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        const auto children = Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == child ||
                (child->object() && children[i]->object() == child->object())) {
                return int(i);
            }
        }
        return -1;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const auto run = TextRun(object());
            if (!run.empty()) {
                return RunText(run);
            }
        }
        return inner_->text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override {
        QRect area = inner_->rect();
        const auto run = TextRun(object());
        for (std::size_t i = 1; i < run.size(); ++i) {
            if (auto* next = dynamic_cast<FormAccessible*>(
                    Wrap(QAccessible::queryAccessibleInterface(run[i])))) {
                area |= next->Inner()->rect();
            }
        }
        return area;
    }
    QAccessible::Role role() const override {
        if (auto* window = qobject_cast<QWidget*>(object());
            window && window->isWindow() && window->windowType() == Qt::Dialog) {
            return QAccessible::Dialog;
        }
        return inner_->role();
    }
    QAccessible::State state() const override {
        QAccessible::State state = inner_->state();
        if (WindowDisabled()) {
            state.disabled = true;
        }
        // An owned window is modal while its owner is disabled.
        auto* window = qobject_cast<QWidget*>(object());
        if (window && window->isWindow() && window->windowType() == Qt::Dialog) {
            if (FormWindow* owner = OwningForm(window->parent())) {
                state.modal = !owner->InputEnabled();
            }
        }
        return state;
    }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::ActionInterface:
            return inner_->actionInterface() ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
        case QAccessible::TextInterface:
            if (!TextRun(object()).empty()) {
                return static_cast<QAccessibleTextInterface*>(this);
            }
            return inner_->interface_cast(type);
        default:
            return inner_->interface_cast(type);
        }
    }

    // Actions: those of Qt's object, none carried out while the window is disabled.
    QStringList actionNames() const override {
        auto* actions = inner_->actionInterface();
        return actions ? actions->actionNames() : QStringList();
    }
    QString localizedActionName(const QString& name) const override {
        auto* actions = inner_->actionInterface();
        return actions ? actions->localizedActionName(name) : QString();
    }
    QString localizedActionDescription(const QString& name) const override {
        auto* actions = inner_->actionInterface();
        return actions ? actions->localizedActionDescription(name) : QString();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        auto* actions = inner_->actionInterface();
        return actions ? actions->keyBindingsForAction(name) : QStringList();
    }
    void doAction(const QString& name) override {
        if (WindowDisabled()) {
            return;
        }
        if (auto* actions = inner_->actionInterface()) {
            actions->doAction(name);
        }
    }

    // The text of a run of labels, read only.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = RunText(TextRun(object()));
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(RunText(TextRun(object())).size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    bool WindowDisabled() const {
        FormWindow* form = OwningForm(object());
        return form && !form->InputEnabled();
    }

    std::vector<QAccessibleInterface*> Children() const {
        std::vector<QAccessibleInterface*> children;
        const int count = inner_->childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = Wrap(inner_->child(i));
            if (child && !IsContinuation(child->object())) {
                children.push_back(child);
            }
        }
        return children;
    }

    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};

// The forms' object for one that Qt made outside the factory (a menu's command): made once,
// and found by its object from then on.
QAccessibleInterface* Wrap(QAccessibleInterface* iface) {
    if (!iface || dynamic_cast<FormAccessible*>(iface) || !OwningForm(iface->object())) {
        return iface;
    }
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(iface->object());
    if (dynamic_cast<FormAccessible*>(known)) {
        return known;
    }
    auto* wrapper = new FormAccessible(iface);
    QAccessible::registerAccessibleInterface(wrapper);
    return wrapper;
}

QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object) {
    if (!object || object == makingInner || !OwningForm(object)) {
        return nullptr;
    }
    QObject* const outer = makingInner;
    makingInner = object;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    makingInner = outer;
    return inner ? new FormAccessible(inner) : nullptr;
}

} // namespace

void InstallFormAccessibility() {
    static const bool installed = [] {
        // The last factory installed is asked first: the forms' one wraps what the others make.
        InstallLinkAccessibility();
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void NotifyInputEnabledChanged(FormWindow& window) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessible::State changed;
    changed.disabled = true;
    auto notify = [&](QObject* object) {
        if (OwningForm(object) != &window) {
            return;
        }
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object)) {
            QAccessibleStateChangeEvent event(iface, changed);
            QAccessible::updateAccessibility(&event);
        }
    };
    notify(&window);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        notify(widget);
    }
    for (QAction* action : window.findChildren<QAction*>()) {
        notify(action);
    }
}

} // namespace vcl::qt
