/*
 * Creates the browser window's widgets in code, places them by arithmetic, and saves and restores
 * the file list's view state. buildBrowserViews fills the struct first, since the other functions
 * use its pointers unchecked; it ends by applying the split rules and a first layout. The table
 * and the icon view read one shared array controller, so rows and selection are common to both.
 * listViewPlace is meant to be called before the list is refilled and restoreListViewPlace after
 * it.
 */
#include "browser/BrowserViews.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "browser/BrowserImages.h"
#include "browser/state/SplitRules.h"
#include "core/FileData.h"
#include "ui/PlainText.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDImageView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDPanel.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"

namespace tenmori {

namespace {

// Heights of the horizontal bands in pixels. The header, the breadcrumb, the paging bar and the
// footer are fixed, and the split body takes whatever height is left.
constexpr int kHeaderHeight = 44;
constexpr int kBreadcrumbTop = 50;
constexpr int kBreadcrumbHeight = 38;
constexpr int kPagingHeight = 30;
constexpr int kFooterHeight = 26;
constexpr int kButtonWidth = 28;
constexpr int kButtonHeight = 24;

// Picture names follow from the base name: "btnReload" also loads "btnReloadOver" and
// "btnReloadInvalid". Without withHover the normal picture serves as the hover picture, so no
// "Over" picture is looked up.
QVDButton* imageButton(QWidget* parent, const char* name, bool withHover = true) {
    auto* button = new QVDButton(parent);
    const std::string base = name;
    // Pictures are fetched through browserImageNamed because its first call registers the
    // browser's resource file.
    button->setNormalImage(browserImageNamed(base.c_str()));
    button->setHoverImage(browserImageNamed(withHover ? (base + "Over").c_str() : base.c_str()));
    button->setInvalidImage(browserImageNamed((base + "Invalid").c_str()));
    button->setImage(button->getNormalImage());
    button->setHoverChanged(true);
    button->resize(kButtonWidth, kButtonHeight);
    button->setToolTip(QString());
    return button;
}

QVDOutlineView* treeView(QWidget* parent, QVDTreeController* model) {
    auto* view = new QVDOutlineView(parent);
    view->setTreeController(model);
    view->setRootSelectable(false);
    return view;
}

// Wraps a view in a plain box without margins. The box, not the view, is what gets shown or hidden
// when the list and icon modes change, and the view becomes its child and fills it.
QWidget* holder(QWidget* parent, QWidget* view) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(box);
    layout->addWidget(view);
    return box;
}

}  // namespace

// Hands out the breadcrumb widgets already built; nothing is created here, so it is of use only
// after buildBrowserViews.
BreadcrumbControls BrowserViews::breadcrumb() const {
    BreadcrumbControls controls;
    controls.leadLabel = lblBreadcrumbParent;
    controls.panel = flpBreadcrumb;
    controls.pictures = picBreadcrumb;
    controls.labels = lblBreadcrumb;
    return controls;
}

void buildBrowserViews(QWidget* window, BrowserViews* views) {
    BrowserViews& v = *views;
    window->resize(kBrowserDefaultSize);
    window->setAutoFillBackground(true);
    // palette() gives a copy, so the changed palette has to be set back on the window.
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);

    v.pnlHeaderBackground = new QVDPanel(window);
    v.pnlHeaderBackground->setBackgroundColor(QColor::fromRgbF(0.6, 0.8, 1.0, 1.0));
    QWidget* header = v.pnlHeaderBackground;
    v.btnNaviBack = imageButton(header, "btnNaviBack");
    v.btnNaviForward = imageButton(header, "btnNaviForward");
    v.btnNaviTop = imageButton(header, "btnNaviTop");
    v.btnReload = imageButton(header, "btnReload");
    v.btnMenu = imageButton(header, "btnMenu");
    v.btnSearch = imageButton(header, "btnSearch");
    v.txtSearch = new QLineEdit(header);
    v.txtSearch->setPlaceholderText(QStringLiteral("キーワード"));
    v.lblNickname = plainTextLabel(new QLabel(header));

    v.lblBreadcrumbParent = plainTextLabel(new QLabel(window));
    v.flpBreadcrumb = new QWidget(window);
    // One index serves both arrays, so pictures and links must have the same number of levels.
    for (size_t i = 0; i < v.picBreadcrumb.size(); ++i) {
        v.picBreadcrumb[i] = new QVDImageView(v.flpBreadcrumb);
        v.picBreadcrumb[i]->setImage(browserImageNamed("icnBreadcrumb"));
        v.lblBreadcrumb[i] = new QVDLink(v.flpBreadcrumb);
        // The last link keeps its default colours; the levels before it get blue when enabled and
        // black when disabled.
        if (i + 1 < v.lblBreadcrumb.size()) {
            v.lblBreadcrumb[i]->setLinkEnabledColor(QColor::fromRgbF(12 / 255.0, 67 / 255.0, 183 / 255.0, 1.0));
            v.lblBreadcrumb[i]->setLinkDisabledColor(Qt::black);
        }
    }
    v.btnDispIcon = imageButton(window, "btnDispIcon", false);
    v.btnDispList = imageButton(window, "btnDispList", false);
    // Both view buttons use their own picture as the hover picture.
    v.btnDispIcon->setHoverImage(v.btnDispIcon->getNormalImage());
    v.btnDispList->setHoverImage(v.btnDispList->getNormalImage());

    v.arrayController = new QVDArrayController(window);
    v.arrayController->setColumns(
        {{QStringLiteral("fileNameThumb"), QStringLiteral("ファイル名")},
         {QStringLiteral("badge"), QStringLiteral("設定情報")},
         {QStringLiteral("fileSize"), QStringLiteral("サイズ"), Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("saveTime"), QStringLiteral("最終保存日時")}});
    v.treeControllerOnlineStorage = new QVDTreeController(window);
    v.treeControllerSecuritySpace = new QVDTreeController(window);

    v.svBodyFooter = new QSplitter(Qt::Horizontal, window);
    // A widget created with a splitter as its parent becomes its next pane. The trees are
    // therefore pane 0 and the file area, created later, pane 1; applySplitRule and setSizes
    // depend on that order.
    v.splitViewTree = new QSplitter(Qt::Vertical, v.svBodyFooter);
    v.outlineViewOnlineStorage = treeView(v.splitViewTree, v.treeControllerOnlineStorage);
    v.outlineViewSecuritySpace = treeView(v.splitViewTree, v.treeControllerSecuritySpace);

    auto* fileArea = new QWidget(v.svBodyFooter);
    auto* fileLayout = new QVBoxLayout(fileArea);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent because holder gives it one; the same goes for the icon view below.
    v.tableViewFileList = new QVDTableView;
    v.tableViewFileList->setArrayController(v.arrayController);
    v.tableViewFileList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One width for each column set on the array controller above, in the same order: name, badge,
    // size, save time. A new column needs a width here and a higher loop limit.
    const int widths[] = {375, 85, 75, 140};
    for (int column = 0; column < 4; ++column) v.tableViewFileList->setColumnWidth(column, widths[column]);
    v.lvListFileList = holder(fileArea, v.tableViewFileList);

    v.collectionViewFileList = new QVDCollectionView;
    v.collectionViewFileList->setArrayController(v.arrayController);
    v.collectionViewFileList->setMinItemSize(QSize(140, 105));
    v.collectionViewFileList->setFrameShape(QFrame::NoFrame);
    v.lvIconFileList = holder(fileArea, v.collectionViewFileList);
    fileLayout->addWidget(v.lvListFileList);
    fileLayout->addWidget(v.lvIconFileList);
    // The window starts in list mode; both boxes share the file area's layout, so the hidden one
    // takes no room.
    v.lvIconFileList->setHidden(true);
    // The icons of a page are made when the icon view is shown, not for
    // every page listed in list mode.
    v.collectionViewFileList->buildViewsOnlyWhileShown(v.lvIconFileList);
    // The trees start 240 pixels wide and the file area gets the rest of the default width.
    v.svBodyFooter->setSizes({240, kBrowserDefaultSize.width() - 240});

    v.btnPagingFirst = imageButton(window, "btnPagingFirst");
    v.btnPagingBack = imageButton(window, "btnPagingBack");
    v.btnPagingNext = imageButton(window, "btnPagingNext");
    v.btnPagingLast = imageButton(window, "btnPagingLast");
    v.txtCurrentPage = new QLineEdit(window);
    v.txtCurrentPage->setAlignment(Qt::AlignRight);
    // Four characters allow page numbers up to 9999 to be typed.
    v.txtCurrentPage->setMaxLength(4);
    // The paging controls are given their sizes here because layoutBrowserViews only moves them
    // and reads their widths.
    v.txtCurrentPage->resize(44, kButtonHeight);
    v.lblPageSeparator = new QLabel(QStringLiteral("/"), window);
    v.lblPageSeparator->resize(10, kButtonHeight);
    v.lblLastPage = new QLabel(window);
    v.lblLastPage->resize(30, kButtonHeight);

    v.lblStatus = plainTextLabel(new QLabel(window));
    v.imgMessage = new QVDImageView(window);
    v.imgMessage->setHidden(true);
    v.lblMessage = new QLabel(window);

    applySplitRules(v, 0);
    // This comes last, as the layout touches nearly every widget made above.
    layoutBrowserViews(v, window->size());
}

namespace {

// Turns the rule for one splitter into stretch factors. A pane with factor 1 takes up the change
// when the splitter is resized, while one with 0 keeps its size as long as another pane can
// stretch. The first pane has its own setting and the others share one.
void applySplitRule(QSplitter* splitter, browser::SplitKind kind, char plan) {
    const browser::SplitRule rule = browser::splitRuleFor(kind, splitter->orientation() == Qt::Horizontal, plan);
    for (int i = 0; i < splitter->count(); ++i) {
        const bool resizes = i == 0 ? rule.firstPaneResizes : rule.otherPanesResize;
        splitter->setStretchFactor(i, resizes ? 1 : 0);
        // Handle 0 is never shown; handle i is the divider before pane i.
        if (i > 0) splitter->handle(i)->setEnabled(rule.dividerMovable);
    }
}

}  // namespace

// Can be called again whenever the plan changes: it overwrites the stretch factors and divider
// states and leaves the current pane sizes to the splitter.
void applySplitRules(const BrowserViews& v, char plan) {
    applySplitRule(v.splitViewTree, browser::SplitKind::Trees, plan);
    // The footer is laid out below the split: the split holds the trees
    // and the file area side by side.
    applySplitRule(v.svBodyFooter, browser::SplitKind::Other, plan);
}

// Places everything for the given size. The window has no layout manager for these widgets, so
// this has to run again after each resize. The numbers below take a window of 1000 by 700.
void layoutBrowserViews(const BrowserViews& v, const QSize& size) {
    const int w = size.width();
    const int h = size.height();
    v.pnlHeaderBackground->setGeometry(0, 0, w, kHeaderHeight);
    // Centres the buttons in the header: (44 - 24) / 2 = 10.
    const int buttonY = (kHeaderHeight - kButtonHeight) / 2;
    int x = 10;
    // The four buttons land at x = 10, 42, 74 and 106, which leaves x at 138 and puts the nickname
    // at 150.
    for (QVDButton* button : {v.btnNaviBack, v.btnNaviForward, v.btnNaviTop, v.btnReload}) {
        button->move(x, buttonY);
        x += kButtonWidth + 4;
    }
    v.lblNickname->setGeometry(x + 12, buttonY, 320, kButtonHeight);
    // The right-hand group is measured from the right edge: menu at 962, search button at 926,
    // search field at 702. The field starts at w - 298 and the nickname ends at 470, so they stay
    // apart from a width of 768 upwards.
    v.btnMenu->move(w - 10 - kButtonWidth, buttonY);
    v.btnSearch->move(w - 10 - kButtonWidth - 8 - kButtonWidth, buttonY);
    v.txtSearch->setGeometry(v.btnSearch->x() - 4 - 220, buttonY, 220, kButtonHeight);

    // Breadcrumb: the lead label, the levels' panel (pictures and links in
    // up to two rows) and the two view buttons at the right.
    v.lblBreadcrumbParent->setGeometry(10, kBreadcrumbTop + 2, 18, 18);
    v.btnDispList->move(w - 10 - kButtonWidth, kBreadcrumbTop);
    v.btnDispIcon->move(v.btnDispList->x() - 4 - kButtonWidth, kBreadcrumbTop);
    const int panelX = v.lblBreadcrumbParent->x() + v.lblBreadcrumbParent->width();
    // The panel fills the gap between the lead label and the view buttons with 8 pixels to spare:
    // it starts at 28, the icon button stands at 930, and the width is 930 - 8 - 28 = 894.
    v.flpBreadcrumb->setGeometry(panelX, kBreadcrumbTop, v.btnDispIcon->x() - 8 - panelX, kBreadcrumbHeight);
    int px = 0;
    // Each level takes 98 pixels, 18 for the picture and its gap and 80 for the link. The third
    // level has its picture at 196 and its link at 214, relative to the panel.
    for (size_t i = 0; i < v.picBreadcrumb.size(); ++i) {
        v.picBreadcrumb[i]->setGeometry(px, 3, 16, 16);
        v.lblBreadcrumb[i]->setGeometry(px + 18, 2, 80, 18);
        px += 18 + 80;
    }

    // The body lies between the breadcrumb and the paging bar: it starts at 50 + 38 + 4 = 92, the
    // paging bar at 700 - 26 - 30 = 644, so the splitter is 552 high. Below a window height of 148
    // this would turn negative.
    const int bodyTop = kBreadcrumbTop + kBreadcrumbHeight + 4;
    const int pagingTop = h - kFooterHeight - kPagingHeight;
    v.svBodyFooter->setGeometry(0, bodyTop, w, pagingTop - bodyTop);

    const int pagingY = pagingTop + (kPagingHeight - kButtonHeight) / 2;
    v.btnPagingLast->move(w - 10 - kButtonWidth, pagingY);
    v.btnPagingNext->move(v.btnPagingLast->x() - 3 - kButtonWidth, pagingY);
    // The other paging controls are placed right to left from the next
    // button when the paging bar is drawn; this is their first place.
    int right = v.btnPagingNext->x();
    // The order of this list is the order from right to left. With the next button at 931, the
    // last page label goes to 898, the separator to 885, the page field to 838, and the back and
    // first buttons to 807 and 776. The casts give the list one element type, which the loop
    // needs.
    for (QWidget* control : {static_cast<QWidget*>(v.lblLastPage), static_cast<QWidget*>(v.lblPageSeparator),
                             static_cast<QWidget*>(v.txtCurrentPage), static_cast<QWidget*>(v.btnPagingBack),
                             static_cast<QWidget*>(v.btnPagingFirst)}) {
        right -= 3 + control->width();
        control->move(right, pagingY);
    }

    const int footerY = h - kFooterHeight + 4;
    v.lblStatus->setGeometry(10, footerY, 360, 18);
    v.imgMessage->setGeometry(380, footerY, 16, 16);
    v.lblMessage->setGeometry(400, footerY, 300, 18);
}

// Remembers the selection by file id, since rows and item pointers do not survive a rebuild of the
// list. Items without a record have no id and are left out.
ListViewPlace listViewPlace(const BrowserViews& v) {
    ListViewPlace place;
    for (const QVDListViewItem* item : v.arrayController->selectedItems()) {
        if (item->getFileData() != nullptr) place.selectedIds.emplace_back(item->getFileData()->getFileId());
    }
    // Both views' positions are saved, whichever of them is showing.
    place.tableTop = v.tableViewFileList->verticalScrollBar()->value();
    place.tableLeft = v.tableViewFileList->horizontalScrollBar()->value();
    place.iconTop = v.collectionViewFileList->verticalScrollBar()->value();
    return place;
}

// Selects first and scrolls last, so that any scrolling caused by the selection is overridden by
// the saved positions.
void restoreListViewPlace(const BrowserViews& v, const ListViewPlace& place) {
    std::vector<int> rows;
    rows.reserve(place.selectedIds.size());
    for (const std::string& id : place.selectedIds) {
        // Ids no longer in the list are skipped. If a, b and c were selected and b has been
        // deleted, the rows of a and c are selected again, at their new places.
        if (const QVDListViewItem* item = v.arrayController->findItem(id.c_str())) {
            rows.push_back(v.arrayController->indexForItem(item).row());
        }
    }
    // When none of the files is found, the controller's present selection is left alone.
    if (!rows.empty()) v.arrayController->setSelectionIndexes(rows);
    // The list view lays its new rows out now, so that its scroll range
    // takes the old place.
    v.tableViewFileList->doItemsLayout();
    // A scroll bar limits the value to its range, so a list that has become shorter ends up at its
    // bottom.
    v.tableViewFileList->verticalScrollBar()->setValue(place.tableTop);
    v.tableViewFileList->horizontalScrollBar()->setValue(place.tableLeft);
    v.collectionViewFileList->verticalScrollBar()->setValue(place.iconTop);
}

}  // namespace tenmori
