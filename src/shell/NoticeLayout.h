#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include "ui/ImageResources.h"

class QTextEdit;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDWordWrapLabel;
class QVDWindow;

// The parts the notice popups share: the notice, the sync-folder update
// notice and the auto-delete CSV notice are square windows at the bottom
// right of the screen, with a white heading over a coloured band, a white
// contents box between two strips and picture buttons along the bottom.
// Frames are bottom-left based (ui/Frames.h).
namespace notice_layout {

// Bold 14-point heading and 12-point body text.
QFont headingFont();
QFont bodyFont();

// The backgrounds are tiled by setPatternBackground (ui/ImageResources.h).

// Gives the window the fixed size `size` x `size`.
void setSquareSize(QVDWindow* window, int size);

// The heading over the band at the top of a window of `size`: white,
// centred, `size` - 16 wide at x = 8, as many lines high as the text needs
// at that width, centred in a band of `band` at the top.
QVDWordWrapLabel* addWrappedHeading(QWidget* window, const QString& text, int size, int band);

// The number of lines the heading takes: the text's natural width divided by
// the label width, rounded up.
int headingLines(int naturalWidth, int labelWidth);

// An image at a frame (the picture is scaled down to fit).
QVDImageView* addImage(QWidget* parent, const char* imageName, const QRectF& frame);

// A read-only text of the body font on white with a vertical scroller, at
// a frame; lines wrap at its width. The text is shown as plain text.
QTextEdit* addContentsView(QWidget* parent, const QString& text, const QRectF& frame);

// A picture button: normal and hover images, the image it starts with,
// hover swap on, no border, its title drawn over the picture.
QVDButton* addImageButton(QWidget* parent, const char* normal, const char* hover, const char* image,
                          const QString& title, const QRectF& frame);

// x of an element of `width` centred in a container of `containerWidth`.
inline double centredX(int containerWidth, int width) { return static_cast<int>((containerWidth - width) / 2.0); }

// Puts the window (its whole frame) at the bottom right of the main
// screen's available area. The frame is known once the window is shown, so
// the windows place themselves again then.
void placeAtBottomRight(QVDWindow* window);

}  // namespace notice_layout
}  // namespace tenmori
