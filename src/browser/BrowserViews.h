#pragma once

#include <QSize>
#include <array>
#include <string>
#include <vector>

#include "browser/QVDFolderListInvoke.h"

class QLabel;
class QLineEdit;
class QSplitter;
class QWidget;

namespace tenmori {

class QVDArrayController;
class QVDButton;
class QVDCollectionView;
class QVDImageView;
class QVDLink;
class QVDOutlineView;
class QVDPanel;
class QVDTableView;
class QVDTreeController;

// The controls of the storage browser's window, made in code. The browser
// window builds them into its window and hands them to the drawing
// operations of QVDFolderListInvoke; the models belong to the window too.
struct BrowserViews {
    // Header.
    QVDPanel* pnlHeaderBackground = nullptr;
    QVDButton* btnMenu = nullptr;
    QVDButton* btnNaviBack = nullptr;
    QVDButton* btnNaviForward = nullptr;
    QVDButton* btnNaviTop = nullptr;
    QVDButton* btnReload = nullptr;
    QVDButton* btnSearch = nullptr;
    QVDButton* btnDispIcon = nullptr;
    QVDButton* btnDispList = nullptr;
    QLineEdit* txtSearch = nullptr;

    // Breadcrumb.
    QLabel* lblBreadcrumbParent = nullptr;
    QWidget* flpBreadcrumb = nullptr;
    std::array<QVDImageView*, 6> picBreadcrumb{};
    std::array<QVDLink*, 6> lblBreadcrumb{};

    // Paging.
    QVDButton* btnPagingFirst = nullptr;
    QVDButton* btnPagingBack = nullptr;
    QVDButton* btnPagingNext = nullptr;
    QVDButton* btnPagingLast = nullptr;
    QLineEdit* txtCurrentPage = nullptr;
    QLabel* lblPageSeparator = nullptr;
    QLabel* lblLastPage = nullptr;

    // Status.
    QLabel* lblNickname = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblMessage = nullptr;
    QVDImageView* imgMessage = nullptr;

    // File list: the holders of the icon view and of the list view, the
    // views and their model.
    QWidget* lvIconFileList = nullptr;
    QWidget* lvListFileList = nullptr;
    QVDTableView* tableViewFileList = nullptr;
    QVDCollectionView* collectionViewFileList = nullptr;
    QVDArrayController* arrayController = nullptr;

    // Trees.
    QVDTreeController* treeControllerOnlineStorage = nullptr;
    QVDTreeController* treeControllerSecuritySpace = nullptr;
    QVDOutlineView* outlineViewOnlineStorage = nullptr;
    QVDOutlineView* outlineViewSecuritySpace = nullptr;
    QSplitter* splitViewTree = nullptr;
    QSplitter* svBodyFooter = nullptr;

    // The breadcrumb's controls as the drawing operations take them.
    BreadcrumbControls breadcrumb() const;
};

// Where the user stands in the file list: the rows chosen, by file id,
// and how far each view is scrolled.
struct ListViewPlace {
    std::vector<std::string> selectedIds;
    int tableTop = 0;
    int tableLeft = 0;
    int iconTop = 0;
};
ListViewPlace listViewPlace(const BrowserViews& views);
// Puts the place back on a page listed anew: the rows of those ids that
// are still listed are chosen again, the views scrolled as they were.
void restoreListViewPlace(const BrowserViews& views, const ListViewPlace& place);

// The browser window's default size.
inline constexpr QSize kBrowserDefaultSize{960, 600};

// Makes the controls in `window` (models parented to it), wires the views
// to their models, gives the buttons their images and lays them out for the
// window's size.
void buildBrowserViews(QWidget* window, BrowserViews* views);
// Places the controls for a window of `size` (after a resize).
void layoutBrowserViews(const BrowserViews& views, const QSize& size);
// Gives the two split views their rules (browser/state/SplitRules.h) for
// the login's plan: the tree split per plan; the split between the trees
// and the file area lets the file area take the window's growth.
void applySplitRules(const BrowserViews& views, char plan);

}  // namespace tenmori
