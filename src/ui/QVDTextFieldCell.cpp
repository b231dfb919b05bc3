/*
 * Centres text vertically by counting its lines, deriving an inset from the font's metrics, and
 * shrinking the rectangle by it at both ends.
 */
#include "ui/QVDTextFieldCell.h"

#include <QFontMetricsF>
#include <cmath>

namespace tenmori {

int QVDTextFieldCell::lineCount(const QString& text) {
    QString unified = text;
    // Pairs go first, or each CR LF would count as two breaks.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return static_cast<int>(unified.count(QLatin1Char('\n'))) + 1;
}

int QVDTextFieldCell::verticalInset(int height, const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const int lines = lineCount(text);
    // Qt's descent is positive where the layout rule's descender is negative.
    const double textHeight = lines * metrics.ascent() + lines * metrics.descent();
    // Height 40, two lines, ascent 12, descent 3: (40 - 30 - 6) / 2 = 2. floor() also rounds
    // negatives down, so -0.5 gives -1, not 0.
    return static_cast<int>(std::floor((height - textHeight - 3.0 * lines) / 2.0));
}

QRect QVDTextFieldCell::adjustedFrameToVerticallyCenterText(const QRect& rect, const QString& text, const QFont& font) {
    const int dy = verticalInset(rect.height(), text, font);
    return rect.adjusted(0, dy, 0, -dy);
}

}  // namespace tenmori
