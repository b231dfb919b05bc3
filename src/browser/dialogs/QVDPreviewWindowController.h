#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"
#include "ui/QVDPreviewPane.h"

class QEvent;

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
// to jump) and the page count once every page has arrived. The window's
// body is a QVDPreviewPane (src/ui), shared with the employee screens'
// preview.
//
// The opener (the storage browser) makes it with makeShared, registers its
// closed event, hands over the shared records (setSettingsToWindowController),
// then setScreenKey (the file id) and setItem (the item's record), and calls
// showSelf. Loading the window starts the worker, which fetches the pages
// ten at a time and hands each batch to the GUI thread. The window closes
// itself with open-form id 5 when the session ends, and without parent close
// when the file has no page to show (1005, 1135, 1143 before any page
// arrived).
class QVDPreviewWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kPagesPerRequest = tenmori::kPagesPerRequest;
    static constexpr int kThumbSize = QVDPreviewPane::kThumbSize;
    static constexpr int kThumbPitch = QVDPreviewPane::kThumbPitch;
    static constexpr int kThumbMargin = QVDPreviewPane::kThumbMargin;
    static constexpr int kPageEntryLength = QVDPreviewPane::kPageEntryLength;
    static constexpr int kDecodedThumbLimit = PreviewPages::kDecodedThumbLimit;
    static QColor currentThumbBorderColour() { return QVDPreviewPane::currentThumbBorderColour(); }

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

    // ---- handlers (the pane's) ----------------------------------------------
    void btnPreviewBack_Click() { pane_->btnPreviewBack_Click(); }
    void btnPreviewForward_Click() { pane_->btnPreviewForward_Click(); }
    void btnThumb_Click(QVDButton* sender) { pane_->btnThumb_Click(sender); }
    void btnPreviewThumbBack_Click() { pane_->btnPreviewThumbBack_Click(); }
    void btnPreviewThumbNext_Click() { pane_->btnPreviewThumbNext_Click(); }
    void controlTextDidChange() { pane_->controlTextDidChange(); }
    void controlTextDidEndEditing() { pane_->controlTextDidEndEditing(); }
    // The window's size changed: the thumbnails in view may be more or fewer.
    void windowDidEndLiveResize() { pane_->changeThumbNaviButtonState(); }

    // ---- display operations (the pane's) -------------------------------------
    int dispPage(int totalPages) { return pane_->dispPage(totalPages); }
    void dispPreview() { pane_->dispPreview(); }
    int changePreview(int page) { return pane_->changePreview(page); }
    void dispThumb(int page) { pane_->dispThumb(page); }
    void changeThumbArea() { pane_->changeThumbArea(); }
    void scrollThumbArea(int firstPage) { pane_->scrollThumbArea(firstPage); }
    void changeThumbNaviButtonState() { pane_->changeThumbNaviButtonState(); }
    int getDispCount() const { return pane_->getDispCount(); }
    int asyncPreviewDownload();

    // ---- state --------------------------------------------------------------
    int currentPage() const { return pane_->currentPage(); }
    // Pages received so far.
    int pageCount() const { return pane_->pageCount(); }
    int firstThumbPage() const { return pane_->firstThumbPage(); }
    bool isPreviewDownloadBusy() const { return m_bPreviewDownloadIsBusy; }
    QVDButton* thumbButton(int page) const { return pane_->thumbButton(page); }
    QVDMaskView* thumbMask(int page) const { return pane_->thumbMask(page); }
    QColor thumbBorderColour(int page) const { return pane_->thumbBorderColour(page); }
    int decodedThumbCount() const { return pane_->pages().decodedThumbCount(); }
    QPixmap thumbnailOf(int page) { return pane_->pages().thumbnailOf(page); }

    // ---- outlets (the pane's) -------------------------------------------------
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
    void bwPreviewDownload_RunWorkerCompleted();

    QString m_sScreenKey;
    std::unique_ptr<FileData> m_item;
    QVDPreviewPane* pane_ = nullptr;
    std::atomic<bool> m_bPreviewDownloadIsBusy{false};
    std::atomic<bool> m_bPreviewDownloadCancellationPending{false};
    std::atomic<int> m_iPreviewDownloadErrorCode{0};
};

}  // namespace tenmori
