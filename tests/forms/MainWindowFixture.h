// Creates the program's forms as the main block does on the Qt backend, and records every
// sound request.
#pragma once

#include "tests/support/ProgramForms.h"
#include "vcl/qt/FormWindow.h"
#include "vcl/qt/QtControlPeer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

// The Qt widget behind a control.
inline QWidget* WidgetOf(const vcl::TControl* control) {
    return dynamic_cast<vcl::qt::QtWidgetPeer&>(*control->Peer()).Widget();
}

inline vcl::qt::FormWindow* WindowOf(const vcl::TCustomForm* form) {
    return static_cast<vcl::qt::FormWindow*>(WidgetOf(form));
}

// While it lives, closes every error box that opens with its OK button and keeps what each
// said; whileOpen, when set, runs once inside each box's own loop before it closes.
class ErrorBoxWatch {
public:
    explicit ErrorBoxWatch(std::function<void()> whileOpen = nullptr)
        : whileOpen_(std::move(whileOpen)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                captions.push_back(box->windowTitle().toStdString());
                texts.push_back(box->text().toStdString());
                if (whileOpen_) {
                    whileOpen_();
                }
                box->accept();
            }
        });
        poll_.start(10);
    }

    std::vector<std::string> captions, texts;

private:
    std::function<void()> whileOpen_;
    QTimer poll_;
};

class MainWindowFixture : public ProgramForms {
protected:
    // Shows the main form as Application->Run does, without entering the loop.
    void ShowMainForm() {
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WindowOf(Form1)));
    }

    QWidget* FocusWidget() const { return QApplication::focusWidget(); }

    // Waits until the window is the application's active one.
    static bool WaitActive(QWidget* window) {
        for (int waited = 0; waited < 5000; waited += 10) {
            if (QApplication::activeWindow() == window) {
                return true;
            }
            QTest::qWait(10);
        }
        return false;
    }
};
