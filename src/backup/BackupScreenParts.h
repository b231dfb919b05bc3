#pragma once

// Small pieces the backup and restore screens build their windows from.

#include <QRectF>
#include <QString>
#include <functional>
#include <tuple>
#include <utility>

class QLabel;
class QObject;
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
// The state windows' two tabs, "バックアップ状況" and "復元状況", side by side
// at height `y`, each calling its handler (in `context`) when pressed.
std::pair<QVDButton*, QVDButton*> backupStateTabs(QWidget* window, double y, QObject* context,
                                                  std::function<void()> backupClicked,
                                                  std::function<void()> restoreClicked);
// A list's page button ("前へ" or "次へ"), disabled: its pictures carry the
// arrows, so the title stays only where a picture is missing.
QVDButton* backupPageButton(QWidget* parent, const QRectF& frame, bool next);

}  // namespace tenmori
