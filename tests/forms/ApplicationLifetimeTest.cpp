// The application object: running until the main form closes, and the default report of
// an exception that escapes a handler.
#include "MainWindowFixture.h"
#include "vcl/NativeEvents.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <sstream>

using namespace vcl;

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

// The lines of the application's own on the standard error stream: those that start with its
// title (Qt may write warnings of its own there).
std::vector<std::string> ReportLines(const std::string& written) {
    std::vector<std::string> lines;
    std::istringstream in(written);
    const std::string prefix = Application->Title() + ": ";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

TEST_F(ApplicationLifetime, AFailureWhileTheErrorBoxIsOpenIsWrittenOutInstead) {
    int failures = 0;
    recording_sound::SetBeforeCall([&](const SoundCall&) {
        throw vcl::Exception(++failures == 1 ? "Нет звукового устройства"
                                             : "Устройство занято\nдругой программой");
    });
    ShowMainForm();
    testing::internal::CaptureStderr();
    {
        // A tick of a repeating string arrives while the report of the press is open.
        ErrorBoxWatch boxes([] { NativeEvents::TimerTick(*Form1->Timer2); });
        QTest::mouseClick(WidgetOf(Form1->Button2), Qt::LeftButton);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Нет звукового устройства."});
    }
    EXPECT_EQ(ReportLines(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{"Устройство занято другой программой"});
    EXPECT_EQ(failures, 2);
    // One box at a time, not one box ever: the next failure has a box of its own.
    ErrorBoxWatch boxes;
    QTest::mouseClick(WidgetOf(Form1->Button3), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Устройство занято\nдругой программой."});
}

TEST_F(ApplicationLifetime, AReportThatFailsIsWrittenOutWithWhatItWasReporting) {
    struct Report {
        const char* what;
        std::function<void(const std::exception&)> report;
        std::vector<std::string> written; // per failing press
    };
    std::vector<std::string> reported;
    const Report reports[] = {
        {"a report that works writes nothing",
         [&](const std::exception& e) { reported.push_back(e.what()); },
         {}},
        {"a report that throws",
         [](const std::exception& e) {
             throw vcl::Exception(std::string("Отчёт не показан: ") + e.what());
         },
         {"Нет звукового устройства", "Отчёт не показан: Нет звукового устройства"}},
        {"a report that throws what is no std::exception",
         [](const std::exception&) { throw 42; },
         {"Нет звукового устройства", "Unknown exception"}},
    };
    Form1->Button1->OnClick = [](TObject*) { throw vcl::Exception("Нет звукового устройства"); };
    ShowMainForm();
    for (const Report& report : reports) {
        SCOPED_TRACE(report.what);
        reported.clear();
        Application->OnException = [&report](TObject* sender, const std::exception& e) {
            EXPECT_EQ(sender, Application);
            report.report(e);
        };
        ErrorBoxWatch boxes;
        testing::internal::CaptureStderr();
        // Twice: a failed report leaves the next one free to run.
        for (int press = 0; press < 2; ++press)
            QTest::mouseClick(WidgetOf(Form1->Button1), Qt::LeftButton);
        std::vector<std::string> expected = report.written;
        expected.insert(expected.end(), report.written.begin(), report.written.end());
        EXPECT_EQ(ReportLines(testing::internal::GetCapturedStderr()), expected);
        EXPECT_TRUE(boxes.texts.empty()) << "OnException stands in for the error box";
        if (report.written.empty()) {
            EXPECT_EQ(reported, std::vector<std::string>(2, "Нет звукового устройства"));
        }
    }
    EXPECT_FALSE(Application->Terminated());
}

// The show command the program was started with decides how the main form first shows;
// every later showing, and every showing of another form, is normal.
struct LaunchRow {
    const char* name;
    int command;
    Qt::WindowStates state;
};

void PrintTo(const LaunchRow& row, std::ostream* out) {
    *out << row.name;
}

class LaunchShowState : public ApplicationLifetime,
                        public ::testing::WithParamInterface<LaunchRow> {
protected:
    void TearDown() override {
        CmdShow = SW_SHOWNORMAL;
        ApplicationLifetime::TearDown();
    }
};

TEST_P(LaunchShowState, MainFormShowsFirstInTheLaunchStateThenNormal) {
    CmdShow = GetParam().command;
    bool visible = false;
    Qt::WindowStates first, about, again;
    EXPECT_TRUE(RunWith([&] {
        visible = Form1->Visible && WidgetOf(Form1)->isVisible();
        first = WindowOf(Form1)->windowState();
        Form2->Show();
        about = WindowOf(Form2)->windowState();
        Form2->Close();
        Form1->Hide();
        Form1->Show();
        again = WindowOf(Form1)->windowState();
        Form1->Close();
    }));
    EXPECT_TRUE(visible);
    EXPECT_EQ(first.toInt(), GetParam().state.toInt());
    EXPECT_EQ(about.toInt(), Qt::WindowNoState);
    EXPECT_EQ(again.toInt(), Qt::WindowNoState);
    // A later run (here one that ends at once) shows the main form normal too.
    Form1->Hide();
    Application->Run();
    EXPECT_TRUE(WidgetOf(Form1)->isVisible());
    EXPECT_EQ(WindowOf(Form1)->windowState().toInt(), Qt::WindowNoState);
}

INSTANTIATE_TEST_SUITE_P(
    ShowCommands, LaunchShowState,
    ::testing::Values(LaunchRow{"SW_HIDE", SW_HIDE, Qt::WindowNoState},
                      LaunchRow{"SW_SHOWNORMAL", SW_SHOWNORMAL, Qt::WindowNoState},
                      LaunchRow{"SW_SHOWMINIMIZED", SW_SHOWMINIMIZED, Qt::WindowMinimized},
                      LaunchRow{"SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED, Qt::WindowMaximized},
                      LaunchRow{"SW_SHOWNOACTIVATE", SW_SHOWNOACTIVATE, Qt::WindowNoState},
                      LaunchRow{"SW_SHOW", SW_SHOW, Qt::WindowNoState},
                      LaunchRow{"SW_MINIMIZE", SW_MINIMIZE, Qt::WindowMinimized},
                      LaunchRow{"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE, Qt::WindowMinimized},
                      LaunchRow{"SW_SHOWNA", SW_SHOWNA, Qt::WindowNoState},
                      LaunchRow{"SW_RESTORE", SW_RESTORE, Qt::WindowNoState},
                      LaunchRow{"SW_SHOWDEFAULT", SW_SHOWDEFAULT, Qt::WindowNoState}),
    [](const ::testing::TestParamInfo<LaunchRow>& info) { return std::string(info.param.name); });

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
