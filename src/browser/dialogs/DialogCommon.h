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

// The kind text of an item: the kind of its name's extension, the name taken
// in lower case ("Word", "画像", "その他", ...).
QString kindTextOf(const FileData& item);
// The save time as "YYYY/MM/DD hh:mm:ss".
QString saveTimeTextOf(const FileData& item);
// A size for people ("512B", "1.5KB"); *code gets 0, or 9005 for a negative
// size (the text is then empty).
QString sizeTextOf(int64_t bytes, int* code);

// The deletion date of an item under an auto-delete rule: "-" without a
// date, "削除処理中" while the deletion runs (state '1'), else the date as
// "YYYY/MM/DD"; red only for a date whose deletion runs.
struct DeletionDate {
    QString text;
    bool red = false;
};
DeletionDate deletionDateOf(const FileData& item);

// The colour of a deletion under way.
inline QColor deletionRunningColour() { return QColor(255, 0, 0); }

// Fills a window or panel with a plain colour.
void setBackground(QWidget* widget, const QColor& colour);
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
