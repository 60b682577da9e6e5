// Creates the program's forms as the main block does on the Qt backend, and records every
// sound request.
#pragma once

#include "tests/support/ProgramForms.h"
#include "vcl/qt/FormWindow.h"
#include "vcl/qt/QtControlPeer.h"

#include <QTest>
#include <QWidget>
#include <string>

// The Qt widget behind a control.
inline QWidget* WidgetOf(const TControl* control) {
    return dynamic_cast<vcl::qt::QtControlPeer&>(*control->Peer()).Widget();
}

inline vcl::qt::FormWindow* WindowOf(const TCustomForm* form) {
    return static_cast<vcl::qt::FormWindow*>(WidgetOf(form));
}

class MainWindowFixture : public ProgramForms {
protected:
    // Shows the main form as Application->Run does, without entering the loop.
    void ShowMainForm() {
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WindowOf(Form1)));
    }

    QWidget* FocusWidget() const { return QApplication::focusWidget(); }
};
