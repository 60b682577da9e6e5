// The colour menu on the null backend: the colour the window's peers are given and the marks
// the menu's native items show.
#include "NullProgramFixture.h"
#include "tests/support/ColourMenuTable.h"

using namespace vcl;

using namespace colour_menu;

class ColourMenu : public NullProgram {
protected:
    void SetUp() override {
        NullProgram::SetUp();
        ShowMainForm();
    }

    TMenuItem* Item(int index) {
        TMenuItem* items[] = {Form1->N5, Form1->N6, Form1->N7, Form1->N8};
        return items[index];
    }
    void Choose(const ColourItem& item) { ASSERT_TRUE(platform::Choose(*Item(item.index))); }

    // The window and every control that takes its parent's colour, as the platform has them.
    void ExpectColour(TColor colour) {
        EXPECT_EQ(Form1->Color(), colour);
        EXPECT_EQ(platform::StateOf(*Form1).color, colour);
        for (const char* name :
             {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "CheckBox1"})
            EXPECT_EQ(platform::StateOf(dynamic_cast<TControl&>(*Form1->FindComponent(name))).color,
                      colour)
                << name;
    }

    void ExpectMarks(int marked) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Item(k)->Checked(), k == marked) << "item " << k;
            EXPECT_EQ(platform::MenuItemStateOf(*Item(k)).checked, k == marked)
                << "shown mark " << k;
        }
    }
};

TEST_F(ColourMenu, EachItemColoursTheWindowAndMarksOnlyItself) {
    for (const ColourItem& item : kSequence) {
        SCOPED_TRACE(item.index);
        Choose(item);
        ExpectColour(item.value);
        ExpectMarks(item.marked);
    }
}

TEST_F(ColourMenu, StartsInTheSystemColourWithNoMark) {
    ExpectColour(clBtnFace);
    ExpectMarks(-1);
    // The menu bar was built once, from the form's menu, with every item on it.
    const platform::FormState& window = platform::FormStateOf(*Form1);
    EXPECT_EQ(window.menu, Form1->MainMenu1);
    EXPECT_EQ(window.menuBuilds, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(platform::MenuItemStateOf(*Item(k)).onMenuBar);
}

TEST_F(ColourMenu, WhiteThenNoThanksReturnsToTheSystemColour) {
    Choose(kWhite);
    Choose(kSystem);
    ExpectColour(clBtnFace);
    EXPECT_TRUE(IsSystemColor(platform::StateOf(*Form1).color));
    ExpectMarks(-1);
}

TEST_F(ColourMenu, ChoosingTheMarkedItemAgainChangesNothing) {
    Choose(kGreen);
    const int windowUpdates = platform::StateOf(*Form1).updates;
    const int labelUpdates = platform::StateOf(*Form1->Label1).updates;
    int itemUpdates[4];
    for (int k = 0; k < 4; ++k)
        itemUpdates[k] = platform::MenuItemStateOf(*Item(k)).updates;

    Choose(kGreen);
    ExpectColour(kGreen.value);
    ExpectMarks(0);
    // Not even the same values were sent again.
    EXPECT_EQ(platform::StateOf(*Form1).updates, windowUpdates);
    EXPECT_EQ(platform::StateOf(*Form1->Label1).updates, labelUpdates);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(platform::MenuItemStateOf(*Item(k)).updates, itemUpdates[k]) << "item " << k;
}
