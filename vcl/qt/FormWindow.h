// The top-level window behind a form: routes close requests to the form's close operation,
// moves the focus with Tab and the arrow keys through the form's tab order, and lets Enter
// press the focused button.
#pragma once

#include "vcl/Forms.h"

#include <QMainWindow>
#include <QPointer>
#include <vector>

namespace vcl::qt {

class FormWindow : public QMainWindow {
public:
    explicit FormWindow(TCustomForm& form);

    QWidget* Client() const { return client_; }
    void SetTabOrder(std::vector<QWidget*> order);
    // The colour of the client area; a system colour follows the desktop's palette.
    void SetClientColor(TColor color);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MoveFocus(QWidget* from, bool forward);
    void ApplyClientColor();

    TCustomForm& form_;
    QWidget* client_;
    std::vector<QPointer<QWidget>> tabOrder_;
    TColor clientColor_ = clBtnFace;
};

} // namespace vcl::qt
