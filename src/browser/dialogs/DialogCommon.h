#pragma once

// What the file windows of the storage browser (preview, file detail,
// properties, office documents) share: record copies, the texts they show
// for an item, and a few look helpers. GUI thread unless noted.

#include <QColor>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/FileDetailTables.h"

class QLabel;
class QObject;
class QWidget;

namespace tenmori {

class FileData;
class LoginData;

namespace dialogs {

// A deep copy of a record; an empty record for null. Any thread.
std::unique_ptr<FileData> copyRecord(const FileData* source);
// A deep copy of the login data, for a worker (null gives an empty record).
std::unique_ptr<LoginData> copyLogin(const LoginData* source);

// The field texts and the deletion date of a stored file (ui/FileDetailTables.h).
using tenmori::DeletionDate;
using tenmori::deletionDateOf;
using tenmori::deletionRunningColour;
using tenmori::kindTextOf;
using tenmori::saveTimeTextOf;
using tenmori::sizeTextOf;

// Fills a window or panel with a plain colour.
void setBackground(QWidget* widget, const QColor& colour);
// Fills a window or panel with a picture of the resources, repeated (nothing
// when the picture is missing).
void setPatternBackground(QWidget* widget, const char* imageName);
// Text colour of a label (all states).
void setTextColour(QLabel* label, const QColor& colour);
// A plain label at a bottom-left based frame of `parent`: text as it is
// (never read as markup), the layouts' font at `points`.
QLabel* makeLabel(QWidget* parent, const QRectF& frame, const QString& text, double points = 12, bool bold = false);
// A background label: a filled box with a thin frame line, on which a title
// or a value lies.
QLabel* makeBackLabel(QWidget* parent, const QRectF& frame, const QColor& fill);

// Runs `work` on the GUI thread while the calling worker waits. Only for
// worker threads; the GUI thread must never call it.
void runOnGuiAndWait(QObject* context, const std::function<void()>& work);

}  // namespace dialogs
}  // namespace tenmori
