// The main window as created from its stored definition: geometry, texts, fonts, menu,
// window hints.
#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

using namespace vcl;

namespace {

struct ControlRow {
    const char* name;
    int left, top, width, height;
    const char* caption;
    int fontPixels;
    bool bold;
};

// Buttons, labels and the check box as designed, in pixels of the client area.
const ControlRow kControls[] = {
    {"Button1", 8, 16, 73, 73, "E", 32, true},
    {"Button2", 88, 16, 73, 73, "B", 32, true},
    {"Button3", 168, 16, 73, 73, "G", 32, true},
    {"Button4", 248, 16, 73, 73, "D", 32, true},
    {"Button5", 328, 16, 73, 73, "A", 32, true},
    {"Button6", 408, 16, 73, 73, "E", 32, true},
    {"Label1", 16, 96, 63, 13, "1-я струна", 11, true},
    {"Label2", 96, 96, 63, 13, "2-я струна", 11, true},
    {"Label3", 176, 96, 63, 13, "3-я струна", 11, true},
    {"Label4", 256, 96, 63, 13, "4-я струна", 11, true},
    {"Label5", 336, 96, 63, 13, "5-я струна", 11, true},
    {"Label6", 416, 96, 63, 13, "6-я струна", 11, true},
    {"CheckBox1", 320, 120, 169, 17, "Играть ноту без остановки", 11, false},
};

QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    return {};
}

} // namespace

class MainWindowLayout : public MainWindowFixture {};

TEST_F(MainWindowLayout, ControlsStandWhereDesignedWithTheirTextsAndFonts) {
    ShowMainForm();
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        auto* control = dynamic_cast<TControl*>(Form1->FindComponent(row.name));
        ASSERT_NE(control, nullptr);
        QWidget* w = WidgetOf(control);
        ASSERT_EQ(w->parentWidget(), WindowOf(Form1)->Client());
        EXPECT_EQ(TextOf(w), QString::fromUtf8(row.caption));
        // At 96 dpi the 8-point text takes the platform's own strike, the large letters the
        // scalable face; ScaledLayoutTest checks bold by its ink.
        EXPECT_EQ(QFontInfo(w->font()).family(), row.fontPixels == 11 ? "MS Sans Serif" : "Tahoma");
        EXPECT_EQ(w->font().pixelSize(), row.fontPixels);
        EXPECT_EQ(w->font().bold(), row.bold);
        EXPECT_EQ(w->x(), row.left);
        EXPECT_EQ(w->y(), row.top);
        EXPECT_EQ(w->height(), row.height);
        if (qobject_cast<QLabel*>(w)) {
            // Labels size themselves to their text, which measures as designed.
            EXPECT_NEAR(w->width(), row.width, 3);
            EXPECT_EQ(w->width(), w->fontMetrics().horizontalAdvance(TextOf(w)));
        } else {
            EXPECT_EQ(w->width(), row.width);
        }
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(MainWindowLayout, CheckBoxCaptionFitsItsBox) {
    ShowMainForm();
    auto* box = qobject_cast<QAbstractButton*>(WidgetOf(Form1->CheckBox1));
    EXPECT_LE(box->sizeHint().width(), 169);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(Form1->CheckBox1->Checked);
}

TEST_F(MainWindowLayout, WindowHasFixedClientAreaBelowTheMenuBar) {
    ShowMainForm();
    vcl::qt::FormWindow* window = WindowOf(Form1);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Тонелла для гитары версия 1.0b"));
    EXPECT_EQ(window->Client()->size(), QSize(493, 142));
    QMenuBar* bar = window->menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window->Client()->y(), bar->height());
    EXPECT_EQ(window->height(), 142 + bar->height());
    EXPECT_EQ(window->pos(), QPoint(238, 163));
    // A single border: the user cannot resize it.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The application's title is not appended to window captions.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName());
}

TEST_F(MainWindowLayout, MenuHasTheDesignedItemsWithoutAccessKeysOrMarks) {
    ShowMainForm();
    QMenuBar* bar = WindowOf(Form1)->menuBar();
    struct Top {
        const char* caption;
        std::vector<const char*> items;
    };
    const Top expected[] = {
        {"Программа", {"О программе", "Выход"}},
        {"Цвет", {"Зеленый", "Оливковый", "Белый", "Не надо..."}},
    };
    QList<QAction*> tops = bar->actions();
    ASSERT_EQ(tops.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tops[i]->text(), QString::fromUtf8(expected[i].caption));
        QMenu* menu = tops[i]->menu();
        ASSERT_NE(menu, nullptr);
        QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), qsizetype(expected[i].items.size()));
        for (qsizetype k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k]->text(), QString::fromUtf8(expected[i].items[k]));
            EXPECT_FALSE(items[k]->text().contains('&'));
            EXPECT_FALSE(items[k]->isChecked());
            // The colour items are check items (their box is not drawn while clear).
            EXPECT_EQ(items[k]->isCheckable(), i == 1);
            EXPECT_TRUE(items[k]->isEnabled());
        }
    }
    EXPECT_EQ(Form1->N1->Items().size(), 2u);
    EXPECT_EQ(Form1->N2->Items().size(), 4u);
}

// A clear check item draws no empty box: the colour menu with no item marked is the same
// picture as a menu of plain commands with the same captions, and a marked item shows a mark.
TEST_F(MainWindowLayout, ClearColourItemsLookLikePlainCommands) {
    ShowMainForm();
    QMenu* colours = WindowOf(Form1)->menuBar()->actions()[1]->menu();
    QMenu plain;
    plain.setFont(colours->font());
    for (QAction* item : colours->actions()) {
        plain.addAction(item->text());
    }
    auto picture = [](QMenu* menu) {
        menu->popup(QPoint(100, 100));
        QTest::qWait(50);
        QImage image = menu->grab().toImage();
        menu->hide();
        return image;
    };
    const QImage reference = picture(&plain);
    EXPECT_EQ(picture(colours), reference);
    Form1->N6->Click();
    EXPECT_NE(picture(colours), reference);
    Form1->N8->Click();
    EXPECT_EQ(picture(colours), reference);
}

TEST_F(MainWindowLayout, FormStartsInTheDesignedState) {
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Color(), clBtnFace);
    EXPECT_EQ(Form1->Font->Name, "MS Sans Serif");
    EXPECT_EQ(Form1->Font->Height, -11);
    EXPECT_FALSE(Form1->Visible); // shown by Run, not by creation
    for (TMenuItem* item : {Form1->N5, Form1->N6, Form1->N7, Form1->N8}) {
        EXPECT_FALSE(item->Checked);
    }
}
