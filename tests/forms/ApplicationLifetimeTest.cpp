// The application object: running until the main form closes, and the default report of
// an exception that escapes a handler.
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <functional>

class ApplicationLifetime : public MainWindowFixture {
protected:
    // Runs the application with an action queued into its loop; true when Run returned.
    bool RunWith(std::function<void()> action) {
        QTimer::singleShot(0, action);
        // A guard so that a broken exit path fails the test instead of hanging it.
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        Application->Run();
        return !guardFired;
    }

    QAction* MenuCommand(int top, int item) {
        return WindowOf(Form1)->menuBar()->actions()[top]->menu()->actions()[item];
    }
};

TEST_F(ApplicationLifetime, ExitCommandEndsTheProgram) {
    EXPECT_TRUE(RunWith([this] { MenuCommand(0, 1)->trigger(); }));
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ApplicationLifetime, CloseBoxEndsTheProgram) {
    EXPECT_TRUE(RunWith([] { WindowOf(Form1)->close(); }));
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ApplicationLifetime, MainFormIsShownByRunWithTheFocusOnButton1) {
    bool focused = false;
    EXPECT_TRUE(RunWith([&] {
        focused = Form1->Visible && QTest::qWaitForWindowActive(WidgetOf(Form1)) &&
                  Form1->Button1->Focused();
        Form1->Close();
    }));
    EXPECT_TRUE(focused);
}

TEST_F(ApplicationLifetime, ExitWhileAClipSoundsStillEnds) {
    EXPECT_TRUE(RunWith([this] {
        QTest::mouseClick(WidgetOf(Form1->Button6), Qt::LeftButton);
        MenuCommand(0, 1)->trigger();
    }));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ApplicationLifetime, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
    bool fail = true;
    recording_sound::SetBeforeCall([&](const SoundCall&) {
        if (fail) {
            fail = false;
            throw vcl::Exception("Нет звукового устройства");
        }
    });
    ShowMainForm();

    QString caption, text;
    int boxes = 0;
    // The report is modal: read it and close it from inside its own loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    poll.start(10);
    QTest::mouseClick(WidgetOf(Form1->Button2), Qt::LeftButton);
    poll.stop();

    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(caption.toStdString(), Application->Title());
    EXPECT_EQ(text, QString::fromUtf8("Нет звукового устройства."));
    // The program carries on: the next press goes through.
    QTest::mouseClick(WidgetOf(Form1->Button2), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP2");
    EXPECT_FALSE(Application->Terminated());
}

TEST(ApplicationTitle, FollowsTheExecutableName) {
    auto lower = [](const String& s) {
        return QString::fromUtf8(s.c_str()).toLower().toStdString();
    };
    struct Row {
        const char* path;
        const char* title;
    };
    const Row rows[] = {
        {"/usr/local/bin/tonella", "tonella"}, {"C:\\Program Files\\TONELLA.EXE", "Tonella"},
        {"./Tonella.v2.bin", "Tonella"},       {"ТОНЕЛЛА", "Тонелла"},
        {"/opt/x/MyTuner", "Mytuner"},         {"/opt/x/.hidden", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(vcl::TitleFromExeName(row.path, lower), row.title) << row.path;
}
