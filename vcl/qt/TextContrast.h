// Text colours chosen to read on the background they are drawn on, by the WCAG 2 contrast
// ratio: (L1 + 0.05) / (L2 + 0.05) of the two colours' relative luminances, from 1:1 to 21:1.
#pragma once

#include <QColor>

class QWidget;

namespace vcl::qt {

// The least contrast at which body text counts as readable.
inline constexpr double kReadableContrast = 4.5;
// What a mixed colour is taken to: a little over, since a style may shade a panel it draws on
// the form's colour (Fusion's group box, by about 1%) and the mix would otherwise land on 4.5.
inline constexpr double kMixedTextContrast = 4.7;

double RelativeLuminance(const QColor& color);
double ContrastRatio(const QColor& a, const QColor& b);

// Text in the system's text colour: the theme's colour where it reads on the background, or
// where it is the designed black (the window then looks as designed, whatever its colour);
// anywhere else black or white, whichever reads better (one of them always does).
QColor ReadableSystemText(const QColor& themeText, const QColor& background);

// Text in a colour of its own (a link's blue): kept where it reads, otherwise mixed toward
// white or black, whichever lies further from the background, just far enough to reach
// kMixedTextContrast, so that it keeps its hue.
QColor ReadableFixedText(const QColor& designed, const QColor& background);

// Sets the text colour of a widget whose font has a colour of its own, resolved against the
// background it is drawn on (a push button's face, anything else its parent's window colour).
void SetFixedTextColor(QWidget* widget, const QColor& designed);
// Resolves it again, after the background changed; nothing for a widget without one.
void ResolveFixedTextColor(QWidget* widget);

} // namespace vcl::qt
