#pragma once

// Small pieces the backup and restore screens build their windows from.

#include <QRectF>
#include <QString>

class QLabel;
class QPixmap;
class QWidget;

namespace tenmori {

class QVDButton;

// An image of the client's or of these screens' own resources.
QPixmap backupImageNamed(const char* name);
// The window's background pattern.
void setBackupScreenBackground(QWidget* widget, const char* imageName);
// A plain left-aligned label at a bottom-left based frame.
QLabel* backupScreenLabel(QWidget* parent, const QRectF& frame, const QString& text);
// A column header: centred, bordered, bold.
QLabel* backupScreenHeader(QWidget* parent, const QRectF& frame, const QString& text);
// A button with a title (shown where no image is set).
QVDButton* backupScreenButton(QWidget* parent, const QRectF& frame, const QString& title);
// The normal, hover and disabled images (any may be null), hover switching on.
void setButtonImages(QVDButton* button, const char* normal, const char* hover, const char* invalid);

}  // namespace tenmori
