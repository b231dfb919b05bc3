#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <memory>

#include "autodelete/CsvDestinationScreens.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class FileData;
class FileList;
class LoginData;
class QVDButton;
class QVDOutlineView;
class QVDTreeController;
class QVDTreeNode;
struct SessionIds;

// The destination of the status list's CSV in the storage: a folder tree of
// the online storage (and, on plan '2', of the user's manual-backup folder)
// whose folders are fetched as they open, 100 a request. Select closes with
// 86 and the chosen folder, Cancel without the parent-close flag, a session
// end with 5.
class QVDZARN0140WindowController : public QVDExWindowController, public CsvDestinationScreen {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    explicit QVDZARN0140WindowController(QObject* parent = nullptr);
    ~QVDZARN0140WindowController() override;

    void windowDidLoad() override;

    QString saveDestFilePath() const override { return m_p_sSaveDestFilePath; }
    QString saveDestFileId() const override { return m_p_sSaveDestFileId; }
    bool saveDestSpecFlg() const { return m_bSaveDestSpecFlg; }
    bool isFolderListBusy() const { return m_bFolderListIsBusy; }
    bool isFoldersBusy() const { return m_bFoldersIsBusy; }

    void trvFolderList_BeforeExpand(QVDTreeNode* node);
    void trvFolderList_AfterSelect(QVDTreeNode* node);
    void btnCancel_Click();
    void btnSelectFolder_Click();

    // ---- outlets ---------------------------------------------------------------------
    QVDTreeController* treeControllerFolderList = nullptr;
    QVDOutlineView* outlineViewFolderList = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnSelectFolder = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Page;
    void makeVirtualManualbackupfolderData();
    void initTreeImageList();
    void dispFolderList();
    void dispLoadingTreeIcon(QVDTreeNode* node);
    void hideLoadingTreeIcon(QVDTreeNode* node);
    void asyncFolderList(QVDTreeNode* node);
    int bwFolderList_DoWork(QVDTreeNode* node, const FileData& record, const SessionIds& ids,
                            const LoginData* loginData);
    void bwFolderList_ProgressChanged(QVDTreeNode* node, int step, const std::shared_ptr<FileList>& page);
    void bwFolderList_RunWorkerCompleted(QVDTreeNode* node, int code);
    void asyncFolders(QVDTreeNode* node);
    void addManualbackupChild(QVDTreeNode* parent, const FileData& folder);
    std::unique_ptr<QVDTreeNode> folderNode(QVDTreeNode* parent, const QString& title, const QString& key,
                                            const FileData* record) const;
    void setSelectEnabled(bool enabled);

    bool m_bSaveDestSpecFlg = false;
    QString m_p_sSaveDestFileId;
    QString m_p_sSaveDestFilePath;
    std::unique_ptr<FileData> m_p_cVirtualManualbackupfolderData;
    // The manual-backup root record and list fetched here (the opener's
    // records are used until then).
    std::unique_ptr<FileData> ownManualbackupfolderData_;
    std::unique_ptr<FileList> ownManualbackupfolderList_;
    std::atomic<bool> m_bFolderListIsBusy{false};
    std::atomic<bool> m_bFoldersIsBusy{false};
    QHash<QString, QPixmap> m_pa_htImageListTreeSmall;
};

}  // namespace tenmori
