#pragma once

#include <QString>
#include <utility>

namespace tenmori {

// The text of a tree row and of the file list's name cell: the name shown,
// "|" and the key of the row's icon (マイフォルダ|dir_my); of the list's
// status cell: a badge's image name, "|" and its width. A name may hold a
// "|" of its own, a key never does: the text splits at its last bar.
QString joinCellText(const QString& name, const QString& key);
// The name and the key of such a text; the whole text and no key when it
// holds no bar.
std::pair<QString, QString> splitCellText(const QString& text);

}  // namespace tenmori
