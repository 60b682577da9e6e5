// Every text of both windows reads on its background under the desktop theme the test runs
// with (TONELLA_TEST_THEME): "light" is Qt's own palette, on which the window must look as
// designed; "dark" is qt6ct's "darker" colour scheme and "high-contrast" a white-on-black
// scheme, both loaded by the qt6ct platform theme as on a desktop that uses it, on which every
// text must reach 4.5:1 in each colour of the main window.
//
// Contrast is measured on rendered pixels: the client area is grabbed where a text stands, the
// colour most of that rectangle shows is its background and the colour most of the rest shows
// is the text's ink (the bitmap faces draw no anti-aliased edges). The ink is checked to be the
// palette colour the widget paints its text with, so that the figure is that of the text.
#include "MainWindowFixture.h"
#include "tests/support/ColourMenuTable.h"
#include "vcl/qt/TextContrast.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vcl;

using namespace colour_menu;
using vcl::qt::ContrastRatio;
using vcl::qt::kReadableContrast;

namespace {

enum class Theme { Light, Dark, HighContrast };

Theme CurrentTheme() {
    const std::string name = qEnvironmentVariable("TONELLA_TEST_THEME", "light").toStdString();
    if (name == "dark") {
        return Theme::Dark;
    }
    if (name == "high-contrast") {
        return Theme::HighContrast;
    }
    return Theme::Light;
}

const char* ThemeName(Theme theme) {
    switch (theme) {
    case Theme::Dark:
        return "dark";
    case Theme::HighContrast:
        return "high-contrast";
    default:
        return "light";
    }
}

struct Ink {
    QRgb text = 0, background = 0;
    int textPixels = 0;
    double Ratio() const { return ContrastRatio(QColor(text), QColor(background)); }
};

Ink MeasureInk(const QImage& image) {
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) & 0xFFFFFF];
        }
    }
    Ink ink;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > most) {
            ink.background = it.key(), most = it.value();
        }
    }
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.key() != ink.background && it.value() > ink.textPixels) {
            ink.text = it.key(), ink.textPixels = it.value();
        }
    }
    return ink;
}

struct State {
    const char* name;
    const ColourItem* item; // nullptr: the start, the designed system colour
    QRgb designed;          // 0: the theme's button face
};

const State kStates[] = {
    {"start", nullptr, 0},
    {"green", &kGreen, qRgb(0, 128, 0)},
    {"olive", &kOlive, qRgb(128, 128, 0)},
    {"white", &kWhite, qRgb(255, 255, 255)},
};

} // namespace

class ReadableText : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ShowMainForm();
    }

    // The rectangle of a widget in its window's client area.
    static QRect InClient(const TCustomForm* form, QWidget* w, QRect area) {
        return area.translated(w->mapTo(WindowOf(form)->Client(), QPoint()));
    }
    static Ink Measure(const TCustomForm* form, QRect inClient) {
        return MeasureInk(WindowOf(form)->Client()->grab(inClient).toImage());
    }

    // Checks one text against the theme's rule and prints its figure for the record.
    void Check(const char* state, const char* what, QWidget* w, const Ink& ink,
               QRgb designedBackground, QRgb designedText) {
        SCOPED_TRACE(std::string(state) + " " + what);
        std::printf("contrast %-13s %-6s %-18s #%06x on #%06x %6.2f:1\n", ThemeName(theme), state,
                    what, ink.text, ink.background, ink.Ratio());
        ASSERT_GE(ink.textPixels, 10) << "no text drawn";
        EXPECT_EQ(ink.text, w->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF)
            << "the ink is the colour the widget paints its text with";
        if (theme == Theme::Light) {
            EXPECT_EQ(ink.text, designedText & 0xFFFFFF) << "the designed text colour";
            EXPECT_EQ(ink.background, designedBackground & 0xFFFFFF) << "the designed colour";
        } else {
            EXPECT_GE(ink.Ratio(), kReadableContrast);
        }
    }

    QRgb ButtonFace() const { return QGuiApplication::palette().color(QPalette::Button).rgb(); }

    void Choose(const State& state) {
        if (state.item) {
            WindowOf(Form1)
                ->menuBar()
                ->actions()[1]
                ->menu()
                ->actions()[state.item->index]
                ->trigger();
        }
    }

    const Theme theme = CurrentTheme();
};

TEST_F(ReadableText, TheThemeIsTheOneAsked) {
    // A theme that did not load would leave Qt's light palette, and the dark checks would
    // pass on it without showing anything.
    const QPalette p = QGuiApplication::palette();
    switch (theme) {
    case Theme::Light:
        EXPECT_EQ(p.color(QPalette::WindowText).rgb(), qRgb(0, 0, 0));
        break;
    case Theme::Dark:
        EXPECT_EQ(p.color(QPalette::Window).rgb(), qRgb(0x22, 0x20, 0x20)) << "qt6ct's darker";
        EXPECT_EQ(p.color(QPalette::Button).rgb(), qRgb(0x42, 0x42, 0x45));
        EXPECT_EQ(p.color(QPalette::WindowText).rgb(), qRgb(255, 255, 255));
        break;
    case Theme::HighContrast:
        EXPECT_EQ(p.color(QPalette::Window).rgb(), qRgb(0, 0, 0));
        EXPECT_EQ(p.color(QPalette::Button).rgb(), qRgb(0, 0, 0));
        EXPECT_EQ(p.color(QPalette::WindowText).rgb(), qRgb(255, 255, 255));
        break;
    }
}

TEST_F(ReadableText, MainWindowLabelsAndCheckBoxInEachColour) {
    TLabel* labels[] = {Form1->Label1, Form1->Label2, Form1->Label3,
                        Form1->Label4, Form1->Label5, Form1->Label6};
    auto* box = static_cast<QCheckBox*>(WidgetOf(Form1->CheckBox1));
    for (const State& state : kStates) {
        Choose(state);
        const QRgb designed = state.designed ? state.designed : ButtonFace();
        for (TLabel* label : labels) {
            QWidget* w = WidgetOf(label);
            const std::string name = label->Name;
            Check(state.name, name.c_str(), w, Measure(Form1, InClient(Form1, w, w->rect())),
                  designed, qRgb(0, 0, 0));
        }
        // The caption only: the box beside it is drawn in the theme's own field colours.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect caption =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        Check(state.name, "CheckBox1", box, Measure(Form1, InClient(Form1, box, caption)), designed,
              qRgb(0, 0, 0));
        // Where the theme's own text reads, it is the one shown: its look is kept.
        const QColor themeText = QGuiApplication::palette().color(QPalette::WindowText);
        if (ContrastRatio(themeText, QColor(designed)) >= kReadableContrast) {
            EXPECT_EQ(WidgetOf(Form1->Label1)->palette().color(QPalette::WindowText).rgb(),
                      themeText.rgb())
                << state.name;
        }
    }
}

TEST_F(ReadableText, AboutTextsLinksAndGroupCaption) {
    // The program's group box has no caption; one is given here to see it drawn.
    Form2->GroupBox1->Caption = "Тонелла";
    WindowOf(Form1)->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    ASSERT_TRUE(WaitActive(WindowOf(Form2)));
    // The style may shade the inside of the group box a little: on the light theme the texts
    // there stand on that shade, seen in an empty strip between two rows of text.
    auto* group = static_cast<QGroupBox*>(WidgetOf(Form2->GroupBox1));
    const QRgb panel = Measure(Form2, InClient(Form2, group, QRect(10, 159, 300, 7))).background;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "Label" + std::to_string(i);
        auto* label = dynamic_cast<TLabel*>(Form2->FindComponent(name));
        ASSERT_NE(label, nullptr) << name;
        QWidget* w = WidgetOf(label);
        const bool link = i == 11 || i == 12;
        const Ink ink = Measure(Form2, InClient(Form2, w, w->rect()));
        Check("about", name.c_str(), w, ink, panel, link ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
        // A link stays recognisably blue: its blue channel leads.
        if (link) {
            const QColor c(ink.text);
            EXPECT_GE(c.blue() - std::max(c.red(), c.green()), 64) << name;
        }
    }
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    Check("about", "GroupBox1 caption", group, Measure(Form2, InClient(Form2, group, title)),
          ButtonFace(), qRgb(0, 0, 0));
}
