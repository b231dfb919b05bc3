#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "mynumber/files/QVDStoragePickerWindowController.h"
#include "ui/QVDCommon.h"

class QLabel;
class QWidget;

namespace tenmori {

class LoginData;
class QVDArrayController;
class QVDButton;
class QVDCollectionView;
class QVDImageView;
class QVDLink;
class QVDListViewItem;
class QVDPagingControls;

// The folder tree of the employee input screen's storage pickers: the
// administrator browses the online storage (my folder, group folders, sync
// folders) and the own manual-backup folder of the security area, and
// chooses one picture for an image slot (request type 0) or related files
// and folders (request type 1, at most 50 per person). Closes with 48 after
// Register, 71 to search instead, 5 when the session ended.
//
// Areas: 0 the top (two virtual rows), 1 the online storage, 2 the security
// area (its top with the virtual "手動バックアップ" row, or a folder the
// search handed over), 3 the manual-backup part. Folders come in pages of
// 100; the rows' pictures are fetched in the background.
class QVDZARP0230WindowController : public QVDStoragePickerWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 600;
    static constexpr int kPageSize = 100;
    static constexpr int kBreadcrumbLinks = 6;
    static constexpr int kAreaTop = 0;
    static constexpr int kAreaOnlineStorage = 1;
    static constexpr int kAreaSecurity = 2;
    static constexpr int kAreaManualBackup = 3;

    explicit QVDZARP0230WindowController(QObject* parent = nullptr);
    ~QVDZARP0230WindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    // The display path and the display id path of the breadcrumb for a folder
    // shown in `area`: the virtual roots ("オンラインストレージ",
    // "セキュリティ領域（フォルダ）/手動バックアップ") in front of the service's path.
    static ClientPath convertFilePathToClientPath(const FileData& folder, int area, const LoginData* loginData,
                                                  const FileList* manualbackupfolderList);

    // ---- navigation -------------------------------------------------------------------
    // 0 the top, 1 the security area's top.
    void setVirtualFolderIcon(int level);
    void lvFileList_MouseDoubleClick(int row) override;
    void btnNaviTop_Click();
    // The breadcrumb link at `index` (0 to 4; the last shown link is the
    // folder itself and is disabled).
    void lblBreadcrumb_LinkClicked(int index);
    void gotoFileId(const std::string& fileId);
    void showPage(int64_t page) override;

    int rootFlg() const { return m_iRootFlg; }
    const FileData& currentFolder() const { return m_p_cFileListFileData; }
    int64_t currentPage() const { return m_lCurrentPage; }
    int64_t lastPage() const { return m_lLastPage; }
    bool isFoldersBusy() const { return m_bFoldersIsBusy; }

    // ---- choosing ---------------------------------------------------------------------
    void btnRegist_Click() override;
    void btnFrom_ZARP0231_Click();
    void btnClose_Click() override;

    // ---- outlets ----------------------------------------------------------------------
    QVDButton* btnFrom_ZARP0231 = nullptr;
    QVDButton* btnNaviTop = nullptr;
    QLabel* lblBreadcrumbParent = nullptr;
    QWidget* flpBreadcrumb = nullptr;
    std::array<QVDImageView*, kBreadcrumbLinks> picBreadcrumb{};
    std::array<QVDLink*, kBreadcrumbLinks> lblBreadcrumb{};

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct ListAnswer;

    void updataPagingLayout();
    void initPankuzu();
    void dispPankuzu();
    // A new online-storage root record into `root`.
    void makeFileListFileData(FileData* root) const;
    void makeVirtualManualbackupfolderData();
    void showSecurityTop();
    void listOnlineStorageRoot();
    void listVirtualManualbackupFolder();
    bool workerFailed(int code);

    void asyncFileList(const FileData& folder);
    void asyncFileListWithFileId(const std::string& fileId);
    void bwFileList_ProgressChanged(ListAnswer& answer);
    void bwFileList_RunWorkerCompleted(int code);
    void asyncFolders();
    void bwFolders_RunWorkerCompleted(int code, const FileData& own, const FileList& list);

    int m_iRootFlg = kAreaTop;
    // The folder shown now, replaced on the GUI thread only.
    FileData m_p_cFileListFileData;
    FileData m_p_cVirtualManualbackupfolderData;
    int64_t m_lCurrentPage = 1;
    int64_t m_lLastPage = 1;
    std::atomic<bool> m_bFoldersIsBusy{false};
};

}  // namespace tenmori
