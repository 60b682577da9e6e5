// Repeat play, what only the null backend can check (the rules both backends check are in
// tests/rules/RepeatRule.cpp): ticks to the millisecond over several periods, on a clock the
// test steps, and the failure to get a timer, which only the null device can bring about.
#include "NullProgramFixture.h"
#include "tests/support/RepeatStateTable.h"

#include <cstdint>

using namespace vcl;

using namespace repeat_rule;

namespace {

// Which of Timer1..Timer6 have a native timer running.
Enabled RunningTimers() {
    Enabled e{};
    for (int n = 1; n <= 6; ++n) {
        e[n - 1] = platform::TimerStateOf(*StringTimer(n)).running;
    }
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

    std::vector<std::uint64_t> at;
};

// Five periods to the millisecond: only a clock the test steps keeps them that exactly.
TEST_F(RepeatRule, ATickRestartsTheClipEverySecondOnTheDot) {
    SetBox(true);
    platform::AdvanceTime(250);
    Press(4);
    platform::AdvanceTime(999);
    EXPECT_EQ(calls.size(), 1u) << "a tick came early";
    platform::AdvanceTime(4001);
    ASSERT_EQ(calls.size(), 6u);
    for (const SoundCall& call : calls) {
        EXPECT_EQ(call.name, "CLIP4");
    }
    EXPECT_EQ(at, (std::vector<std::uint64_t>{250, 1250, 2250, 3250, 4250, 5250}));
}

// Only the null device can refuse a timer.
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
