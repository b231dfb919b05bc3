#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/QVDExWindowController.h"

class QLabel;
class QPushButton;

namespace tenmori {

class BrowserItem;
class FileData;
class LoginData;
class QVDImageView;
class QVDPanel;
struct SessionIds;

// The property window of the items selected in the storage browser. For
// one item: its name (titled as folder or file name), kind, save time, size
// and, under an auto-delete rule, its deletion date. For several items: how
// many are selected and their total size. The size of a folder is not part
// of the listing: a worker lists everything below each selected folder and
// takes the listing's total.
//
// The opener (the storage browser) makes it with makeShared, registers its
// closed event, hands over the shared records (setSettingsToWindowController),
// then setScreenKey (the single item's file id, or a fresh unique text for
// several items) and setItems (the items' records), optionally
// setFolderSizeHandler, and calls showSelf.
//
// The window keeps copies of the records; the worker writes the folder
// sizes into copies of its own, and the window takes them in its completion.
// The folder sizes also go to the folder-size handler on the GUI thread, even
// when the window has closed meanwhile, so the browser can give its items the
// sizes by file id: a list reloaded or a window closed while the worker runs
// leaves nothing behind that the worker could write into.
class QVDPropertyWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // Every title and value lies on a background label of this height; the
    // rows overlap by one point (their frame lines).
    static constexpr int kRowHeight = 27;
    // Called on the GUI thread with each folder's computed size.
    using FolderSizeHandler = std::function<void(const std::string& fileId, int64_t size)>;

    explicit QVDPropertyWindowController(QObject* parent = nullptr);
    ~QVDPropertyWindowController() override;

    // ---- what the opener hands over -------------------------------------
    void setScreenKey(const QString& key) { m_sScreenKey = key; }
    const QString& getScreenKey() const { return m_sScreenKey; }
    // Keeps copies of the records (null entries count as empty records).
    void setItems(const std::vector<const FileData*>& items);
    void setItems(const std::vector<BrowserItem>& items);
    const std::vector<std::unique_ptr<FileData>>& getItems() const { return m_items; }
    void setFolderSizeHandler(FolderSizeHandler handler) { folderSizeHandler_ = std::move(handler); }

    // ---- life cycle and operations ----------------------------------------
    void windowDidLoad() override;
    int dispScreen();
    int asyncSize();
    // true: hides the size indicator and shows the total of every item's
    // size; 0, or 9005 for a negative total.
    int dispSize(bool show);
    void btnOK_Click();

    bool isSizeBusy() const { return m_bSizeIsBusy; }

    // ---- outlets ------------------------------------------------------------
    QLabel* lblFileNameTitleBack = nullptr;
    QLabel* lblFileNameTitle = nullptr;
    QLabel* lblFileNameBack = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblFileTypeTitleBack = nullptr;
    QLabel* lblFileTypeTitle = nullptr;
    QLabel* lblFileTypeBack = nullptr;
    QLabel* lblFileType = nullptr;
    QLabel* lblSaveTimeTitleBack = nullptr;
    QLabel* lblSaveTimeTitle = nullptr;
    QLabel* lblSaveTimeBack = nullptr;
    QLabel* lblSaveTime = nullptr;
    QLabel* lblFileSizeTitleBack = nullptr;
    QLabel* lblFileSizeTitle = nullptr;
    QLabel* lblFileSizeBack = nullptr;
    QLabel* lblFileSize = nullptr;
    QLabel* lblAutoDeleteDateTitleBack = nullptr;
    QLabel* lblAutoDeleteDateTitle = nullptr;
    QLabel* lblAutoDeleteDateBack = nullptr;
    QLabel* lblAutoDeleteDate = nullptr;
    QVDImageView* picCalculating = nullptr;
    QLabel* lblCalculating = nullptr;
    QPushButton* btnOK = nullptr;
    QVDPanel* pnlFooter = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct FolderJob {
        size_t index = 0;
        std::string fileId;
        bool security = false;
    };
    struct FolderSizes;
    void bwSize_DoWork(const std::vector<FolderJob>& jobs, const LoginData& login, const SessionIds& ids,
                       FolderSizes* sizes);
    void bwSize_RunWorkerCompleted(const FolderSizes& sizes);
    // Makes the window shorter by `points`, keeping its origin (lower left
    // corner) and width; the rows keep their place below the top.
    void shrinkWindow(int points);

    QString m_sScreenKey;
    std::vector<std::unique_ptr<FileData>> m_items;
    std::atomic<bool> m_bSizeIsBusy{false};
    std::atomic<bool> m_bSizeCancellationPending{false};
    std::atomic<int> m_iSizeErrorCode{0};
    FolderSizeHandler folderSizeHandler_;
};

}  // namespace tenmori
