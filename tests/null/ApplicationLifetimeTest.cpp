// The application on the null backend: Run until the main form closes, the About window
// holding the main window disabled, the hand-off of its links, and the default report of an
// exception that escapes a handler.
#include "NullProgramFixture.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace vcl;

class ApplicationLifetime : public NullProgram {
protected:
    // Posts the actions, then a marker, and runs the application.
    void RunWith(std::initializer_list<std::function<void()>> actions) {
        for (const auto& action : actions)
            platform::Post(action);
        platform::Post([this] { markerRan = true; });
        Application->Run();
        EXPECT_FALSE(platform::Running());
    }

    bool markerRan = false;
};

TEST_F(ApplicationLifetime, TheExitCommandAndAClosedMainWindowEndRun) {
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"exit command", [] { EXPECT_TRUE(platform::Choose(*Form1->N4)); }},
        {"close request", [] { platform::RequestClose(*Form1); }},
        {"close request with About open",
         [] {
             EXPECT_TRUE(platform::Choose(*Form1->N3));
             platform::RequestClose(*Form1);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        RunWith({way.close});
        EXPECT_EQ(platform::LastRunEnd(), platform::RunEnd::Terminated);
        EXPECT_TRUE(Application->Terminated());
        EXPECT_FALSE(markerRan) << "an event after the end was still handled";
        TearDown();
        SetUp();
    }
}

TEST_F(ApplicationLifetime, RunShowsTheMainFormWithTheFocusOnButton1) {
    // Created hidden: nothing takes input before Run shows it.
    EXPECT_FALSE(platform::StateOf(*Form1).visible);
    EXPECT_FALSE(platform::Click(*Form1->Button1));
    bool shown = false;
    RunWith({[&] {
        shown = platform::StateOf(*Form1).visible && platform::ActiveForm() == Form1 &&
                Form1->Button1->Focused() && platform::FormStateOf(*Form1).focus == Form1->Button1;
    }});
    EXPECT_TRUE(shown);
    EXPECT_FALSE(platform::StateOf(*Form2).visible);
    // Nothing ended the program: the loop ran out of events.
    EXPECT_EQ(platform::LastRunEnd(), platform::RunEnd::QueueEmpty);
    EXPECT_TRUE(markerRan);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ApplicationLifetime, TheFirstRunShowsTheMainFormInTheLaunchShowState) {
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
        {"SW_MINIMIZE", SW_MINIMIZE, TWindowState::wsMinimized},
        {"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE, TWindowState::wsMinimized},
        {"SW_RESTORE", SW_RESTORE, TWindowState::wsNormal},
        {"SW_SHOWDEFAULT", SW_SHOWDEFAULT, TWindowState::wsNormal},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CmdShow = row.command;
        TWindowState first{}, again{};
        bool active = false;
        RunWith({[&] {
            first = platform::FormStateOf(*Form1).shownAs;
            active = platform::ActiveForm() == Form1;
            Form1->Hide();
            Form1->Show();
            again = platform::FormStateOf(*Form1).shownAs;
        }});
        CmdShow = SW_SHOWNORMAL;
        EXPECT_EQ(first, row.state);
        // A minimised window waits on the taskbar; any other takes the input.
        EXPECT_EQ(active, row.state != TWindowState::wsMinimized);
        EXPECT_TRUE(platform::StateOf(*Form1).visible);
        EXPECT_EQ(again, TWindowState::wsNormal) << "a later showing is normal";
        // So is the main form in a later run.
        Form1->Hide();
        Application->Run();
        EXPECT_EQ(platform::FormStateOf(*Form1).shownAs, TWindowState::wsNormal);
        TearDown();
        SetUp();
    }
}

TEST_F(ApplicationLifetime, TheMainWindowTakesNoInputWhileAboutIsOpen) {
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"button", [] { EXPECT_TRUE(platform::Click(*Form2->Button1)); }},
        {"close request", [] { platform::RequestClose(*Form2); }},
    };
    ShowMainForm();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        calls.clear();
        ASSERT_TRUE(platform::Choose(*Form1->N3));
        EXPECT_TRUE(platform::StateOf(*Form2).visible);
        EXPECT_EQ(platform::ActiveForm(), Form2);
        EXPECT_TRUE(Form2->Button1->Focused());
        EXPECT_FALSE(platform::StateOf(*Form1).enabled);
        EXPECT_FALSE(platform::Click(*Form1->Button1));
        EXPECT_FALSE(platform::Toggle(*Form1->CheckBox1));
        EXPECT_FALSE(platform::Choose(*Form1->N5));
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(Form1->Color(), clBtnFace);

        way.close();
        EXPECT_FALSE(platform::StateOf(*Form2).visible);
        EXPECT_TRUE(platform::StateOf(*Form1).enabled);
        // The main window is active again, with its focus where it was.
        EXPECT_EQ(platform::ActiveForm(), Form1);
        EXPECT_TRUE(Form1->Button1->Focused());
        EXPECT_TRUE(platform::Click(*Form1->Button1));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "CLIP1");
        EXPECT_FALSE(Application->Terminated());
    }
}

TEST_F(ApplicationLifetime, ARepeatingStringGoesOnWhileAboutIsOpen) {
    ShowMainForm();
    ASSERT_TRUE(platform::Toggle(*Form1->CheckBox1));
    ASSERT_TRUE(platform::Click(*Form1->Button4));
    ASSERT_TRUE(platform::Choose(*Form1->N3));
    calls.clear();
    platform::AdvanceTime(1000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP4");
    ASSERT_TRUE(platform::Click(*Form2->Button1));
    calls.clear();
    platform::AdvanceTime(1000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP4");
}

TEST_F(ApplicationLifetime, AboutLinksHandTheirTargetsToTheDesktop) {
    ShowMainForm();
    ASSERT_TRUE(platform::Choose(*Form1->N3));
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
        recording_shell::Reset();
        ASSERT_TRUE(platform::Click(dynamic_cast<TControl&>(*Form2->FindComponent(c.label))));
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
    EXPECT_TRUE(platform::StateOf(*Form2).visible);
}

class ExceptionReport : public NullProgram {};

TEST_F(ExceptionReport, TheTitleFollowsTheExecutableName) {
    // The first letter as it is, the rest in lower case.
    EXPECT_EQ(Application->Title(), "null_backend_rule_tests");
    EXPECT_EQ(platform::Title(), Application->Title());
}

TEST_F(ExceptionReport, TheApplicationGivesThePlatformTheModulesIcon) {
    // The icon file as the resource list builds it, beside the module's own copy.
    std::ifstream built(ICON_FILE, std::ios::binary);
    ASSERT_TRUE(built) << ICON_FILE;
    const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(built)),
                                             std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(platform::ApplicationIcon(), expected);
}

TEST_F(ExceptionReport, AHandlerExceptionShowsOneBoxAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> fail;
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
    ShowMainForm();
    std::size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        bool fail = true;
        recording_sound::SetBeforeCall([&](const SoundCall&) {
            if (fail) {
                fail = false;
                c.fail();
            }
        });
        EXPECT_TRUE(platform::Click(*Form1->Button2));
        const platform::ErrorBox report{Application->Title(), c.text};
        ASSERT_EQ(platform::ErrorBoxes().size(), ++shown);
        EXPECT_EQ(platform::ErrorBoxes().back(), report);
        EXPECT_TRUE(calls.empty());
        // The program carries on: the next press goes through.
        EXPECT_TRUE(platform::Click(*Form1->Button2));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "CLIP2");
        EXPECT_EQ(platform::ErrorBoxes().size(), shown);
        EXPECT_FALSE(Application->Terminated());
    }
}

TEST_F(ExceptionReport, AFailingTickIsReportedAndTheRepetitionGoesOn) {
    ShowMainForm();
    ASSERT_TRUE(platform::Toggle(*Form1->CheckBox1));
    ASSERT_TRUE(platform::Click(*Form1->Button6));
    calls.clear();
    bool fail = true;
    recording_sound::SetBeforeCall([&](const SoundCall&) {
        if (fail) {
            fail = false;
            throw vcl::Exception("Нет звукового устройства");
        }
    });
    platform::AdvanceTime(2000);
    const platform::ErrorBox report{Application->Title(), "Нет звукового устройства."};
    EXPECT_EQ(platform::ErrorBoxes(), std::vector<platform::ErrorBox>{report});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP6");
    EXPECT_TRUE(platform::TimerStateOf(*Form1->Timer6).running);
}
