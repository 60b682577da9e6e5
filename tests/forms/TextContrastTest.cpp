// The contrast rule that fits text colours to their background, on colours alone.
#include "vcl/qt/TextContrast.h"

#include <gtest/gtest.h>

using vcl::qt::ContrastRatio;
using vcl::qt::kMixedTextContrast;
using vcl::qt::kReadableContrast;
using vcl::qt::ReadableFixedText;
using vcl::qt::ReadableSystemText;

namespace {

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kGreen(0, 128, 0), kOlive(128, 128, 0);
const QColor kBlue(0, 0, 255);
// qt6ct's "darker" scheme: its button face (the form's clBtnFace) and its window.
const QColor kDarkFace(0x42, 0x42, 0x45), kDarkWindow(0x22, 0x20, 0x20);
// Qt's own light palette: the button face.
const QColor kLightFace(0xef, 0xef, 0xef);

} // namespace

TEST(TextContrast, RatioFollowsTheWcagFormula) {
    struct Case {
        QColor a, b;
        double ratio;
    };
    // Reference values of the WCAG 2 formula, to three decimals.
    const Case cases[] = {
        {kBlack, kWhite, 21.0},     {kWhite, kBlack, 21.0},
        {kGreen, kGreen, 1.0},      {kBlack, kGreen, 4.088},
        {kWhite, kGreen, 5.137},    {kBlack, kOlive, 5.006},
        {kWhite, kOlive, 4.195},    {kBlue, kWhite, 8.592},
        {kBlue, kLightFace, 7.473}, {kWhite, kDarkFace, 10.015},
        {kBlue, kDarkFace, 1.166},  {QColor(128, 128, 128), kBlack, 5.317},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.001)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
    }
}

TEST(TextContrast, SystemTextKeepsTheThemeWhereItReadsOrIsTheDesignedBlack) {
    struct Case {
        QColor theme, background, expected;
    };
    const Case cases[] = {
        // The light theme: black everywhere, the designed green's 4.1:1 included.
        {kBlack, kGreen, kBlack},
        {kBlack, kOlive, kBlack},
        {kBlack, kWhite, kBlack},
        // A dark theme's white: kept where it reads (green 5.1:1, its own face), replaced by
        // black where it does not (olive 4.2:1, white 1:1).
        {kWhite, kGreen, kWhite},
        {kWhite, kDarkFace, kWhite},
        {kWhite, kOlive, kBlack},
        {kWhite, kWhite, kBlack},
        // A near-black theme text on green (3.0:1) is not the designed black: white reads best.
        {QColor(0x23, 0x26, 0x27), kGreen, kWhite},
        // A light grey on white: black.
        {QColor(0xd0, 0xd0, 0xd0), kWhite, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme.name().toStdString() + " on " + c.background.name().toStdString());
        EXPECT_EQ(ReadableSystemText(c.theme, c.background).rgb(), c.expected.rgb());
    }
}

TEST(TextContrast, FixedTextIsMovedJustFarEnoughToRead) {
    // Where it reads, as it is.
    EXPECT_EQ(ReadableFixedText(kBlue, kLightFace).rgb(), kBlue.rgb());
    EXPECT_EQ(ReadableFixedText(kBlue, kWhite).rgb(), kBlue.rgb());
    // On dark backgrounds toward white, on a mid one toward whichever extreme lies further,
    // and no further than it needs: a colour a little nearer the start does not read.
    for (const QColor& background : {kDarkFace, kDarkWindow, kBlack, kGreen, kOlive}) {
        SCOPED_TRACE(background.name().toStdString());
        const QColor c = ReadableFixedText(kBlue, background);
        EXPECT_GE(ContrastRatio(c, background), kMixedTextContrast);
        EXPECT_EQ(c.red(), c.green()) << "mixed with white or black only";
        const bool lighter = c.red() > 0;
        EXPECT_EQ(c.blue(), lighter ? 255 : c.blue());
        const int back = lighter ? c.red() - 3 : c.blue() + 3;
        const QColor nearer = lighter ? QColor(back, back, 255) : QColor(0, 0, std::min(back, 255));
        EXPECT_LT(ContrastRatio(nearer, background), kMixedTextContrast);
    }
    // Blue stays blue on the dark faces: its blue channel leads by far.
    const QColor onDark = ReadableFixedText(kBlue, kDarkFace);
    EXPECT_GE(onDark.blue() - onDark.red(), 64);
}
