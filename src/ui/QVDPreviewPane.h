#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <vector>

#include "ui/PreviewPages.h"

class QLabel;
class QWidget;

namespace tenmori {

class PageList;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDMaskView;
class QVDScrollView;
class QVDTextField;

// The body of a paged preview window, shared by the storage browser's
// preview and the employee screens' one: the page shown large on black,
// previous and next page buttons, the page number (typed in to jump, 1142
// for a page that is not there; the typed text stays) and the page count
// once every page has arrived, and below a strip of thumbnails (70 x 70,
// pitch 75) with its own paging buttons and an animated scroll. Every
// thumbnail but the page shown is dimmed by a mask; the page shown has a
// blue border, the others a white one.
//
// The window controller builds it into its window, calls start() when the
// window loads, hands it each batch its loader receives (showBatch, on the
// GUI thread) and finish() when the loader ends. It owns the pages
// (PreviewPages). GUI thread only.
class QVDPreviewPane : public QObject {
    Q_OBJECT
public:
    static constexpr int kThumbSize = PreviewPages::kThumbSize;
    static constexpr int kThumbPitch = 75;
    static constexpr int kThumbMargin = 5;
    static constexpr int kPageEntryLength = 4;
    // The border of the current page's thumbnail.
    static QColor currentThumbBorderColour() { return QColor(81, 163, 212); }

    // Makes the controls in `window` (the pane lives as long as its parent).
    QVDPreviewPane(QWidget* window, QObject* parent);
    ~QVDPreviewPane() override;

    // Lays the controls out for the window's size; the strip's paging
    // buttons follow the thumbnails now in view.
    void layoutControls();

    // The window loaded: black background, the four buttons disabled with
    // their images, no page, page 1, the count being worked out, the page
    // field disabled until the loader ends.
    void start();
    // A batch arrived: its pages are kept; after the first batch the first
    // page shows and the page buttons work; each new page gets its
    // thumbnail, the strip widens and its buttons are updated. Gives 0 or
    // the code of the failed copy.
    int showBatch(const PageList& batch, int offset);
    // The loader ended: with every page (`complete`) the count shows; the
    // page field works from now on either way.
    void finish(bool complete);
    // The window is closing: batches handed over from now on are dropped.
    void setClosing() { closing_ = true; }
    bool isLoading() const { return loading_; }

    // ---- display operations -----------------------------------------------
    int dispPage(int totalPages);
    void dispPreview();
    int changePreview(int page);
    void dispThumb(int page);
    void changeThumbArea();
    void scrollThumbArea(int firstPage);
    void changeThumbNaviButtonState();
    int getDispCount() const;

    // ---- handlers ---------------------------------------------------------
    void btnPreviewBack_Click();
    void btnPreviewForward_Click();
    void btnThumb_Click(QVDButton* sender);
    void btnPreviewThumbBack_Click();
    void btnPreviewThumbNext_Click();
    void controlTextDidChange();
    void controlTextDidEndEditing();

    // ---- state --------------------------------------------------------------
    int currentPage() const { return m_iCurrentPage; }
    int firstThumbPage() const { return m_iDispFirstThumbPage; }
    PreviewPages& pages() { return pages_; }
    const PreviewPages& pages() const { return pages_; }
    int pageCount() const { return pages_.pageCount(); }
    QVDButton* thumbButton(int page) const;
    QVDMaskView* thumbMask(int page) const;
    QColor thumbBorderColour(int page) const;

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

private:
    void setThumbCurrent(int page, bool current);

    QWidget* window_;
    PreviewPages pages_;
    int m_iCurrentPage = 1;
    int m_iDispFirstThumbPage = 0;
    bool loading_ = false;
    bool closing_ = false;
    std::vector<QVDMaskView*> m_p_maskList;
    std::vector<QVDMaskView*> m_p_borderList;
    std::vector<QVDButton*> thumbButtons_;
    QWidget* thumbDocument_ = nullptr;
    QLabel* lblSlash_ = nullptr;
    QLabel* lblPageEntry_ = nullptr;
};

}  // namespace tenmori
