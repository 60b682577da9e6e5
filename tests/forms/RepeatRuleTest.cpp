// Repeat play on the real main window: which timers run after each event, the start-up
// state, and ticks kept to their schedule by the toolkit's timers.
#include "MainWindowFixture.h"
#include "tests/support/RepeatStateTable.h"

#include <QElapsedTimer>

#include <cstdlib>

using namespace vcl;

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
    // Presses at 0 and ~400 ms. The next automatic start comes at ~1000 ms where the second
    // press kept the schedule, and a period after the second press where it restarted it. A
    // busy machine delays presses and ticks alike by tens of milliseconds, so the tick is
    // judged by which of the two times it lies nearer; the presses are far enough apart for
    // the two to be told apart.
    ASSERT_GE(at.size(), 3u);
    ASSERT_GE(at[1], 250);
    ASSERT_LE(at[1], 750);
    const qint64 kept = 1000;
    const qint64 restarted = at[1] + 1000;
    EXPECT_LT(std::abs(at[2] - kept), std::abs(at[2] - restarted))
        << "the tick came at " << at[2] << " ms: the second press must not restart the period";
}
