#pragma once

// What the mail-notice screens share in building their windows.

#include <QString>

class QLabel;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDTextField;

namespace autodelete {

// An image button with a white caption; `invalid` (may be null) is the
// disabled image.
QVDButton* captionedButton(const QString& caption, const char* normal, const char* hover, const char* invalid,
                           QWidget* parent);
// A caption left of a field, and the single-line field itself, on one line
// at `y`; the caption is `captionWidth` wide from `x`, the field follows.
QVDTextField* labelledField(const QString& caption, int x, int y, int captionWidth, int fieldWidth, QWidget* parent);

}  // namespace autodelete
}  // namespace tenmori
