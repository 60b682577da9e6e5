// The top-level window behind a form: routes close requests to the form's close operation,
// moves the focus with Tab and the arrow keys through the form's tab order and its links, lets
// Enter press the focused button and F10 select the menu bar, ignores input while its form is
// disabled, and opens inside the screen's work area.
#pragma once

#include "vcl/Forms.h"

#include <QMainWindow>
#include <QPointer>
#include <vector>

namespace vcl::qt {

class FormWindow : public QMainWindow {
public:
    explicit FormWindow(TCustomForm& form);
    ~FormWindow() override;

    QWidget* Client() const { return client_; }
    void SetTabOrder(std::vector<QWidget*> order);
    // A link label: after the tab order's controls in the focus chain, in screen order.
    void AddLink(QWidget* link);
    // The colour of the client area; a system colour follows the desktop's palette. Texts in
    // it are kept readable on it (see TextContrast.h).
    void SetClientColor(TColor color);

    // While false, the window and everything in it get no mouse or keyboard input, and the
    // look stays as it is; close requests still come through.
    void SetInputEnabled(bool enabled);
    bool InputEnabled() const { return inputEnabled_; }
    // The owned window shown now, if any: the one that keeps this window disabled.
    FormWindow* ShownOwnedWindow() const;
    // Raises and activates that window, as a click on its disabled owner does.
    void ActivateShownOwnedWindow();

    // Moves the window the least distance that puts it, frame included, wholly inside the work
    // area of its screen (its top-left corner first where it cannot fit). Again once the
    // window manager has framed it, when the frame was not yet known.
    void KeepInsideWorkArea();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    class InputBlock;

    std::vector<QWidget*> FocusChain() const;
    void MoveFocus(QWidget* from, bool forward);
    void ApplyClientColor();
    void SelectMenuBar();
    // Moves the frame, at frameTopLeft and of the window's frame size, inside the work area;
    // returns where the frame is put.
    QPoint ClampToWorkArea(QPoint frameTopLeft);
    // Orders the controls of each container as they stand on screen, top to bottom and left
    // to right, which is the order assistive technology reads them in.
    void OrderChildrenByPosition(QWidget* container);

    TCustomForm& form_;
    QWidget* client_;
    std::vector<QPointer<QWidget>> tabOrder_;
    std::vector<QPointer<QWidget>> links_;
    TColor clientColor_ = clBtnFace;
    bool inputEnabled_ = true;
    InputBlock* inputBlock_ = nullptr;
    bool clampOnceFramed_ = false;
    // Where the frame was put before it was shown: once framed, Qt may for a moment hold the
    // window's place from before the frame was known, and its pos() is then off by the frame.
    QPoint placedAt_;
};

} // namespace vcl::qt
