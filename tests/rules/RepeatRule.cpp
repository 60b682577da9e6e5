// Repeat play: which timers run after each press, tick and toggle of the box, which clip each
// starts, and when the ticks come.
#include "tests/rules/Backends.h"
#include "tests/support/RepeatStateTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace repeat_rule;

template <class Backend> class RepeatRule : public Backend {
protected:
    void SetUp() override {
        Backend::SetUp();
        this->ShowMainForm();
        // When each sound request was made, on the backend's clock.
        recording_sound::SetBeforeCall([this](const SoundCall&) { at.push_back(this->Now()); });
    }

    void Press(int n) { ASSERT_TRUE(this->Click(*StringButton(n))) << "Button" << n; }
    void SetBox(bool ticked) {
        if (this->BoxTicked() != ticked) {
            ASSERT_TRUE(this->Toggle(*Form1->CheckBox1));
        }
        ASSERT_EQ(Form1->CheckBox1->Checked, ticked);
        ASSERT_EQ(this->BoxTicked(), ticked);
    }
    // The platform runs exactly the timers the form has enabled, where it lets them be seen.
    void ExpectRunning(const Enabled& expected) {
        for (int n = 1; n <= 6; ++n) {
            if (const auto running = this->Running(*StringTimer(n))) {
                EXPECT_EQ(*running, expected[n - 1]) << "Timer" << n;
            }
        }
    }

    std::vector<std::int64_t> at;
};

TYPED_TEST_SUITE(RepeatRule, Backends);

TYPED_TEST(RepeatRule, NothingRunsAtStartUp) {
    EXPECT_EQ(EnabledTimers(), kIdle);
    this->ExpectRunning(kIdle);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(StringTimer(n)->Interval(), 1000u);
        EXPECT_TRUE(StringTimer(n)->OnTimer);
    }
    // Longer than a period: no tick arrives before a press.
    this->Wait(1300);
    EXPECT_TRUE(this->calls.empty());
}

TYPED_TEST(RepeatRule, EventsMoveTheTimersAsTheStateTableSays) {
    int index = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        this->calls.clear();
        switch (step.event) {
        case Event::PressTicked:
            this->SetBox(true);
            this->Press(step.string);
            break;
        case Event::PressClear:
            this->SetBox(false);
            this->Press(step.string);
            break;
        case Event::Tick:
            this->Tick(*StringTimer(step.string));
            break;
        case Event::ToggleBox:
            this->SetBox(!Form1->CheckBox1->Checked);
            break;
        }
        EXPECT_EQ(EnabledTimers(), step.after);
        this->ExpectRunning(step.after);
        if (step.clip) {
            ASSERT_EQ(this->calls.size(), 1u);
            EXPECT_EQ(this->calls[0].name, step.clip);
        } else {
            EXPECT_TRUE(this->calls.empty());
        }
    }
}

TYPED_TEST(RepeatRule, PressingTheRepeatingStringAgainKeepsItsSchedule) {
    struct Case {
        int second;         // the string pressed 400 ms after string 2
        bool keepsSchedule; // whether the first tick follows the first press or the second
    };
    // The same string keeps the period begun by the first press; another starts its own.
    const Case cases[] = {{2, true}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("then string " + std::to_string(c.second));
        this->SetBox(true);
        this->calls.clear();
        this->at.clear();
        this->Press(2);
        this->Wait(400);
        this->Press(c.second);
        // The two presses, then the first tick: a period after one of them, which lie at least
        // 400 ms apart.
        this->Wait(1300);
        ASSERT_GE(this->calls.size(), 3u);
        EXPECT_EQ(this->calls[2].name, "CLIP" + std::to_string(c.second));
        const std::int64_t due = (c.keepsSchedule ? this->at[0] : this->at[1]) + 1000;
        EXPECT_LE(std::abs(this->at[2] - due), TypeParam::kTickSlack)
            << "the first tick came " << this->at[2] - this->at[0]
            << " ms after the first press, the second press " << this->at[1] - this->at[0]
            << " ms after it";
        this->SetBox(false);
        this->Press(c.second); // a press with the box clear ends the repetition
    }
}
