/*
 * Keeps Qt from rendering markup in displayed texts.
 */
#include "ui/PlainText.h"

#include <QLabel>
#include <QTextDocument>

namespace tenmori {

QString plainToolTip(const QString& text) {
    // Other text stays unescaped, because Qt would show the entities literally.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QLabel* plainTextLabel(QLabel* label) {
    if (label != nullptr) label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace tenmori
