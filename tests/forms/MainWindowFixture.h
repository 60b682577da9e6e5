// Creates the program's forms as the main block does, and records every sound request.
#pragma once

#include "forms/Unit2.h"
#include "forms/e.h"
#include "vcl/qt/FormWindow.h"
#include "vcl/qt/PlaySoundObserver.h"
#include "vcl/qt/QtControlPeer.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

struct SoundCall {
    std::string name;
    HMODULE module;
    DWORD flags;
};

// The Qt widget behind a control.
inline QWidget* WidgetOf(const TControl* control) {
    return dynamic_cast<vcl::qt::QtControlPeer&>(*control->Peer()).Widget();
}

inline vcl::qt::FormWindow* WindowOf(const TCustomForm* form) {
    return static_cast<vcl::qt::FormWindow*>(WidgetOf(form));
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::qt::SetPlaySoundObserver([this](LPCSTR name, HMODULE module, DWORD flags) {
            calls.push_back({name ? name : "", module, flags});
        });
        app = std::make_unique<TApplication>();
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
    }

    void TearDown() override {
        vcl::qt::SetPlaySoundObserver(nullptr);
        app.reset();
        Form1 = nullptr;
        Form2 = nullptr;
    }

    // Shows the main form as Application->Run does, without entering the loop.
    void ShowMainForm() {
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WindowOf(Form1)));
    }

    QWidget* FocusWidget() const { return QApplication::focusWidget(); }

    std::unique_ptr<TApplication> app;
    std::vector<SoundCall> calls;
};
