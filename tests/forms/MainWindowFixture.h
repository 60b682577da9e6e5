// Creates the program's forms as the main block does, and records every sound request.
#pragma once

#include "forms/Unit2.h"
#include "forms/e.h"
#include "tests/support/RecordingPlaySound.h"
#include "vcl/qt/FormWindow.h"
#include "vcl/qt/QtControlPeer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using SoundCall = recording_sound::Call;

// The Qt widget behind a control.
inline QWidget* WidgetOf(const TControl* control) {
    return dynamic_cast<vcl::qt::QtWidgetPeer&>(*control->Peer()).Widget();
}

inline vcl::qt::FormWindow* WindowOf(const TCustomForm* form) {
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
                if (whileOpen_)
                    whileOpen_();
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

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        recording_sound::Reset();
        app = std::make_unique<TApplication>();
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
    }

    void TearDown() override {
        recording_sound::Reset();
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
    // Every PlaySoundA call the forms made, from the stand-in linked in its place.
    std::vector<SoundCall>& calls = recording_sound::Calls();
};
