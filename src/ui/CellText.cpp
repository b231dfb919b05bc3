/*
 * Packs a name and a key into one text and unpacks it: "a|b|k" gives "a|b" and "k".
 */
#include "ui/CellText.h"

namespace tenmori {

QString joinCellText(const QString& name, const QString& key) { return name + QLatin1Char('|') + key; }

std::pair<QString, QString> splitCellText(const QString& text) {
    const qsizetype bar = text.lastIndexOf(QLatin1Char('|'));
    if (bar < 0) return {text, QString()};
    return {text.left(bar), text.mid(bar + 1)};
}

}  // namespace tenmori
