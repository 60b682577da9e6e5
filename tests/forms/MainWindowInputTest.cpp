// Focus, keyboard and mouse on the main window: which controls take the focus, and which
// sound requests presses make.
#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>

#include "vcl/MMSystem.h"

using namespace vcl;

namespace {

// The expected flags are a literal, not a combination of SND_RESOURCE and SND_ASYNC, so a wrong
// constant in the header cannot also slip into what the sound calls are compared with.
constexpr DWORD kResourceAsync = 0x00040005;

} // namespace

class MainWindowInput : public MainWindowFixture {
protected:
    // The name must belong to a control on Form1. For any other name the cast gives null, which
    // WidgetOf would dereference.
    QWidget* Widget(const char* name) {
        return WidgetOf(dynamic_cast<TControl*>(Form1->FindComponent(name)));
    }
};

TEST_F(MainWindowInput, FlagValuesAreThePlatformsOwn) {
    EXPECT_EQ(SND_RESOURCE | SND_ASYNC, kResourceAsync);
}

TEST_F(MainWindowInput, FocusStartsOnTheFirstStringButton) {
    ShowMainForm();
    // Nothing here sets the focus: it must come from showing the form alone. The next check asks
    // the form's own control, so both layers have to agree.
    EXPECT_EQ(FocusWidget(), Widget("Button1"));
    EXPECT_TRUE(Form1->Button1->Focused());
}

TEST_F(MainWindowInput, TabAndArrowKeysWalkTheTabOrderBothWays) {
    ShowMainForm();
    const std::vector<const char*> order = {"Button1", "Button2", "Button3",  "Button4",
                                            "Button5", "Button6", "CheckBox1"};
    // Shift+Tab appears twice in the table, as Tab with Shift and as Backtab with Shift, because
    // either form can stand for the same key press; both must walk backwards.
    struct Walk {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool forward;
    };
    const Walk walks[] = {
        {Qt::Key_Tab, Qt::NoModifier, true},         {Qt::Key_Right, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::NoModifier, true},        {Qt::Key_Tab, Qt::ShiftModifier, false},
        {Qt::Key_Backtab, Qt::ShiftModifier, false}, {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Up, Qt::NoModifier, false},
    };
    const auto n = static_cast<int>(order.size());
    for (const Walk& walk : walks) {
        SCOPED_TRACE(QKeySequence(walk.key | walk.modifiers).toString().toStdString());
        // Every walk starts again from index 0, since the expected positions below are counted
        // from Button1.
        Form1->Button1->SetFocus();
        // One full round and a step more: it wraps at both ends.
        for (int step = 1; step <= n + 1; ++step) {
            // The key goes to whichever widget has the focus now, so each step continues from
            // where the last one really ended.
            QTest::keyClick(FocusWidget(), walk.key, walk.modifiers);
            // With n = 7, forward step 7 gives 0 and step 8 gives 1. Backward, step 1 gives (-1 +
            // 7) % 7 = 6, the check box, and step 7 gives 0. The added n is needed because % keeps
            // the sign of a negative left operand.
            int expected = walk.forward ? step % n : ((-step) % n + n) % n;
            EXPECT_EQ(FocusWidget(), Widget(order[expected])) << "step " << step;
        }
    }
    EXPECT_TRUE(calls.empty()) << "moving the focus must not sound anything";
}

TEST_F(MainWindowInput, EveryButtonStartsItsOwnClipByMouseSpaceAndEnter) {
    ShowMainForm();
    const char* buttons[] = {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(buttons[n - 1]);
        QWidget* button = Widget(buttons[n - 1]);
        std::string clip = "CLIP" + std::to_string(n);

        // The record is emptied for each button, so the count of four below covers just this
        // button's mouse click, Space, Return and keypad Enter.
        calls.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
        ASSERT_EQ(calls.size(), 4u);
        for (const SoundCall& call : calls) {
            EXPECT_EQ(call.name, clip);
            EXPECT_EQ(call.module, HInstance);
            EXPECT_EQ(call.flags, kResourceAsync);
        }
    }
}

TEST_F(MainWindowInput, EnterRightAfterStartSoundsTheHighString) {
    ShowMainForm();
    // No widget is chosen first: the key goes to the control focused at start, which ties this
    // test to the initial focus being on Button1.
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP1");
}

TEST_F(MainWindowInput, SpaceTogglesTheCheckBoxAndSoundsNothing) {
    ShowMainForm();
    auto* box = qobject_cast<QCheckBox*>(Widget("CheckBox1"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(Form1->CheckBox1->Checked);
    EXPECT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Return); // no default button: Enter does nothing here
    // Space has set the box, so this click has to clear it. Had Enter toggled it as well, the
    // click would set it again and the next check would fail.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(Form1->CheckBox1->Checked);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainWindowInput, PressesInQuickSuccessionEachStartTheClipAgain) {
    ShowMainForm();
    for (int i = 0; i < 5; ++i) {
        // The clicks follow one another without waiting, and each must make its own request; none
        // may be merged or dropped.
        QTest::mouseClick(Widget("Button3"), Qt::LeftButton);
    }
    EXPECT_EQ(calls.size(), 5u);
}

// F10 selects the menu bar as a lone Alt does: its first menu highlighted, not yet open; Enter
// opens it, Escape leaves the bar and gives the focus back; a second F10 leaves it as well.
TEST_F(MainWindowInput, F10SelectsTheMenuBar) {
    ShowMainForm();
    QMenuBar* bar = WindowOf(Form1)->menuBar();
    QWidget* button = Widget("Button4");
    // Button4 is not the control focused at start, so finding the focus on it later proves that it
    // was given back and not merely reset.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), bar->actions()[0]);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "F10 opened the menu";
    // The focused widget is asked for again before each key, as selecting the bar may have moved
    // the focus away from the button.
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), bar->actions()[0]->menu());
    // Two Escapes are sent: the first goes to the open menu, the second to the focused widget to
    // leave the bar itself.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(FocusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(FocusWidget(), button);

    QTest::keyClick(button, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), bar->actions()[0]);
    QTest::keyClick(FocusWidget(), Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(FocusWidget(), button);
    // Shifted, it is another key.
    QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(calls.empty());
}
