// At another screen density the layout scales as a whole: the same logical layout, drawn
// with proportionally more device pixels, fonts included. Run with QT_SCALE_FACTOR set.
#include "MainWindowFixture.h"

#include <QImage>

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
    for (int y = 0; y < button.height(); ++y)
        for (int x = button.width() / 4; x < button.width() * 3 / 4; ++x)
            if (qGray(button.pixel(x, y)) < 80) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(bottom, top);
    // A 32-pixel Tahoma capital is about 23 pixels tall at 96 dpi.
    EXPECT_NEAR((bottom - top + 1) / scale, 23.0, 2.0);
}
