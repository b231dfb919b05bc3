#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "mynumber/files/StoragePickerRows.h"

class QLabel;
class QRect;
class QWidget;

namespace tenmori {

class QVDArrayController;
class QVDButton;
class QVDCollectionView;
class QVDListViewItem;
class QVDPagingControls;

// What the two storage pickers of the employee input screen (the folder tree
// and the search) share: what the opener hands over and reads back, the
// listed rows and Register, the rows' pictures fetched in the background for
// the page shown, and the security area's manual-backup folder fetched once.
class QVDStoragePickerWindowController : public QVDMyNumberWindowController, public MyNumberFilePicker {
    Q_OBJECT
public:
    static constexpr const char* kVirtualManualbackupId = "virtualManualbackupfolder";

    explicit QVDStoragePickerWindowController(QObject* parent = nullptr);
    ~QVDStoragePickerWindowController() override;

    void windowWillClose() override;

    // ---- what the opener hands over and reads back -----------------------------
    void setRequestType(int requestType) override { m_iRequestType = requestType; }
    int getRequestType() const override { return m_iRequestType; }
    void setRelationCnt(int64_t count) override { relationCnt_ = count; }
    int64_t relationCnt() const { return relationCnt_; }
    const FileList& getSelectFileList() const override { return m_pa_cSelectFileList; }
    void setPZARP231_FileData(const FileData& folder) override { _pZARP231_FileData.copy(&folder); }
    const FileData& pZARP231_FileData() const override { return _pZARP231_FileData; }
    void setIZARP231_RootFlg(int flag) override { _iZARP231_RootFlg = flag; }
    int iZARP231_RootFlg() const override { return _iZARP231_RootFlg; }

    bool isFileListBusy() const { return m_bFileListIsBusy; }
    bool isThumbRunBusy() const { return thumbRun_ != nullptr; }
    std::vector<QVDListViewItem*> listedItems() const;
    // The items of the selected rows (rows without one left out).
    std::vector<const FileData*> selectedFiles() const;
    void btnRegistCheck();

    // What each picker does with its rows and buttons.
    virtual void showPage(int64_t page) = 0;
    virtual void lvFileList_MouseDoubleClick(int row) = 0;
    virtual void btnRegist_Click() = 0;
    virtual void btnClose_Click() = 0;

    // ---- outlets ----------------------------------------------------------------------
    QLabel* lblTitle = nullptr;
    QLabel* lblMessage = nullptr;
    QVDButton* btnRegist = nullptr;
    QVDButton* btnClose = nullptr;
    QVDCollectionView* collectionViewFileList = nullptr;
    QVDArrayController* arrayController = nullptr;
    QVDPagingControls* paging = nullptr;
    QLabel* lblWarning1 = nullptr;
    QLabel* lblWarning2 = nullptr;
    QLabel* lblWarning3 = nullptr;

protected:
    // The title and the message along the window's top.
    void buildPickerHeading(QWidget* window);
    // The rows in `list`, their paging under it, the picture notes from
    // `notesTop`, the Close cross, and along the bottom the button to the
    // other picker (returned) and Register; wired to the handlers above.
    QVDButton* buildPickerRows(QWidget* window, const QRect& list, int notesTop, const char* otherPicker,
                               const char* otherPickerHover, const QString& otherPickerTitle);
    // The title, the message and Register's pictures of the request type;
    // Register starts disabled.
    void applyRequestTexts();
    // The picture notes show for a picture's choice only.
    void showWarnings();
    void initFileListImageList();
    // A new page or list is shown: pictures fetched for the one before are dropped.
    void startNewListing();
    // Fetches the pictures of the listed rows that have none yet; one run at
    // a time (a page listed while one runs keeps its placeholders).
    void asyncFileListThumb();
    // Fetches the account's manual-backup folder record and list on a worker
    // and hands them to `done` on the GUI thread (code kOk when `cancel` was
    // set meanwhile); a failure that ends the session ends it on the worker.
    void fetchManualBackupFolders(const std::shared_ptr<std::atomic<bool>>& cancel,
                                  std::function<void(int code, const FileData& own, const FileList& list)> done);
    // Keeps the fetched records here and points the window's and the
    // application's records at them.
    void setManualBackupRecords(const FileData& own, const FileList& list);
    // The virtual "手動バックアップ" folder of the security area's top, into `folder`.
    void makeVirtualManualbackupFolder(FileData* folder) const;

    int m_iRequestType = 1;
    int64_t relationCnt_ = 0;
    FileList m_pa_cSelectFileList;
    FileData _pZARP231_FileData;
    int _iZARP231_RootFlg = 0;
    QHash<QString, QPixmap> m_pa_htImageListFileList;
    // Which page is shown: every listing gets a new number, and a picture
    // fetched for an older one is dropped.
    uint64_t listGeneration_ = 0;
    std::shared_ptr<std::atomic<uint64_t>> shownGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);
    // Set when the window goes: workers started before then drop their answers.
    std::shared_ptr<std::atomic<bool>> cancel_;
    // A search or a page change is under way: the paging waits.
    bool m_bSearch = false;
    bool m_bPaging = false;
    std::atomic<bool> m_bFileListIsBusy{false};

private:
    void bwEachFileListThumb_ProgressChanged(const std::shared_ptr<mynumber::PickerThumbRun>& run,
                                             const QString& fileId, const QByteArray& bytes);

    // The manual-backup folder record and list fetched here (the window's
    // records point at them once fetched).
    FileData ownManualbackupfolderData_;
    FileList ownManualbackupfolderList_;
    std::shared_ptr<mynumber::PickerThumbRun> thumbRun_;
};

}  // namespace tenmori
