// The colour menu: the colour each item gives the window, the labels and the check box, and
// the item marked afterwards.
#include "tests/rules/Backends.h"
#include "tests/support/ColourMenuTable.h"

using namespace vcl;
using namespace colour_menu;

template <class Backend> class ColourMenu : public Backend {
protected:
    void SetUp() override {
        // The base has to come first, as it creates the forms that ShowMainForm uses.
        Backend::SetUp();
        this->ShowMainForm();
    }

    // Takes an index from 0 to 3 and does not check it.
    TMenuItem* Item(int index) {
        TMenuItem* items[] = {Form1->N5, Form1->N6, Form1->N7, Form1->N8};
        return items[index];
    }
    // Hides the driver's own Choose, hence the qualified call. A failed ASSERT returns from this
    // helper only, so the test goes on to its checks.
    void Choose(const ColourItem& item) { ASSERT_TRUE(Backend::Choose(*Item(item.index))); }

    // The window's client area and every control that takes its parent's colour.
    void ExpectColour(TColor colour) {
        EXPECT_EQ(Form1->Color(), colour);
        // The expected colour goes through the driver too, since a platform may show a colour in
        // its own form; the null backend returns it unchanged.
        const Paint look = this->Look(colour);
        EXPECT_EQ(this->Painted({Surface::Client}), look) << "client area";
        for (const char* name :
             {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "CheckBox1"}) {
            const auto* control = dynamic_cast<const TControl*>(Form1->FindComponent(name));
            EXPECT_EQ(this->Painted({Surface::BehindControl, control}), look) << name;
        }
    }

    void ExpectMarks(int marked) {
        for (int k = 0; k < 4; ++k) {
            // Both the item's own state and the mark the platform shows are compared. A marked
            // value of -1 equals no index, so it demands four unmarked items.
            EXPECT_EQ(Item(k)->Checked(), k == marked) << "item " << k;
            EXPECT_EQ(this->Marked(*Item(k)), k == marked) << "shown mark " << k;
        }
    }
};

TYPED_TEST_SUITE(ColourMenu, Backends);

TYPED_TEST(ColourMenu, EachItemColoursTheWindowAndMarksOnlyItself) {
    // The window is not reset between steps, so each choice also has to clear the mark left by the
    // one before.
    for (const ColourItem& item : kSequence) {
        SCOPED_TRACE(item.index);
        this->Choose(item);
        this->ExpectColour(item.value);
        this->ExpectMarks(item.marked);
    }
}

TYPED_TEST(ColourMenu, StartsInTheSystemColourWithNoMark) {
    this->ExpectColour(clBtnFace);
    this->ExpectMarks(-1);
}

TYPED_TEST(ColourMenu, WhiteThenNoThanksReturnsToTheSystemColour) {
    this->Choose(kWhite);
    this->Choose(kSystem);
    this->ExpectColour(clBtnFace);
    this->ExpectMarks(-1);
}

TYPED_TEST(ColourMenu, ChoosingTheMarkedItemAgainChangesNothing) {
    this->Choose(kGreen);
    this->Choose(kGreen);
    this->ExpectColour(kGreen.value);
    // Green is item 0, and a second choice must leave its mark on, not switch it off.
    this->ExpectMarks(0);
}
