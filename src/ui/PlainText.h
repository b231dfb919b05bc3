#pragma once

#include <QString>

class QLabel;

namespace tenmori {

// Texts from the service (names, paths, nicknames) are shown as they are,
// never as markup: a label shows them as plain text, and a tool tip, which
// Qt takes for rich text when it looks like markup, gets such a text escaped.
QString plainToolTip(const QString& text);
// Makes `label` show its texts as plain text; returns it.
QLabel* plainTextLabel(QLabel* label);

}  // namespace tenmori
