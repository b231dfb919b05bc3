#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace tenmori {

class QVDButton;

// The pieces the sync-folder screens are laid out with (top-left based
// frames of their own layouts).
namespace syncfolder {

// A caption in the layouts' font ("Lucida Grande", `points`).
QLabel* makeCaption(QWidget* parent, const QRect& frame, const QString& text, double points = 12, bool bold = false);
// A picture button with a title drawn over it (the title also stands in for
// a missing picture).
QVDButton* makeButton(QWidget* parent, const QRect& frame, const QString& title);
// The small close button of a window `windowWidth` wide: the square cross
// picture in its top right corner, "閉じる" as its tip.
QVDButton* makeCloseButton(QWidget* window, int windowWidth);
// Its pictures: normal, under the pointer, disabled (null for none); the
// hover swap on.
void setButtonImages(QVDButton* button, const char* normal, const char* hover, const char* disabled = nullptr);

}  // namespace syncfolder
}  // namespace tenmori
