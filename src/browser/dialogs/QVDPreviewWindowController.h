#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/QVDExWindowController.h"

class QEvent;
class QLabel;

namespace tenmori {

class BrowserItem;
class FileData;
class PageList;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDMaskView;
class QVDScrollView;
class QVDTextField;
struct SessionIds;

// The preview window: the page images the service renders for a stored
// file, the current page large, a strip of thumbnails below it with its own
// paging buttons, previous and next page buttons, the page number (typed in
// to jump) and the page count once every page has arrived.
//
// The opener (the storage browser) makes it with makeShared, registers its
// closed event, hands over the shared records (setSettingsToWindowController),
// then setScreenKey (the file id) and setItem (the item's record), and calls
// showSelf. Loading the window starts the worker, which fetches the pages
// ten at a time. The window closes itself with open-form id 5 when the
// session ends, and without parent close when the file has no page to show
// (1005, 1135, 1143 before any page arrived).
//
// The pages are kept as the service sent them (encoded pictures); only the
// large page and the thumbnails in view are decoded, and at most
// kDecodedThumbLimit decoded thumbnails are kept, so a long document keeps
// memory bounded.
class QVDPreviewWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kPagesPerRequest = 10;
    static constexpr int kThumbSize = 70;
    static constexpr int kThumbPitch = 75;
    static constexpr int kThumbMargin = 5;
    static constexpr int kPageEntryLength = 4;
    static constexpr int kDecodedThumbLimit = 64;
    // The border of the current page's thumbnail.
    static QColor currentThumbBorderColour() { return QColor(81, 163, 212); }

    explicit QVDPreviewWindowController(QObject* parent = nullptr);
    ~QVDPreviewWindowController() override;

    // ---- what the opener hands over -------------------------------------
    void setScreenKey(const QString& key) { m_sScreenKey = key; }
    const QString& getScreenKey() const { return m_sScreenKey; }
    // Keeps a copy of the item's record (its file id and name are used).
    void setItem(const FileData* item);
    void setItem(const BrowserItem& item);
    const FileData* getItem() const { return m_item.get(); }

    // ---- life cycle -------------------------------------------------------
    void windowDidLoad() override;
    void windowWillClose() override;

    // ---- handlers ---------------------------------------------------------
    void btnPreviewBack_Click();
    void btnPreviewForward_Click();
    void btnThumb_Click(QVDButton* sender);
    void btnPreviewThumbBack_Click();
    void btnPreviewThumbNext_Click();
    // The page entry: at most four characters are kept; the end of editing
    // jumps to the page typed, or shows 1142.
    void controlTextDidChange();
    void controlTextDidEndEditing();
    // The window's size changed: the thumbnails in view may be more or fewer.
    void windowDidEndLiveResize();

    // ---- display operations -----------------------------------------------
    int dispPage(int totalPages);
    void dispPreview();
    int changePreview(int page);
    void dispThumb(int page);
    void changeThumbArea();
    void scrollThumbArea(int firstPage);
    void changeThumbNaviButtonState();
    int getDispCount() const;
    int asyncPreviewDownload();

    // ---- state --------------------------------------------------------------
    int currentPage() const { return m_iCurrentPage; }
    // Pages received so far (any thread).
    int pageCount() const;
    int firstThumbPage() const { return m_iDispFirstThumbPage; }
    bool isPreviewDownloadBusy() const { return m_bPreviewDownloadIsBusy; }
    // The thumbnail button of a page (null before it is made).
    QVDButton* thumbButton(int page) const;
    QVDMaskView* thumbMask(int page) const;
    QColor thumbBorderColour(int page) const;
    // Thumbnails decoded and kept now.
    int decodedThumbCount() const { return static_cast<int>(decodedThumbs_.size()); }
    // The thumbnail picture of a page, decoded when it is not kept
    // (70 x 70, scaled to fill both axes); null for a page that is no image.
    QPixmap thumbnailOf(int page);

    // ---- outlets ------------------------------------------------------------
    QVDImageView* picPreview = nullptr;
    QVDButton* btnPreviewBack = nullptr;
    QVDButton* btnPreviewForward = nullptr;
    QVDLabel* lblCurrentPage = nullptr;
    QVDTextField* txtCurrentPage = nullptr;
    QVDLabel* lblLastPage = nullptr;
    QVDImageView* picCalculating = nullptr;
    QVDLabel* lblCalculating = nullptr;
    QVDButton* btnPreviewThumbBack = nullptr;
    QVDButton* btnPreviewThumbNext = nullptr;
    QVDScrollView* svThumbList = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bwPreviewDownload_DoWork(const std::string& fileId, const SessionIds& ids);
    void bwPreviewDownload_ProgressChanged(int code, int page);
    void bwPreviewDownload_RunWorkerCompleted();
    // From the worker: runs the progress step on the GUI thread and waits.
    void postProgress(int code, int page = 0);
    // A copy of a page's picture bytes (empty outside 1 to pageCount()).
    QByteArray pageBytes(int page) const;
    void layoutControls();
    void setThumbCurrent(int page, bool current);

    QString m_sScreenKey;
    std::unique_ptr<FileData> m_item;
    int m_iCurrentPage = 1;
    // Pages received; the worker appends while the GUI thread reads.
    std::unique_ptr<PageList> m_p_cPageList;
    mutable std::mutex m_pageListMutex;
    std::atomic<bool> m_bPreviewDownloadIsBusy{false};
    std::atomic<bool> m_bPreviewDownloadCancellationPending{false};
    std::atomic<int> m_iPreviewDownloadErrorCode{0};
    std::atomic<int> m_iDispFirstThumbPage{0};
    std::vector<QVDMaskView*> m_p_maskList;
    std::vector<QVDMaskView*> m_p_borderList;
    std::vector<QVDButton*> thumbButtons_;
    QWidget* thumbDocument_ = nullptr;
    QLabel* lblSlash_ = nullptr;
    QLabel* lblPageEntry_ = nullptr;
    // Set when the window begins to close: progress steps then do nothing.
    std::atomic<bool> windowClosing_{false};
    // Decoded thumbnails, most recently used first.
    std::list<int> thumbUse_;
    std::unordered_map<int, std::pair<QPixmap, std::list<int>::iterator>> decodedThumbs_;
};

}  // namespace tenmori
