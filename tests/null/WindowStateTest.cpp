// What the platform is told about each window when the program's forms are created: its
// frame, caption, client size, menu bar and the tab order its keyboard walks.
#include "NullProgramFixture.h"

using namespace vcl;

class WindowState : public NullProgram {};

TEST_F(WindowState, EachWindowIsBuiltAsItsDefinitionSays) {
    struct Row {
        const TCustomForm* form;
        const char* caption;
        platform::Bounds bounds; // position and client size
        bool minimize;
        const TMainMenu* menu;
        std::vector<const TControl*> tabOrder;
    };
    const Row rows[] = {
        {Form1,
         "Тонелла для гитары версия 1.0b",
         {238, 163, 493, 142},
         true,
         Form1->MainMenu1,
         {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button5,
          Form1->Button6, Form1->CheckBox1}},
        {Form2, "О программе", {270, 134, 353, 269}, false, nullptr, {Form2->Button1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form->Name);
        const platform::ControlState& window = platform::StateOf(*row.form);
        const platform::FormState& frame = platform::FormStateOf(*row.form);
        EXPECT_EQ(window.caption, row.caption);
        EXPECT_EQ(window.bounds, row.bounds);
        EXPECT_FALSE(window.visible) << "forms are created hidden";
        // A single border: a fixed size, a close box, no maximize box.
        EXPECT_FALSE(frame.sizeable);
        EXPECT_TRUE(frame.systemMenu);
        EXPECT_EQ(frame.minimize, row.minimize);
        EXPECT_FALSE(frame.maximize);
        EXPECT_EQ(frame.menu, row.menu);
        EXPECT_EQ(frame.menuBuilds, row.menu ? 1 : 0);
        EXPECT_EQ(frame.tabOrder, row.tabOrder);
    }
}
