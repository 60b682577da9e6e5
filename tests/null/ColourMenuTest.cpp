// The colour menu, what only the null backend records (the rules both backends check are in
// tests/rules/ColourMenu.cpp): how often the menu bar was built and how many calls each peer
// took, which Qt's widgets do not count.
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
};

TEST_F(ColourMenu, TheMenuBarIsBuiltOnceWithEveryItem) {
    const platform::FormState& window = platform::FormStateOf(*Form1);
    EXPECT_EQ(window.menu, Form1->MainMenu1);
    EXPECT_EQ(window.menuBuilds, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(platform::MenuItemStateOf(*Item(k)).onMenuBar);
    }
}

TEST_F(ColourMenu, ChoosingTheMarkedItemAgainSendsNothingToThePlatform) {
    Choose(kGreen);
    const int windowUpdates = platform::StateOf(*Form1).updates;
    const int labelUpdates = platform::StateOf(*Form1->Label1).updates;
    int itemUpdates[4];
    for (int k = 0; k < 4; ++k) {
        itemUpdates[k] = platform::MenuItemStateOf(*Item(k)).updates;
    }

    Choose(kGreen);
    // Not even the same values were sent again.
    EXPECT_EQ(platform::StateOf(*Form1).updates, windowUpdates);
    EXPECT_EQ(platform::StateOf(*Form1->Label1).updates, labelUpdates);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(platform::MenuItemStateOf(*Item(k)).updates, itemUpdates[k]) << "item " << k;
    }
}
