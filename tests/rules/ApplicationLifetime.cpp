// The application: Run showing the main form and ending when it closes, the About window
// holding the main window disabled, the hand-off of its links, and the default report of an
// exception that escapes a handler.
#include "tests/rules/Backends.h"
#include "tests/support/RecordingShellExecute.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vcl;

// The backend is a dependent base class, so the tests have to reach its helpers through this->.
template <class Backend> class ApplicationLifetime : public Backend {
protected:
    // Starts again with new forms, as a new run of the program would.
    void Restart() {
        // The test framework still makes its own first SetUp and last TearDown, so the calls stay
        // paired only in this order. Pointers to the old forms must not be kept across it; the
        // lambdas in the tests read Form1 and Form2 when they run and so find the new ones.
        this->TearDown();
        this->SetUp();
    }
};

TYPED_TEST_SUITE(ApplicationLifetime, Backends);

TYPED_TEST(ApplicationLifetime, TheExitCommandAndAClosedMainWindowEndRun) {
    struct Way {
        const char* what;
        // Runs as an event inside the loop, so Run itself has to notice the end and return.
        std::function<void()> close;
        std::size_t clips; // sound requests made on the way
    };
    const Way ways[] = {
        {"exit command", [this] { EXPECT_TRUE(this->Choose(*Form1->N4)); }, 0},
        {"close request", [this] { this->RequestClose(*Form1); }, 0},
        {"close request with About open",
         [this] {
             EXPECT_TRUE(this->Choose(*Form1->N3));
             // The main window is disabled while About is open, yet a close request must reach it
             // and end the program from under the open About window.
             this->RequestClose(*Form1);
         },
         0},
        {"exit command while a clip sounds",
         [this] {
             EXPECT_TRUE(this->Click(*Form1->Button6));
             EXPECT_TRUE(this->Choose(*Form1->N4));
         },
         1},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // RunWith queues the action and then enters Run; on the null backend it adds one more
        // event behind it, which a terminated loop leaves unhandled.
        const RunResult run = this->RunWith({way.close});
        EXPECT_TRUE(run.returned) << "Run did not return";
        EXPECT_TRUE(Application->Terminated());
        // The count is exact, so closing may add no sound request of its own: in the last row the
        // press of Button6 accounts for the 1 and the exit command for none.
        EXPECT_EQ(this->calls.size(), way.clips);
        // The application has terminated by now, so the next way needs a fresh start.
        this->Restart();
    }
}

TYPED_TEST(ApplicationLifetime, RunShowsTheMainFormWithTheFocusOnButton1) {
    // Created hidden: nothing takes input before Run shows it.
    EXPECT_FALSE(this->Shown(*Form1));
    EXPECT_FALSE(this->Click(*Form1->Button1));
    bool shown = false;
    const RunResult run = this->RunWith({[&] {
        // Read from inside the loop, since Run is what shows the form. If the action never ran,
        // the flag would stay false and the test would fail.
        shown = this->Shown(*Form1) && this->Active(*Form1) && Form1->Button1->Focused() &&
                this->HasFocus(*Form1->Button1);
    }});
    EXPECT_TRUE(shown);
    EXPECT_FALSE(this->Shown(*Form2));
    // Nothing ended the program: the loop went on to the next event.
    EXPECT_TRUE(run.returned);
    // This is the driver's own event, queued behind the action above; it is handled only if the
    // loop did not end before it.
    EXPECT_TRUE(run.laterEventHandled);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(this->calls.empty());
}

// The show command the program was started with decides how the main form first shows;
// every later showing, and every showing of another form, is normal.
TYPED_TEST(ApplicationLifetime, TheFirstRunShowsTheMainFormInTheLaunchShowState) {
    struct Row {
        const char* name;
        int command;
        TWindowState state;
    };
    const Row rows[] = {
        {"SW_HIDE", SW_HIDE, TWindowState::wsNormal},
        {"SW_SHOWNORMAL", SW_SHOWNORMAL, TWindowState::wsNormal},
        {"SW_SHOWMINIMIZED", SW_SHOWMINIMIZED, TWindowState::wsMinimized},
        {"SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED, TWindowState::wsMaximized},
        {"SW_SHOWNOACTIVATE", SW_SHOWNOACTIVATE, TWindowState::wsNormal},
        {"SW_SHOW", SW_SHOW, TWindowState::wsNormal},
        {"SW_MINIMIZE", SW_MINIMIZE, TWindowState::wsMinimized},
        {"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE, TWindowState::wsMinimized},
        {"SW_SHOWNA", SW_SHOWNA, TWindowState::wsNormal},
        {"SW_RESTORE", SW_RESTORE, TWindowState::wsNormal},
        {"SW_SHOWDEFAULT", SW_SHOWDEFAULT, TWindowState::wsNormal},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Has to be set before RunWith, because the main form is first shown inside Run.
        CmdShow = row.command;
        bool visible = false;
        // Stays empty when a driver cannot tell whether the window became active; the check
        // further down is then skipped.
        std::optional<bool> active;
        TWindowState first{}, about{}, again{};
        const RunResult run = this->RunWith({[&] {
            visible = this->Shown(*Form1);
            first = this->ShownState(*Form1);
            active = this->ActiveOnceShown(*Form1);
            // About is opened while the launch command is still in force, to show that the command
            // applies to the main form alone.
            Form2->Show();
            about = this->ShownState(*Form2);
            Form2->Close();
            // Hiding and showing the form again within the same run shows that its first showing
            // used up the launch state.
            Form1->Hide();
            Form1->Show();
            again = this->ShownState(*Form1);
        }});
        // CmdShow is a global that outlasts the forms, so it is put back before anything else
        // runs.
        CmdShow = SW_SHOWNORMAL;
        EXPECT_TRUE(run.returned);
        EXPECT_TRUE(visible);
        EXPECT_EQ(first, row.state);
        // A minimised window waits on the taskbar; any other takes the input.
        if (active) {
            // For example, SW_SHOWMINIMIZED expects wsMinimized and so an inactive window, while
            // SW_SHOWNOACTIVATE expects wsNormal and so an active one, despite its name.
            EXPECT_EQ(*active, row.state != TWindowState::wsMinimized);
        }
        EXPECT_EQ(about, TWindowState::wsNormal);
        EXPECT_EQ(again, TWindowState::wsNormal) << "a later showing is normal";
        // So is the main form in a later run.
        Form1->Hide();
        // The form was hidden just before, so finding it shown afterwards is the work of this
        // second Run.
        EXPECT_TRUE(this->RunWith({}).returned);
        EXPECT_TRUE(this->Shown(*Form1));
        EXPECT_EQ(this->ShownState(*Form1), TWindowState::wsNormal);
        this->Restart();
    }
}

TYPED_TEST(ApplicationLifetime, TheMainWindowTakesNoInputWhileAboutIsOpen) {
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"button", [this] { EXPECT_TRUE(this->Click(*Form2->Button1)); }},
        {"close request", [this] { this->RequestClose(*Form2); }},
    };
    this->ShowMainForm();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // The last press of the previous way left its CLIP1 in the list, which would spoil the
        // check for silence below.
        this->calls.clear();
        ASSERT_TRUE(this->Choose(*Form1->N3));
        EXPECT_TRUE(this->Shown(*Form2));
        EXPECT_TRUE(this->Active(*Form2));
        EXPECT_TRUE(Form2->Button1->Focused());
        EXPECT_FALSE(this->Enabled(*Form1));
        // Each kind of input is tried on the disabled window. It must be refused, and the checks
        // after it make sure that no sound, tick or colour came through all the same.
        EXPECT_FALSE(this->Click(*Form1->Button1));
        EXPECT_FALSE(this->Toggle(*Form1->CheckBox1));
        EXPECT_FALSE(this->Choose(*Form1->N5));
        EXPECT_TRUE(this->calls.empty());
        EXPECT_FALSE(Form1->CheckBox1->Checked);
        EXPECT_EQ(Form1->Color(), clBtnFace);

        way.close();
        EXPECT_FALSE(this->Shown(*Form2));
        EXPECT_TRUE(this->Enabled(*Form1));
        // The main window is active again, with its focus where it was.
        EXPECT_TRUE(this->Active(*Form1));
        EXPECT_TRUE(Form1->Button1->Focused());
        EXPECT_TRUE(this->HasFocus(*Form1->Button1));
        // A press that is delivered and plays exactly one clip shows that the window really takes
        // input again, beyond merely reporting itself enabled.
        EXPECT_TRUE(this->Click(*Form1->Button1));
        ASSERT_EQ(this->calls.size(), 1u);
        EXPECT_EQ(this->calls[0].name, "CLIP1");
        EXPECT_FALSE(Application->Terminated());
    }
}

TYPED_TEST(ApplicationLifetime, ARepeatingStringGoesOnWhileAboutIsOpen) {
    this->ShowMainForm();
    ASSERT_TRUE(this->Toggle(*Form1->CheckBox1));
    ASSERT_TRUE(this->Click(*Form1->Button4));
    ASSERT_TRUE(this->Choose(*Form1->N3));
    // A tick comes a period after the press, and the next a period later: one in each wait.
    this->calls.clear();
    // With a slack of 0 this wait ends at 1000 ms after the press and the second at 2000 ms, each
    // taking in one tick. A larger slack moves both ends by the same amount, so the second wait
    // needs none of its own.
    this->Wait(1000 + TypeParam::kTickSlack);
    ASSERT_EQ(this->calls.size(), 1u);
    EXPECT_EQ(this->calls[0].name, "CLIP4");
    ASSERT_TRUE(this->Click(*Form2->Button1));
    // Drops the tick already checked, so that the next one counts from zero after About has
    // closed.
    this->calls.clear();
    this->Wait(1000);
    ASSERT_EQ(this->calls.size(), 1u);
    EXPECT_EQ(this->calls[0].name, "CLIP4");
}

TYPED_TEST(ApplicationLifetime, AboutLinksHandTheirTargetsToTheDesktop) {
    this->ShowMainForm();
    ASSERT_TRUE(this->Choose(*Form1->N3));
    struct Case {
        const char* label;
        const char* target; // nullptr: plain text, no link
    };
    const Case cases[] = {
        {"Label11", "mailto:tuner@example.org"},
        {"Label12", "http://example.org"},
        {"Label10", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Forgets the previous link, so that exactly one call can be expected for this one.
        recording_shell::Reset();
        // The click must be delivered even for the plain label; only what follows from it differs.
        // The cast to a reference throws if the component is not a control.
        ASSERT_TRUE(this->Click(dynamic_cast<TControl&>(*Form2->FindComponent(c.label))));
        if (!c.target) {
            EXPECT_TRUE(recording_shell::Calls().empty());
            continue;
        }
        ASSERT_EQ(recording_shell::Calls().size(), 1u);
        const recording_shell::Call& call = recording_shell::Calls()[0];
        EXPECT_EQ(call.operation, "open");
        EXPECT_EQ(call.file, c.target);
        EXPECT_EQ(call.show, SW_SHOW);
    }
    // Following a link leaves the About window open.
    EXPECT_TRUE(this->Shown(*Form2));
}

// Adds nothing to the backend; a class of its own gives these tests a suite name of their own.
template <class Backend> class ExceptionReport : public Backend {};

TYPED_TEST_SUITE(ExceptionReport, Backends);

TYPED_TEST(ExceptionReport, AHandlerExceptionShowsOneBoxAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        // The comparison goes by character code: '!' is 33, below '.' at 46, and stays as it is,
        // while '?' is 63 and gets a full stop. A Cyrillic letter gets one too.
        std::string text;
    };
    // A full stop is added after any last character above '.', as the platform's report does.
    const Case cases[] = {
        {"Cyrillic message", [] { throw vcl::Exception("Нет звукового устройства"); },
         "Нет звукового устройства."},
        {"ends with a full stop", [] { throw vcl::Exception("Device lost."); }, "Device lost."},
        {"ends with an exclamation mark", [] { throw vcl::Exception("Device lost!"); },
         "Device lost!"},
        {"ends with a question mark", [] { throw vcl::Exception("Device lost?"); },
         "Device lost?."},
        {"standard exception", [] { throw std::runtime_error("out of memory"); }, "out of memory."},
        {"not an exception class", [] { throw 42; }, "Unknown exception."},
    };
    this->ShowMainForm();
    std::size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->calls.clear();
        bool fail = true;
        recording_sound::SetBeforeCall([&](const SoundCall&) {
            if (fail) {
                // Cleared before the throw, so only the first sound request fails and the second
                // press goes through.
                fail = false;
                c.fail();
            }
        });
        EXPECT_TRUE(this->Click(*Form1->Button2));
        const ErrorBoxShown report{Application->Title(), c.text};
        // The boxes add up over the cases, so the count must be 1 after the first failure, 2 after
        // the second and so on: one box for each failure.
        ASSERT_EQ(this->ErrorBoxes().size(), ++shown);
        EXPECT_EQ(this->ErrorBoxes().back(), report);
        // The exception came before the request was recorded, so the failed press leaves no call
        // behind.
        EXPECT_TRUE(this->calls.empty());
        // The program carries on: the next press goes through.
        EXPECT_TRUE(this->Click(*Form1->Button2));
        ASSERT_EQ(this->calls.size(), 1u);
        EXPECT_EQ(this->calls[0].name, "CLIP2");
        EXPECT_EQ(this->ErrorBoxes().size(), shown);
        EXPECT_FALSE(Application->Terminated());
    }
}

TYPED_TEST(ExceptionReport, AFailingTickIsReportedAndTheRepetitionGoesOn) {
    this->ShowMainForm();
    ASSERT_TRUE(this->Toggle(*Form1->CheckBox1));
    ASSERT_TRUE(this->Click(*Form1->Button6));
    // Drops the clip of the press itself, leaving only what the ticks request.
    this->calls.clear();
    bool fail = true;
    recording_sound::SetBeforeCall([&](const SoundCall&) {
        if (fail) {
            fail = false;
            throw vcl::Exception("Нет звукового устройства");
        }
    });
    // The first tick throws and is reported; the second must still come and play. That makes one
    // box and one call for two ticks.
    this->Tick(*Form1->Timer6);
    this->Tick(*Form1->Timer6);
    const ErrorBoxShown report{Application->Title(), "Нет звукового устройства."};
    EXPECT_EQ(this->ErrorBoxes(), std::vector<ErrorBoxShown>{report});
    ASSERT_EQ(this->calls.size(), 1u);
    EXPECT_EQ(this->calls[0].name, "CLIP6");
    EXPECT_TRUE(Form1->Timer6->Enabled);
    // Comparing with false accepts both true and an empty answer, which a driver gives when it
    // cannot tell.
    EXPECT_NE(this->Running(*Form1->Timer6), std::optional<bool>(false));
}

TYPED_TEST(ExceptionReport, AReportThatFailsIsWrittenOutWithWhatItWasReporting) {
    struct Report {
        const char* what;
        std::function<void(const std::exception&)> report;
        // Lists first the exception that was being reported, then the one the report threw; empty
        // when the report works.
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
    // Throws straight from the handler, so these cases need no sound request to fail.
    Form1->Button1->OnClick = [](TObject*) { throw vcl::Exception("Нет звукового устройства"); };
    this->ShowMainForm();
    for (const Report& report : reports) {
        SCOPED_TRACE(report.what);
        reported.clear();
        // Holds a reference into the reports array, which outlives each press made in the loop.
        Application->OnException = [&report](TObject* sender, const std::exception& e) {
            EXPECT_EQ(sender, Application);
            report.report(e);
        };
        // Only one capture can be open at a time, so nothing may leave the loop body before
        // GetCapturedStderr closes it; the checks inside are therefore EXPECT and not ASSERT.
        testing::internal::CaptureStderr();
        // Twice: a failed report leaves the next one free to run.
        for (int press = 0; press < 2; ++press) {
            EXPECT_TRUE(this->Click(*Form1->Button1));
        }
        std::vector<std::string> expected = report.written;
        // Two presses write the same lines twice: a report that throws gives 2 lines for each
        // press, so 4 in all.
        expected.insert(expected.end(), report.written.begin(), report.written.end());
        EXPECT_EQ(ReportLines(testing::internal::GetCapturedStderr()), expected);
        EXPECT_TRUE(this->ErrorBoxes().empty()) << "OnException stands in for the error box";
        if (report.written.empty()) {
            // OnException gets the message as it was thrown, without the full stop that the error
            // box adds.
            EXPECT_EQ(reported, std::vector<std::string>(2, "Нет звукового устройства"));
        }
    }
    EXPECT_FALSE(Application->Terminated());
}
