// How the rules do and observe things on the null backend: input goes in as the platform sends
// it, the clock moves only when a rule lets time pass, and every observation is the state the
// peers were given. Links go to the recording stand-in for the desktop's opener.
#pragma once

#include "tests/null_backend/NullPlatform.h"
#include "tests/rules/Observations.h"
#include "tests/support/ProgramForms.h"
#include "tests/support/RecordingShellExecute.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NullBackend : public ProgramForms {
public:
    // The clock is stepped exactly: a tick comes on the millisecond it is due.
    static constexpr std::int64_t kTickSlack = 0;

protected:
    void SetUp() override {
        vcl::null::Reset();
        recording_shell::Reset();
        ProgramForms::SetUp();
    }
    void TearDown() override {
        ProgramForms::TearDown();
        recording_shell::Reset();
        vcl::null::Reset();
    }

    // Shows the main form as Application->Run does, without entering the loop.
    void ShowMainForm() {
        Form1->Show();
        ASSERT_EQ(vcl::null::ActiveForm(), Form1);
    }

    // Input; each says whether the platform delivered it.
    bool Click(vcl::TControl& control) { return vcl::null::Click(control); }
    bool Toggle(vcl::TCheckBox& box) { return vcl::null::Toggle(box); }
    bool Choose(vcl::TMenuItem& item) { return vcl::null::Choose(item); }
    void RequestClose(vcl::TCustomForm& form) { vcl::null::RequestClose(form); }
    bool BoxTicked() { return vcl::null::StateOf(*Form1->CheckBox1).checked; }

    // Time: the clock in milliseconds, letting it pass, and string n's next tick.
    std::int64_t Now() { return static_cast<std::int64_t>(vcl::null::Now()); }
    void Wait(std::int64_t ms) { vcl::null::AdvanceTime(static_cast<std::uint64_t>(ms)); }
    void Tick(vcl::TTimer& timer) {
        const vcl::null::TimerState state = vcl::null::TimerStateOf(timer);
        ASSERT_TRUE(state.running) << "the timer does not run";
        vcl::null::AdvanceTime(state.due - vcl::null::Now());
    }
    // Whether the platform runs a native timer for it.
    std::optional<bool> Running(const vcl::TTimer& timer) {
        return vcl::null::TimerStateOf(timer).running;
    }

    // Windows and controls as the platform shows them.
    bool Shown(const vcl::TControl& control) { return vcl::null::StateOf(control).visible; }
    bool Enabled(const vcl::TControl& control) { return vcl::null::StateOf(control).enabled; }
    bool Active(const vcl::TCustomForm& form) { return vcl::null::ActiveForm() == &form; }
    // Whether a form just shown took the input.
    std::optional<bool> ActiveOnceShown(const vcl::TCustomForm& form) { return Active(form); }
    // The control that has the keyboard focus, as the platform has it.
    bool HasFocus(const vcl::TControl& control) {
        const vcl::TCustomForm* active = vcl::null::ActiveForm();
        return active && vcl::null::FormStateOf(*active).focus == &control;
    }
    vcl::TWindowState ShownState(const vcl::TCustomForm& form) {
        return vcl::null::FormStateOf(form).shownAs;
    }
    bool Marked(const vcl::TMenuItem& item) { return vcl::null::MenuItemStateOf(item).checked; }

    // The colour a surface shows: the one its peer was given, and the one a colour looks like.
    Paint Painted(Surface surface) {
        switch (surface.kind) {
        case Surface::Client:
            return vcl::null::StateOf(*Form1).color;
        case Surface::BehindControl:
            return vcl::null::StateOf(*surface.control).color;
        }
        return 0;
    }
    Paint Look(vcl::TColor colour) { return colour; }

    std::vector<ErrorBoxShown> ErrorBoxes() {
        std::vector<ErrorBoxShown> boxes;
        for (const vcl::null::ErrorBox& box : vcl::null::ErrorBoxes()) {
            boxes.push_back({box.caption, box.text});
        }
        return boxes;
    }

    // Runs the application with the actions queued into its loop, each one event; it returns
    // once they are done (the queue runs dry) unless one of them ends the program first.
    RunResult RunWith(std::vector<std::function<void()>> actions) {
        for (auto& action : actions) {
            vcl::null::Post(std::move(action));
        }
        auto later = std::make_shared<bool>(false);
        vcl::null::Post([later] { *later = true; });
        vcl::Application->Run();
        return {!vcl::null::Running(), *later};
    }
};
