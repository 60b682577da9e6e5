// The colour menu on the real window, what only Qt's pixels and palettes show (the rules both
// backends check are in tests/rules/ColourMenu.cpp): the buttons and texts keep the system's
// look, and a change of the desktop's colour scheme.
#include "MainWindowFixture.h"
#include "tests/support/ColourMenuTable.h"
#include "vcl/qt/TextContrast.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

using namespace vcl;

using namespace colour_menu;

namespace {

// The pixel each item of the table paints, by its index; 0 for the system's button face.
const QRgb kRgb[] = {qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(255, 255, 255), 0};

} // namespace

class ColourMenu : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ShowMainForm();
    }
    void TearDown() override {
        QApplication::setPalette(QPalette());
        MainWindowFixture::TearDown();
    }

    QAction* Item(int index) {
        return WindowOf(Form1)->menuBar()->actions()[1]->menu()->actions()[index];
    }
    void Choose(const ColourItem& item) { Item(item.index)->trigger(); }

    QRgb ButtonFace() const { return QGuiApplication::palette().color(QPalette::Button).rgb(); }
    QRgb Expected(const ColourItem& item) const {
        return kRgb[item.index] ? kRgb[item.index] : ButtonFace();
    }

    QImage Grab(const TControl* control) { return WidgetOf(control)->grab().toImage(); }
    QRgb ClientPixel() {
        // An empty spot of the client area, between the buttons and the check box.
        return WindowOf(Form1)->Client()->grab().toImage().pixel(150, 130);
    }
    // What the window shows where a label stands: the label draws no background of its own.
    QImage BehindLabel(const TControl* label) {
        return WindowOf(Form1)->Client()->grab(WidgetOf(label)->geometry()).toImage();
    }
};

TEST_F(ColourMenu, ButtonsAndTextsKeepTheSystemLookInEveryColour) {
    // The button's face, inside its border: the corners show whatever stands behind it.
    auto face = [this] {
        QImage b = Grab(Form1->Button1);
        return b.copy(4, 4, b.width() - 8, b.height() - 8);
    };
    const QImage button = face();
    const QPalette labelPalette = WidgetOf(Form1->Label1)->palette();
    for (const ColourItem& item : kSequence) {
        SCOPED_TRACE(item.index);
        Choose(item);
        EXPECT_EQ(ClientPixel(), Expected(item));
        EXPECT_TRUE(face() == button);
        EXPECT_EQ(WidgetOf(Form1->Label1)->palette().color(QPalette::WindowText).rgba(),
                  labelPalette.color(QPalette::WindowText).rgba());
    }
}

TEST_F(ColourMenu, ADesktopColourSchemeChangeRepaintsOnlyTheSystemColour) {
    QPalette scheme = QGuiApplication::palette();
    scheme.setColor(QPalette::Button, QColor(200, 180, 220));
    scheme.setColor(QPalette::Window, QColor(200, 180, 220));
    QApplication::setPalette(scheme);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClientPixel(), qRgb(200, 180, 220));

    Choose(kGreen);
    scheme.setColor(QPalette::Button, QColor(90, 90, 140));
    QApplication::setPalette(scheme);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClientPixel(), Expected(kGreen));
    Choose(kSystem);
    EXPECT_EQ(ClientPixel(), qRgb(90, 90, 140));
}

TEST_F(ColourMenu, ADesktopColourSchemeChangeRefitsTheTexts) {
    // Green with the light palette: the designed black. A dark scheme arriving while the
    // window stays green gives its white text, which reads there (5.1:1, black only 4.1:1);
    // the About window's links leave their blue, which does not read on the dark face.
    Choose(kGreen);
    QWidget* label = WidgetOf(Form1->Label1);
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), qRgb(0, 0, 0));
    QPalette scheme = QGuiApplication::palette();
    for (auto role : {QPalette::Window, QPalette::Button}) {
        scheme.setColor(role, QColor(0x42, 0x42, 0x45));
    }
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        scheme.setColor(role, Qt::white);
    }
    QApplication::setPalette(scheme);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), qRgb(255, 255, 255));
    const QImage text = BehindLabel(Form1->Label1);
    int white = 0;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) {
            white += text.pixel(x, y) == qRgb(255, 255, 255);
        }
    }
    EXPECT_GT(white, 20) << "the label is drawn in white";
    const QColor link = WidgetOf(Form2->Label11)->palette().color(QPalette::WindowText);
    EXPECT_GE(vcl::qt::ContrastRatio(link, QColor(0x42, 0x42, 0x45)), vcl::qt::kReadableContrast);

    // Back to the light palette: black again, and the links' own blue.
    QApplication::setPalette(QPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(WidgetOf(Form2->Label11)->palette().color(QPalette::WindowText).rgb(),
              qRgb(0, 0, 255));
}
