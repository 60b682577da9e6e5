// At another screen density the layout scales as a whole: the same logical layout, drawn
// with proportionally more device pixels, fonts included. Run with QT_SCALE_FACTOR set.
#include "MainWindowFixture.h"

#include <QImage>
#include <QLabel>

using namespace vcl;

TEST_F(MainWindowFixture, LayoutScalesWithTheScreen) {
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    ShowMainForm();
    QWidget* client = WindowOf(Form1)->Client();
    EXPECT_DOUBLE_EQ(client->devicePixelRatioF(), scale);
    EXPECT_EQ(client->size(), QSize(493, 142));
    QImage shot = client->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(qRound(493 * scale), qRound(142 * scale)));

    // The ink of the "E" on Button1 grows with the scale: fonts scale with the layout.
    QImage button = WidgetOf(Form1->Button1)->grab().toImage();
    int top = button.height(), bottom = -1;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = button.width() / 4; x < button.width() * 3 / 4; ++x) {
            if (qGray(button.pixel(x, y)) < 80) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(bottom, top);
    // A 32-pixel Tahoma capital is about 23 pixels tall at 96 dpi.
    EXPECT_NEAR((bottom - top + 1) / scale, 23.0, 2.0);
}

namespace {

// Pixels of a control's text as drawn in the client area: those well darker than the
// lightest pixel of the control's box (its face or the window's background).
struct Ink {
    int pixels = 0;
    int left = 0, right = -1; // columns, device pixels
};

Ink InkOf(QWidget* client, QWidget* control) {
    QImage image = client->grab(control->geometry()).toImage();
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
        }
    }
    Ink ink;
    ink.left = image.width();
    // Buttons: the text only, inside the frame.
    const int margin = qobject_cast<QLabel*>(control) ? 0 : image.width() / 6;
    for (int y = margin; y < image.height() - margin; ++y) {
        for (int x = margin; x < image.width() - margin; ++x) {
            if (qGray(image.pixel(x, y)) < lightest / 2) {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

} // namespace

// Bold stays bold at every density, measured by the ink the text leaves: drawn regular, each
// bold label and button letter leaves clearly less. The bold labels measure their designed 63
// pixels, and their ink spans as much.
TEST_F(MainWindowFixture, BoldTextKeepsItsWeightAndWidth) {
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    ShowMainForm();
    QWidget* client = WindowOf(Form1)->Client();
    std::vector<TControl*> bold = {Form1->Label1,  Form1->Label2,  Form1->Label3,
                                   Form1->Label4,  Form1->Label5,  Form1->Label6,
                                   Form1->Button1, Form1->Button3, Form1->Button6};
    for (TControl* control : bold) {
        SCOPED_TRACE(control->Name);
        QWidget* w = WidgetOf(control);
        const Ink heavy = InkOf(client, w);
        if (qobject_cast<QLabel*>(w)) {
            EXPECT_NEAR(w->width(), 63, 3);
            EXPECT_NEAR((heavy.right - heavy.left + 1) / scale, 63, 3);
        }
        TFont regular = control->Font;
        regular.Style = {};
        control->Font = regular;
        QTest::qWait(20);
        const Ink light = InkOf(client, w);
        EXPECT_GT(light.pixels, 0);
        EXPECT_GE(heavy.pixels, light.pixels * 1.1)
            << "bold " << heavy.pixels << " against regular " << light.pixels << " ink pixels";
    }
}
