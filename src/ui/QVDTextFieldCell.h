#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace tenmori {

// The vertical centring rule of the client's labels.
class QVDTextFieldCell {
public:
    // Number of lines of a text: CR LF pairs and lone CRs count as LF, and
    // the text is split at LF ("" is one line, "a\n" two).
    static int lineCount(const QString& text);

    // The rectangle inset at top and bottom by
    //   dy = floor((H - n * (ascent + descent) - 3 * n) / 2)
    // for n lines of `text` in `font` (a negative dy enlarges it).
    static QRect adjustedFrameToVerticallyCenterText(const QRect& rect, const QString& text, const QFont& font);
    // Just dy.
    static int verticalInset(int height, const QString& text, const QFont& font);
};

}  // namespace tenmori
