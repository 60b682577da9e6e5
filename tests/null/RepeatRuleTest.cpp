// Repeat play on the null backend, where the clock moves only when the test moves it: which
// timers run after each event, ticks to the millisecond, and the out-of-timers failure.
#include "NullProgramFixture.h"
#include "tests/support/RepeatStateTable.h"

#include <cstdint>

using namespace vcl;

using namespace repeat_rule;

namespace {

// Which of Timer1..Timer6 have a native timer running.
Enabled RunningTimers() {
    Enabled e{};
    for (int n = 1; n <= 6; ++n)
        e[n - 1] = platform::TimerStateOf(*StringTimer(n)).running;
    return e;
}

} // namespace

class RepeatRule : public NullProgram {
protected:
    void SetUp() override {
        NullProgram::SetUp();
        ShowMainForm();
        // When each sound request was made, on the platform's clock.
        recording_sound::SetBeforeCall([this](const SoundCall&) { at.push_back(platform::Now()); });
    }

    void Press(int n) { ASSERT_TRUE(platform::Click(*StringButton(n))); }
    void SetBox(bool ticked) {
        if (platform::StateOf(*Form1->CheckBox1).checked != ticked) {
            ASSERT_TRUE(platform::Toggle(*Form1->CheckBox1));
        }
        ASSERT_EQ(Form1->CheckBox1->Checked, ticked);
        ASSERT_EQ(platform::StateOf(*Form1->CheckBox1).checked, ticked);
    }
    // Moves the clock to string n's next tick, which must be due.
    void TickOf(int n) {
        const platform::TimerState timer = platform::TimerStateOf(*StringTimer(n));
        ASSERT_TRUE(timer.running) << "Timer" << n << " does not run";
        platform::AdvanceTime(timer.due - platform::Now());
    }

    std::vector<std::uint64_t> at;
};

TEST_F(RepeatRule, NothingRunsAtStartUp) {
    EXPECT_EQ(EnabledTimers(), kIdle);
    EXPECT_EQ(RunningTimers(), kIdle);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(StringTimer(n)->Interval(), 1000u);
        EXPECT_TRUE(StringTimer(n)->OnTimer);
    }
    platform::AdvanceTime(60'000);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RepeatRule, EventsMoveTheTimersAsTheStateTableSays) {
    int index = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        calls.clear();
        PerformRepeatStep(
            step, [this](int n) { Press(n); }, [this](bool ticked) { SetBox(ticked); },
            [this](int n) { TickOf(n); });
        ExpectRepeatStep(step, calls);
        // The platform runs exactly the timers the form has enabled.
        EXPECT_EQ(RunningTimers(), step.after);
    }
}

TEST_F(RepeatRule, ATickRestartsTheClipEverySecondOnTheDot) {
    SetBox(true);
    platform::AdvanceTime(250);
    Press(4);
    platform::AdvanceTime(999);
    EXPECT_EQ(calls.size(), 1u) << "a tick came early";
    platform::AdvanceTime(4001);
    ASSERT_EQ(calls.size(), 6u);
    for (const SoundCall& call : calls)
        EXPECT_EQ(call.name, "CLIP4");
    EXPECT_EQ(at, (std::vector<std::uint64_t>{250, 1250, 2250, 3250, 4250, 5250}));
}

TEST_F(RepeatRule, PressingTheRepeatingStringAgainKeepsItsSchedule) {
    struct Case {
        int second;         // the string pressed 400 ms after string 2
        std::uint64_t tick; // when the first tick comes
    };
    // The same string keeps the period begun by the first press; another starts its own.
    const Case cases[] = {{2, 1000}, {5, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE("then string " + std::to_string(c.second));
        SetBox(true);
        const std::uint64_t start = platform::Now();
        Press(2);
        platform::AdvanceTime(400);
        Press(c.second);
        calls.clear();
        at.clear();
        platform::AdvanceTime(1500);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].name, "CLIP" + std::to_string(c.second));
        EXPECT_EQ(at[0] - start, c.tick);
        SetBox(false);
        Press(c.second); // a press with the box clear ends the repetition
    }
}

TEST_F(RepeatRule, WhenNoTimerCanBeHadThePressReportsItAndTheClipStillSounds) {
    SetBox(true);
    Press(5);
    ASSERT_EQ(EnabledTimers(), Repeating(5));
    platform::AdvanceTime(300);
    calls.clear();

    platform::FailTimerStarts(1);
    Press(3);

    const platform::ErrorBox report{Application->Title(), "Not enough timers available."};
    EXPECT_EQ(platform::ErrorBoxes(), std::vector<platform::ErrorBox>{report});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP3");
    // Timers 1 and 2 were updated before the failure; timers 4 to 6 were skipped, so the
    // old repetition keeps its timer and its schedule.
    EXPECT_FALSE(Form1->Timer1->Enabled);
    EXPECT_FALSE(Form1->Timer2->Enabled);
    EXPECT_TRUE(Form1->Timer5->Enabled);
    EXPECT_EQ(RunningTimers(), Repeating(5));
    calls.clear();
    at.clear();
    platform::AdvanceTime(700);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP5");
    EXPECT_EQ(at[0], 1000u);
    EXPECT_FALSE(Application->Terminated());

    // With timers to be had again, another string takes over the repetition.
    calls.clear();
    Press(1);
    EXPECT_EQ(EnabledTimers(), Repeating(1));
    EXPECT_EQ(RunningTimers(), Repeating(1));
    EXPECT_EQ(platform::ErrorBoxes().size(), 1u);
}
