// The entry points backends call for native events: what a handler throws is reported and
// goes no further, and a handler that frees its sender is told apart from one that does not,
// both at the entry points and through the Qt backend's own widgets, menu and timers.
#include "vcl/NativeEvents.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

using namespace vcl;

namespace {

// A form with no stored definition and nothing published, for controls made in code.
class TBareForm : public TForm {
public:
    explicit TBareForm(TComponent* owner) : TForm(owner, Published()) {}

private:
    static const TPublished<TBareForm>& Published() {
        // A static inside the function is built on first use, so the table is ready when the
        // constructor passes it to the base class, and all bare forms share it.
        static const TPublished<TBareForm> table("TBareForm");
        return table;
    }
};

using Handler = std::function<void(TObject* sender)>;

// One entry point: makes its kind of sender on a fresh form, with the handler bound to the
// event that entry point runs, and enters through it.
struct Door {
    // Used for the trace and also as part of the thrown message, so each door's report can be told
    // from the others.
    const char* name;
    // Returns the sender, which the given form owns, except for the close request, where the
    // sender is the form itself.
    std::function<TComponent*(TBareForm& form, Handler handler)> make;
    // Passes on the entry point's answer: true when the sender still exists afterwards, false when
    // the handler freed it.
    std::function<bool(TComponent& sender)> enter;
};

// Sets both relations a control needs: the form as owner, through the constructor, and as parent,
// through SetParent. Menu items and timers have no parent to set and are made without it.
template <class C> C* Placed(TBareForm& form) {
    auto* control = new C(&form);
    control->SetParent(&form);
    return control;
}

// Each enter function casts to the type its own make function created, so the two must be used as
// a pair and never mixed between rows.
const Door kDoors[] = {
    {"button click",
     [](TBareForm& form, Handler h) {
         auto* button = Placed<TButton>(form);
         button->OnClick = h;
         return button;
     },
     [](TComponent& c) { return NativeEvents::ButtonClick(static_cast<TButton&>(c)); }},
    {"check box toggle",
     [](TBareForm& form, Handler h) {
         auto* box = Placed<TCheckBox>(form);
         box->OnClick = h;
         return box;
     },
     [](TComponent& c) { return NativeEvents::CheckBoxToggle(static_cast<TCheckBox&>(c), true); }},
    {"menu command",
     [](TBareForm& form, Handler h) {
         auto* item = new TMenuItem(&form);
         item->OnClick = h;
         return item;
     },
     [](TComponent& c) { return NativeEvents::MenuCommand(static_cast<TMenuItem&>(c)); }},
    {"timer tick",
     [](TBareForm& form, Handler h) {
         auto* timer = new TTimer(&form);
         timer->OnTimer = h;
         return timer;
     },
     [](TComponent& c) { return NativeEvents::TimerTick(static_cast<TTimer&>(c)); }},
    {"close request",
     [](TBareForm& form, Handler h) {
         // OnClose takes a second argument that Handler lacks, so the handler is wrapped. It is
         // captured by copy because the parameter h is gone once make returns.
         form.OnClose = [h](TObject* sender, TCloseAction&) { h(sender); };
         return &form;
     },
     [](TComponent& c) { return NativeEvents::CloseRequest(static_cast<TCustomForm&>(c)); }},
    {"label click",
     [](TBareForm& form, Handler h) {
         auto* label = Placed<TLabel>(form);
         label->OnClick = h;
         return label;
     },
     [](TComponent& c) { return NativeEvents::LabelClick(static_cast<TLabel&>(c)); }},
};

// Compares addresses and never looks into c, so it can be asked about a component that has already
// been freed.
bool Lists(const TComponent& owner, const TComponent* c) {
    const auto& list = owner.Components();
    return std::find(list.begin(), list.end(), c) != list.end();
}

} // namespace

class NativeEventDoors : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<TApplication>(); }
    // The application object must not outlive the test: the test without an application, further
    // down, requires Application to be null.
    void TearDown() override { app.reset(); }

    std::unique_ptr<TApplication> app;
};

TEST_F(NativeEventDoors, AHandlerThatThrowsIsReportedOnceAndGoesNoFurther) {
    for (const Door& door : kDoors) {
        SCOPED_TRACE(door.name);
        auto* form = new TBareForm(Application);
        TComponent* sender =
            door.make(*form, [&door](TObject*) { throw Exception(String("No ") + door.name); });
        // The watch has to exist before the door is entered: the error box runs its own loop, and
        // without something to close it the call would not return.
        ErrorBoxWatch boxes;
        // Starts as false, so that true afterwards can only be the entry point's answer.
        bool alive = false;
        EXPECT_NO_THROW(alive = door.enter(*sender));
        EXPECT_TRUE(alive);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.captions[0], Application->Title());
        // The box adds a full stop to the message: "No button click" is shown as "No button
        // click."
        EXPECT_EQ(boxes.texts[0], String("No ") + door.name + ".");
    }
    // What is no std::exception is reported too.
    auto* form = new TBareForm(Application);
    // An int carries no message, so a fixed text has to stand in for it.
    TComponent* sender = kDoors[0].make(*form, [](TObject*) { throw 42; });
    ErrorBoxWatch boxes;
    EXPECT_NO_THROW(kDoors[0].enter(*sender));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Unknown exception."});
}

TEST_F(NativeEventDoors, TellWhetherTheHandlerFreedItsSender) {
    for (const Door& door : kDoors) {
        SCOPED_TRACE(door.name);
        auto* form = new TBareForm(Application);
        int runs = 0;
        TComponent* sender = door.make(*form, [&runs](TObject*) { ++runs; });
        EXPECT_TRUE(door.enter(*sender));
        EXPECT_EQ(runs, 1);

        // A second form is made for the freeing case, in which the close request door deletes the
        // form itself.
        form = new TBareForm(Application);
        TObject* seen = nullptr;
        sender = door.make(*form, [&seen](TObject* s) {
            // The address is noted before the delete, to show afterwards that the handler was
            // given the very object the door was entered with.
            seen = s;
            delete s;
        });
        // Read beforehand, because the sender can no longer be asked once the call returns. For
        // the close request the owner is the application, otherwise the form.
        const TComponent* owner = sender->Owner();
        ErrorBoxWatch boxes;
        EXPECT_FALSE(door.enter(*sender));
        EXPECT_EQ(seen, sender);
        EXPECT_FALSE(Lists(*owner, sender));
        // Freeing the sender is a permitted outcome, not a failure, so nothing may be reported.
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST_F(NativeEventDoors, ACheckBoxTakesTheToggledStateBeforeItsHandlerRuns) {
    auto* form = new TBareForm(Application);
    std::vector<bool> seen;
    auto* box = Placed<TCheckBox>(*form);
    box->OnClick = [&](TObject*) { seen.push_back(box->Checked); };
    // The repeated true matters: the handler runs on every call, even when the state stays the
    // same, and reads the new value from Checked each time.
    for (bool checked : {true, true, false}) {
        EXPECT_TRUE(NativeEvents::CheckBoxToggle(*box, checked));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

// With no application object the failure has no box to go to: it is written out instead.
TEST(NativeEventsWithoutApplication, AFailureIsWrittenOutAndGoesNoFurther) {
    ASSERT_EQ(Application, nullptr);
    // Having no owner, the form lives on the stack and goes at the end of the test.
    TBareForm form(nullptr);
    TComponent* sender =
        kDoors[0].make(form, [](TObject*) { throw Exception("Nothing to report through"); });
    testing::internal::CaptureStderr();
    bool alive = false;
    EXPECT_NO_THROW(alive = kDoors[0].enter(*sender));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(alive);
    // The message is searched for, not compared whole, so other text may precede it; the line
    // break in the pattern requires that it ends its line.
    EXPECT_NE(written.find("Nothing to report through\n"), std::string::npos) << written;
}

// The same through the Qt widgets of the real main window: the backend leaves alone what the
// handler freed, and the program goes on.
class FreedSenders : public MainWindowFixture {
protected:
    void SetUp() override {
        // The base class goes first, since the forms must exist before one can be shown.
        MainWindowFixture::SetUp();
        ShowMainForm();
    }
    // Fetched anew at each call, so the list of actions read from it is the present one.
    QMenu* ColourMenu() { return WindowOf(Form1)->menuBar()->actions()[1]->menu(); }
};

TEST_F(FreedSenders, AButtonFreedByItsOwnClick) {
    // A QPointer turns null when its widget is destroyed, which makes it possible to ask about the
    // widget after the click.
    QPointer<QWidget> widget = WidgetOf(Form1->Button1);
    Form1->Button1->OnClick = [](TObject* sender) {
        delete sender;
        // The form's field is cleared along with the delete, so that no later code follows a
        // pointer to the freed button.
        Form1->Button1 = nullptr;
    };
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(Form1->FindComponent("Button1"), nullptr);
    // A click on a neighbour shows that the window still works. Button1's replaced handler makes
    // no sound, so exactly one request is expected.
    QTest::mouseClick(WidgetOf(Form1->Button2), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP2");
}

TEST_F(FreedSenders, AMenuItemFreedByItsOwnCommandLeavesTheMenu) {
    QPointer<QAction> green = ColourMenu()->actions()[0];
    Form1->N5->OnClick = [](TObject* sender) {
        delete sender;
        Form1->N5 = nullptr;
    };
    green->trigger();
    EXPECT_TRUE(green.isNull());
    ASSERT_EQ(ColourMenu()->actions().size(), 3);
    EXPECT_EQ(ColourMenu()->actions()[0]->text(), QString::fromUtf8("Оливковый"));
    // The form's own item list must shrink in step with the Qt menu checked above, and keep its
    // order.
    EXPECT_EQ(Form1->N2->Items(), (std::vector<TMenuItem*>{Form1->N6, Form1->N7, Form1->N8}));
    // The next command still goes through (one that does not touch the freed item).
    Form1->N8->OnClick = [](TObject*) { Form1->Color = clWhite; };
    // With the first entry gone the others have moved up: N8, formerly at index 3, is now at 2.
    ColourMenu()->actions()[2]->trigger();
    EXPECT_EQ(Form1->Color(), clWhite);
}

TEST_F(FreedSenders, ATimerFreedByItsOwnTick) {
    int ticks = 0;
    Form1->Timer3->OnTimer = [&ticks](TObject* sender) {
        ++ticks;
        delete sender;
        Form1->Timer3 = nullptr;
    };
    Form1->Timer3->Interval = 20u;
    Form1->Timer3->Enabled = true;
    // Waits up to five seconds for the first tick, but leaves as soon as it has come.
    for (int waited = 0; waited < 5000 && ticks == 0; waited += 10) {
        QTest::qWait(10);
    }
    // Five more intervals of 20 ms pass here, in which a native timer left running would tick
    // again and spoil the count.
    QTest::qWait(100);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Form1->FindComponent("Timer3"), nullptr);
}

TEST_F(FreedSenders, ALabelFreedByItsOwnClick) {
    // The first item of the first menu opens the about window, so its label can be clicked as a
    // user would.
    WindowOf(Form1)->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    ASSERT_TRUE(WaitActive(WindowOf(Form2)));
    QPointer<QWidget> widget = WidgetOf(Form2->Label10);
    Form2->Label10->OnClick = [](TObject* sender) {
        delete sender;
        Form2->Label10 = nullptr;
    };
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_TRUE(widget.isNull());
    // After the label is gone the about window must still close through its button, and the main
    // form must take input again.
    QTest::mouseClick(WidgetOf(Form2->Button1), Qt::LeftButton);
    EXPECT_FALSE(Form2->Visible);
    EXPECT_TRUE(Form1->Enabled);
}
