#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QLabel;
class QWidget;

namespace tenmori {

class QVDButton;

// Small layout helpers of the MyNumber screens. Frames are bottom-left based
// (ui/Frames.h).
namespace mynumber {

// A picture button: its normal, disabled (may be null: none) and hover
// images, the hover swap on, and a title drawn over the picture (may be
// empty).
QVDButton* makeImageButton(QWidget* parent, const QRectF& frame, const char* normal, const char* invalid,
                           const char* hover, const QString& title = QString());

// A record's text for the screen: its UTF-8 as a QString, empty for none.
QString recordText(const char* value);

// The captions of the eye buttons: show, or hide again; and of the
// attachments' preview buttons.
QString showCaption();
QString hideCaption();
QString previewCaption();
// An eye button in its show or its hide state.
void setButtonImages(QVDButton* button, bool hide, const char* normal, const char* hover);

// A bold 14-point heading.
QLabel* makeHeading(QWidget* parent, const QRectF& frame, const QString& text);

// The background of a list row: RGB 238, 247, 248 for even rows (counted
// from 0), white for odd ones.
QColor rowColour(int row);

// A plain 12-point label.
QLabel* makeLabel(QWidget* parent, const QRectF& frame, const QString& text);

// The loading overlay of one image slot: a white panel over the whole slot
// with the loading picture and, when given, the message in green beneath
// it. Returns the panel (the caller deletes it to hide the overlay).
QWidget* makeSlotOverlay(QWidget* slot, const QString& message);

// What a slot shows for a file, downloaded or taken from this computer: its
// picture, or the icon named for a document (mynumber::documentIconOfContent,
// mynumber::documentIconOf). GUI thread.
QImage downloadedPicture(const QImage& picture, const char* documentIcon);

}  // namespace mynumber
}  // namespace tenmori
