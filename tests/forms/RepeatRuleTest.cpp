// Repeat play on the real main window: which timers run after each event, the start-up
// state, ticks, and the out-of-timers failure.
#include "MainWindowFixture.h"

#include "vcl/qt/TimerFaults.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <array>

namespace {

using Enabled = std::array<bool, 6>;

enum class Event { PressTicked, PressClear, Tick, ToggleBox };

struct Step {
    Event event;
    int string;       // the string pressed or ticking
    Enabled after;    // Timer1..Timer6 afterwards
    const char* clip; // the clip started, if any
};

constexpr Enabled kIdle{};
constexpr Enabled Repeating(int n) {
    Enabled e{};
    e[n - 1] = true;
    return e;
}

} // namespace

class RepeatRule : public MainWindowFixture {
protected:
    TTimer* Timer(int n) {
        TTimer* timers[] = {Form1->Timer1, Form1->Timer2, Form1->Timer3,
                            Form1->Timer4, Form1->Timer5, Form1->Timer6};
        return timers[n - 1];
    }
    TButton* Button(int n) {
        TButton* buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3,
                              Form1->Button4, Form1->Button5, Form1->Button6};
        return buttons[n - 1];
    }
    Enabled Timers() {
        Enabled e{};
        for (int n = 1; n <= 6; ++n)
            e[n - 1] = Timer(n)->Enabled;
        return e;
    }
    void Press(int n) { QTest::mouseClick(WidgetOf(Button(n)), Qt::LeftButton); }
    void SetBox(bool ticked) {
        if (Form1->CheckBox1->Checked != ticked)
            QTest::mouseClick(WidgetOf(Form1->CheckBox1), Qt::LeftButton);
        ASSERT_EQ(Form1->CheckBox1->Checked, ticked);
    }
};

TEST_F(RepeatRule, TimersAreStoppedAtStartAndNoTickArrivesBeforeAPress) {
    EXPECT_EQ(Timers(), kIdle);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(Timer(n)->Interval(), 1000u);
        EXPECT_TRUE(Timer(n)->OnTimer);
    }
    ShowMainForm();
    QTest::qWait(1300);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RepeatRule, EventsMoveTheTimersAsTheStateTableSays) {
    ShowMainForm();
    const Step steps[] = {
        {Event::PressClear, 4, kIdle, "CLIP4"},         // box clear: one clip, no timer
        {Event::PressTicked, 1, Repeating(1), "CLIP1"}, // Idle -> Repeating(1)
        {Event::Tick, 1, Repeating(1), "CLIP1"},        // a tick only restarts the clip
        {Event::PressTicked, 1, Repeating(1), "CLIP1"}, // same string: stays
        {Event::PressTicked, 3, Repeating(3), "CLIP3"}, // another string: moves
        {Event::ToggleBox, 0, Repeating(3), nullptr},   // clearing the box changes nothing
        {Event::Tick, 3, Repeating(3), "CLIP3"},
        {Event::PressClear, 6, kIdle, "CLIP6"}, // a press with the box clear ends it
        {Event::ToggleBox, 0, kIdle, nullptr},  // ticking it starts nothing
        {Event::PressTicked, 6, Repeating(6), "CLIP6"},
        {Event::PressTicked, 2, Repeating(2), "CLIP2"},
        {Event::PressTicked, 5, Repeating(5), "CLIP5"},
        {Event::PressClear, 5, kIdle, "CLIP5"}, // same string with the box clear
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        calls.clear();
        switch (step.event) {
        case Event::PressTicked:
            SetBox(true);
            Press(step.string);
            break;
        case Event::PressClear:
            SetBox(false);
            Press(step.string);
            break;
        case Event::Tick:
            Timer(step.string)->Tick();
            break;
        case Event::ToggleBox:
            SetBox(!Form1->CheckBox1->Checked);
            break;
        }
        EXPECT_EQ(Timers(), step.after);
        if (step.clip) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].name, step.clip);
        } else {
            EXPECT_TRUE(calls.empty());
        }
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

TEST_F(RepeatRule, WhenNoTimerCanBeHadThePressReportsItAndTheClipStillSounds) {
    ShowMainForm();
    SetBox(true);
    Press(5);
    ASSERT_EQ(Timers(), Repeating(5));
    calls.clear();

    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    poll.start(10);
    vcl::qt::SetTimerStartBudget(0);
    Press(3);
    vcl::qt::SetTimerStartBudget(-1);
    poll.stop();

    EXPECT_EQ(text, "Not enough timers available.");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP3");
    // Timers 1 and 2 were updated before the failure; timers 4 to 6 were skipped, so the
    // old repetition keeps its timer.
    EXPECT_FALSE(Form1->Timer1->Enabled);
    EXPECT_FALSE(Form1->Timer2->Enabled);
    EXPECT_TRUE(Form1->Timer5->Enabled);
    calls.clear();
    QTest::qWait(1100);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].name, "CLIP5");
    EXPECT_FALSE(Application->Terminated());
}
