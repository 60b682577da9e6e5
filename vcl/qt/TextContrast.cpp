/*
 * Measures how well text stands out from its background and replaces colours that do not. Channels
 * are turned into linear light, weighted into a luminance, and two luminances give the ratio both
 * Readable functions test. For a widget with a colour of its own, the designed colour is stored on
 * the widget, and each resolve starts again from it, so repeated background changes never mix an
 * already mixed colour.
 */
#include "vcl/qt/TextContrast.h"

#include <QPalette>
#include <QPushButton>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vcl::qt {

namespace {

// The widget property that keeps the colour a control's font was given.
constexpr char kFixedTextColor[] = "vclFixedTextColor";

// Undoes the sRGB encoding of a 0 to 255 channel: 10 (0.039) takes the straight segment, 11
// (0.043) already the power curve.
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Step 0 gives from and step 255 gives to; a channel going from 200 to 0 is 160 at step 51.
QColor Mix(const QColor& from, const QColor& to, int step) {
    auto channel = [step](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * step / 255.0));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double RelativeLuminance(const QColor& color) {
    return 0.2126 * Linear(color.red()) + 0.7152 * Linear(color.green()) +
           0.0722 * Linear(color.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableSystemText(const QColor& themeText, const QColor& background) {
    const QColor black(Qt::black), white(Qt::white);
    if (themeText.rgb() == black.rgb() ||
        ContrastRatio(themeText, background) >= kReadableContrast) {
        return themeText;
    }
    // The two ratios multiply to 21, so the larger is at least about 4.58, just above
    // kReadableContrast.
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QColor ReadableFixedText(const QColor& designed, const QColor& background) {
    const QColor black(Qt::black), white(Qt::white);
    const QColor toward =
        ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    // The mix is not monotonic in contrast when the colour starts on the other side of the
    // background, so the steps are tried in turn; the last is black or white, which reads.
    for (int step = 0; step < 255; ++step) {
        // Step 0 is the designed colour itself, so blue on white (about 8.6) returns unchanged.
        const QColor mixed = Mix(designed, toward, step);
        if (ContrastRatio(mixed, background) >= kMixedTextContrast) {
            return mixed;
        }
    }
    return toward;
}

void SetFixedTextColor(QWidget* widget, const QColor& designed) {
    widget->setProperty(kFixedTextColor, designed);
    ResolveFixedTextColor(widget);
}

void ResolveFixedTextColor(QWidget* widget) {
    const QVariant designed = widget->property(kFixedTextColor);
    if (!designed.isValid()) {
        return;
    }
    QColor background;
    if (qobject_cast<QPushButton*>(widget)) {
        background = widget->palette().color(QPalette::Button);
    } else if (QWidget* parent = widget->parentWidget()) {
        background = parent->palette().color(QPalette::Window);
    } else {
        background = widget->palette().color(QPalette::Window);
    }
    const QColor c = ReadableFixedText(designed.value<QColor>(), background);
    QPalette palette = widget->palette();
    // Widget kinds draw their text from different palette roles, so all three get the colour.
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::ButtonText, c);
    palette.setColor(QPalette::Text, c);
    widget->setPalette(palette);
}

} // namespace vcl::qt
