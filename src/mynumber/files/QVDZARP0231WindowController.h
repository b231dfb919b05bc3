#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/TagList.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "mynumber/files/QVDStoragePickerWindowController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace tenmori {

class QVDArrayController;
class QVDButton;
class QVDCollectionView;
class QVDListViewItem;
class QVDPagingControls;
class QVDTextField;
struct SessionIds;

// The search picker of the employee input screen: the administrator
// searches the online storage (own and group folders), the security area's
// manual-backup folder or a sync folder shared between contracts, and
// chooses one picture for an image slot (request type 0) or related files
// and folders (request type 1, at most 50 per person). Closes with 48 after
// Register, 70 to browse (a double-clicked folder goes along), 72 to choose
// tags (the search form is kept by the opener), 5 when the session ended.
//
// Lists come in pages of 100; the pictures of a listed page are fetched at
// most the account's parallel-transfer count at a time, and a picture that
// arrives for a page no longer shown is dropped.
class QVDZARP0231WindowController : public QVDStoragePickerWindowController, public MyNumberSearchPicker {
    Q_OBJECT
public:
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 640;
    static constexpr int kPageSize = 100;
    static constexpr int kFirstYear = 2013;

    explicit QVDZARP0231WindowController(QObject* parent = nullptr);
    ~QVDZARP0231WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    // ---- what the opener hands over and reads back -----------------------------
    void setSelectTag(const QString& tags) override { selectTag_ = tags; }
    void setSearchParam(const QVariantMap& param) override { searchParam_ = param; }
    QVariantMap searchParam() const override { return searchParam_; }
    QStringList tagNames() const override;

    // ---- sources -------------------------------------------------------------------
    void rdoOnlineStorage_CheckedChanged();
    void rdoSecurityFolder_CheckedChanged();
    void rdoSyncFolder_CheckedChanged();
    void chkSearchButtonState();
    void initSyncComboBox();
    const QStringList& syncFolderNames() const { return m_p_cSyncOwnerMemberFolderNameList; }
    const QStringList& syncFolderIds() const { return m_p_cSyncOwnerMemberFolderIdList; }
    bool isSyncFolderBusy() const { return m_bSyncFolderIsBusy || m_bGetSyncOwnerMemberFolderListIsBusy; }
    bool isFoldersBusy() const { return m_bFoldersIsBusy; }

    // ---- search, list and paging ----------------------------------------------------
    void btnSearch_Click();
    // 1 when the dates were refused (the message was shown).
    int checkInputValue();
    int64_t currentPage() const { return m_lCurrentPage; }
    int64_t lastPage() const { return m_lLastPage; }
    void showPage(int64_t page) override;

    // ---- choosing -------------------------------------------------------------------
    void btnRegist_Click() override;
    void lvFileList_MouseDoubleClick(int row) override;
    void btnFrom_ZARP0230_Click();
    void btnDispToZARP0232_Click();
    void btnClose_Click() override;

    // ---- outlets --------------------------------------------------------------------
    QVDButton* btnFrom_ZARP0230 = nullptr;
    QVDButton* btnDispToZARP0232 = nullptr;
    QVDButton* btnSearch = nullptr;
    QRadioButton* rdoOnlineStorage = nullptr;
    QRadioButton* rdoSecurityFolder = nullptr;
    QRadioButton* rdoSyncFolder = nullptr;
    QCheckBox* chkMyFolder = nullptr;
    QCheckBox* chkGroupFolder = nullptr;
    QComboBox* cmbSyncFolder = nullptr;
    QVDTextField* txtSearchKey = nullptr;
    QVDTextField* txtSearchTag = nullptr;
    QLabel* lblSearchTag = nullptr;
    QComboBox* cmbUpdateDateFromYear = nullptr;
    QComboBox* cmbUpdateDateFromMonth = nullptr;
    QComboBox* cmbUpdateDateFromDay = nullptr;
    QComboBox* cmbUpdateDateToYear = nullptr;
    QComboBox* cmbUpdateDateToMonth = nullptr;
    QComboBox* cmbUpdateDateToDay = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct ListAnswer;

    void initDateComboBox();
    void restoreSearchParam();
    QVariantMap makeSearchParam() const;
    void setSource(QRadioButton* source);
    void hideOverlay();
    void updatePaging();
    void resetPaging();

    struct SyncMembersAnswer;

    void asyncSyncFolder();
    // Worker thread: the sync-folder root of the storage's top into `root`
    // (left empty when there is none); the result code.
    int bwSyncFolder_DoWork(const SessionIds& ids, FileData* root);
    void bwSyncFolder_RunWorkerCompleted(int code, const FileData& root);
    void asyncSyncOwnerMemberFolderList();
    // Worker thread: the names and ids of the folders inside the sync-folder
    // root, page by page; nothing when cancelled.
    void bwSyncOwnerMemberFolderIdList_DoWork(const SessionIds& ids, const std::string& rootId, char syncRootDisable,
                                              const std::atomic<bool>& cancel, SyncMembersAnswer* answer);
    void bwSyncOwnerMemberFolderIdList_RunWorkerCompleted(int code, const QStringList& names, const QStringList& ids);
    void asyncFolders();
    void bwFolders_RunWorkerCompleted(int code, const FileData& own, const FileList& list);
    void asyncFileList(const FileData& folder);
    void bwFileList_ProgressChanged(ListAnswer& answer);
    void bwFileList_RunWorkerCompleted(int code);
    // Ends the session when a worker met its end, once; true when closing.
    bool workerFailed(int code);
    void listVirtualManualbackupFolder();

    QString selectTag_;
    QVariantMap searchParam_;
    TagList p_cTagList;

    QStringList m_p_cSyncOwnerMemberFolderNameList;
    QStringList m_p_cSyncOwnerMemberFolderIdList;
    FileData m_p_cFileListFileData;
    int64_t m_lCurrentPage = 1;
    int64_t m_lLastPage = 1;
    std::string m_p_cSearchKey;
    std::string m_p_cSearchTag;
    std::string m_p_cSearchFrom;
    std::string m_p_cSearchTo;
    std::string m_p_cSearchTargetFolder;

    std::atomic<bool> m_bSyncFolderIsBusy{false};
    std::atomic<bool> m_bGetSyncOwnerMemberFolderListIsBusy{false};
    std::atomic<bool> m_bFoldersIsBusy{false};
    bool sessionEnded_ = false;
};

}  // namespace tenmori
