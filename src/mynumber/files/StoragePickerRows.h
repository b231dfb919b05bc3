#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mynumber/files/RelatedFileRules.h"

class QLabel;
class QWidget;

namespace tenmori {

class ClientData;
class ConnectSettings;
class FileList;
class QVDArrayController;
class QVDButton;
class QVDListViewItem;

// What the storage pickers (folder tree and search) do with their rows: the
// Register button after a selection change, and the rows' pictures (one run
// per listed page, fetched in one pool of the parallel-transfer count at a
// time, and dropped when the page they were fetched for is gone).
namespace mynumber {

// The Register button after a selection change: `selectedRows` rows are
// selected, of which `selected` carry an item. A picture needs exactly one
// row; a selected row without an item (a virtual folder) changes nothing.
RegistState pickerRegistState(int requestType, size_t selectedRows, const std::vector<const FileData*>& selected);
// Enables or disables Register; a disabled one drops the list to hand back.
void applyRegistState(RegistState state, QVDButton* regist, FileList* selectList);
// The items of the selected rows (rows without one left out), in selection order.
std::vector<const FileData*> selectedPickerFiles(const QVDArrayController& rows);

// The rows' icon set, key to picture (thumbnails are added under item ids).
QHash<QString, QPixmap> pickerIconSet();
// The three notes of a picture's choice (request type 0), one under the
// other from `top`, into `notes`.
void addPickerNotes(QWidget* window, int top, QLabel* notes[3]);

struct PickerThumbRun {
    struct Request {
        QString fileId;
        std::string thumbUrl;
        bool securityArea = false;
    };
    // The page the run was started for, and the page shown now (set by the
    // GUI thread): a fetch for a page no longer shown does not start.
    uint64_t generation = 0;
    std::shared_ptr<std::atomic<uint64_t>> shown;
    std::vector<Request> requests;
    std::atomic<bool> cancel{false};

    bool isStale() const { return cancel || shown == nullptr || shown->load() != generation; }
};

// A run for the listed rows that carry an item and have no picture yet; null
// when no row needs one.
std::shared_ptr<PickerThumbRun> makePickerThumbRun(const std::vector<QVDListViewItem*>& rows, uint64_t generation,
                                                   std::shared_ptr<std::atomic<uint64_t>> shown);

// Worker side: fetches the run's pictures, at most the parallel-transfer count
// at once (1 when it cannot be read), and returns when the last fetch ended.
// `delivered` gets each picture on the fetching thread. A terminal key the
// service refused is forgotten; no other failure is reported.
void fetchPickerThumbnails(const PickerThumbRun& run, ConnectSettings* connectSettings, ClientData* clientData,
                           const std::string& sessionId,
                           const std::function<void(const QString& fileId, const QByteArray& bytes)>& delivered);

// GUI side: the row's picture from the fetched bytes. The manual-backup user
// folders and the automatic-backup folders keep their icons; a picture that
// decodes is stored in `images` under the item's id; anything else shows the
// folder or file icon.
void placePickerThumbnail(QVDListViewItem* row, const QByteArray& bytes, QHash<QString, QPixmap>* images);

}  // namespace mynumber
}  // namespace tenmori
