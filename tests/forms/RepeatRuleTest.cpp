// Repeat play on the real main window: which timers run after each event, the start-up
// state, and ticks kept to their schedule by the toolkit's timers.
#include "MainWindowFixture.h"
#include "tests/support/RepeatStateTable.h"

#include <QElapsedTimer>

using namespace repeat_rule;

class RepeatRule : public MainWindowFixture {
protected:
    void Press(int n) { QTest::mouseClick(WidgetOf(StringButton(n)), Qt::LeftButton); }
    void SetBox(bool ticked) {
        if (Form1->CheckBox1->Checked != ticked)
            QTest::mouseClick(WidgetOf(Form1->CheckBox1), Qt::LeftButton);
        ASSERT_EQ(Form1->CheckBox1->Checked, ticked);
    }
};

TEST_F(RepeatRule, TimersAreStoppedAtStartAndNoTickArrivesBeforeAPress) {
    EXPECT_EQ(EnabledTimers(), kIdle);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(StringTimer(n)->Interval(), 1000u);
        EXPECT_TRUE(StringTimer(n)->OnTimer);
    }
    ShowMainForm();
    QTest::qWait(1300);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RepeatRule, EventsMoveTheTimersAsTheStateTableSays) {
    ShowMainForm();
    int index = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        calls.clear();
        PerformRepeatStep(
            step, [this](int n) { Press(n); }, [this](bool ticked) { SetBox(ticked); },
            [this](int n) { StringTimer(n)->Tick(); });
        ExpectRepeatStep(step, calls);
    }
}

TEST_F(RepeatRule, PressingTheRepeatingStringKeepsItsSchedule) {
    ShowMainForm();
    // A first press opens the sound output and decodes the clip; do that before timing.
    Press(2);
    SetBox(true);
    std::vector<qint64> at;
    QElapsedTimer clock;
    recording_sound::SetBeforeCall([&](const SoundCall&) { at.push_back(clock.elapsed()); });
    clock.start();
    Press(2);
    QTest::qWait(400);
    Press(2);
    QTest::qWait(1500);
    // Presses at 0 and ~400 ms; the automatic restarts at ~1000 and ~2000 ms.
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(at[1], 400, 60);
    EXPECT_NEAR(at[2], 1000, 60) << "the second press must not restart the period";
}
