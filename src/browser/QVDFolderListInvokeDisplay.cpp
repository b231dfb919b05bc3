// Drawing the browser's state into its controls: the two folder trees, the
// file list, the paging bar, the breadcrumb and the header areas.

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "browser/QVDFolderListInvoke.h"
#include "browser/TreeNodes.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/ItemRules.h"
#include "browser/state/NavigationRules.h"
#include "browser/state/Paging.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "storage/ConnectSettings.h"
#include "storage/WindowSettings.h"
#include "ui/Breadcrumb.h"
#include "ui/DisplayText.h"
#include "ui/PlainText.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

namespace {

// Turns the browser's members into what the controls show. The drawing methods check their
// controls first and return kErrBadArgument before changing one. The list and the paging bar share
// m_lLastPage: dispFileList computes it and dispPaging reads it, so the list has to be drawn first
// for the bar to match. The breadcrumb works in two steps: dispPankuzu sets texts and remembers
// the number of levels and the kind, then placePankuzu measures and places them, and can do so
// again without new texts.
QString qs(const std::string& text) { return QString::fromStdString(text); }
// A null text becomes an empty string, since some titles and rule results arrive as plain
// pointers.
QString qs(const char* text) { return QString::fromUtf8(text == nullptr ? "" : text); }

// A record with an empty id counts as missing, the same as a null one.
bool hasFileId(const FileData* record) { return record != nullptr && *record->getFileId() != '\0'; }

}  // namespace

// ---- trees ------------------------------------------------------------------

int QVDFolderListInvoke::dispFolderList(QVDTreeController* treeControllerOnlineStorage,
                                        QTreeView* outlineViewOnlineStorage,
                                        QVDTreeController* treeControllerSecuritySpace,
                                        QTreeView* outlineViewSecuritySpace) {
    // All four controls are tested before either tree is drawn, so a bad argument cannot leave one
    // tree new and the other old.
    if (treeControllerOnlineStorage == nullptr || outlineViewOnlineStorage == nullptr ||
        treeControllerSecuritySpace == nullptr || outlineViewSecuritySpace == nullptr) {
        return kErrBadArgument;
    }
    // The second tree is drawn only after the first succeeded, and the first error code is the one
    // returned.
    const int rc = dispOnlineStorageFolderList(treeControllerOnlineStorage, outlineViewOnlineStorage);
    if (rc != kOk) return rc;
    return dispSecuritySpaceFolderList(treeControllerSecuritySpace, outlineViewSecuritySpace);
}

// Rebuilds the tree from nothing: a root, then up to four fixed folders in the order of the table
// below.
int QVDFolderListInvoke::dispOnlineStorageFolderList(QVDTreeController* treeController, QTreeView* outlineView) {
    if (treeController == nullptr || outlineView == nullptr || m_p_cLoginData == nullptr) return kErrBadArgument;
    treeController->removeAllNodes();
    auto root = browser::makeRootNode(qs(browser::kOnlineStorageTitle), QStringLiteral("OnlineStorage"));
    // Plan '2' leaves the automatic backup folder out here, because the security tree shows it for
    // that plan.
    const bool plan2 = m_p_cLoginData->getPlan() == '2';
    const struct {
        const char* title;
        const char* imageKey;
        const FileData* record;
        bool shown;
    } folders[] = {
        {browser::kMyFolderTitle, "dir_my", m_p_cMyfolderData, true},
        {browser::kAutobackupFolderTitle, "dir_backup", m_p_cAutobackupfolderData, !plan2},
        {browser::kGroupFolderTitle, "dir_group", m_p_cGroupfolderData, true},
        {browser::kSyncFolderTitle, "dir_sync", m_p_cSyncfolderData, true},
    };
    QVDTreeNode::Nodes children;
    for (const auto& folder : folders) {
        // A folder the account does not have is skipped. With plan '2' and an empty sync folder
        // id, just the my and group folders remain, so the root gets two children.
        if (!folder.shown || !hasFileId(folder.record)) continue;
        children.push_back(
            browser::makeFolderNode(qs(folder.title), qs(folder.imageKey), folder.record, root->fullPath()));
    }
    // The children are attached while root still owns the node; after addRootNode has taken it,
    // the node is reached through the returned pointer.
    root->addChildren(std::move(children));
    QVDTreeNode* shown = treeController->addRootNode(std::move(root));
    outlineView->expand(treeController->indexForNode(shown));
    treeController->clearSelection();
    // The first folder present becomes the selection. With no children the selection stays empty.
    if (shown->childCount() > 0) treeController->selectNode(shown->childAt(0));
    return kOk;
}

// Plans other than '2' get the root alone. Plan '2' gets a manual and an automatic node beneath
// it, and the automatic one depends on the user's rights.
int QVDFolderListInvoke::dispSecuritySpaceFolderList(QVDTreeController* treeController, QTreeView* outlineView) {
    if (treeController == nullptr || outlineView == nullptr || m_p_cLoginData == nullptr) return kErrBadArgument;
    treeController->removeAllNodes();
    auto root = browser::makeRootNode(qs(browser::kSecurityAreaTitle), QStringLiteral("SecurityArea"));
    if (m_p_cLoginData->getPlan() == '2') {
        QVDTreeNode::Nodes children;
        auto manual = std::make_unique<QVDTreeNode>();
        manual->setTitle(qs(browser::kManualbackupRootName));
        manual->setImageKey(QStringLiteral("dir_device"));
        manual->rebuildName();
        manual->setFileData(m_p_cVirtualManualbackupfolderData.get());
        manual->setIsLeaf(false);
        // The path must be set before the children are made, because they are built from their
        // parent's full path.
        manual->setFullPath(root->fullPath() + QLatin1Char('/') + manual->title());
        manual->addChildren(browser::makeBackupFolderNodes(m_p_cManualbackupfolderList, manual->fullPath()));
        children.push_back(std::move(manual));

        auto automatic = std::make_unique<QVDTreeNode>();
        automatic->setTitle(qs(browser::kAutobackupRootName));
        automatic->setImageKey(QStringLiteral("dir_backup"));
        automatic->rebuildName();
        automatic->setFullPath(root->fullPath() + QLatin1Char('/') + automatic->title());
        // Missing connection settings give mode 0, which matches none of the modes tested below,
        // so the folder access flag alone then decides for a user without authority '0'.
        const char mode = m_p_cConnectSettings != nullptr ? m_p_cConnectSettings->getAuthMode() : 0;
        // Authority '0' sees the whole list of backup folders under a virtual folder. Another user
        // whose mode or access flag allows it gets the single automatic backup folder instead,
        // with no children added here but the dummy flag set.
        if (m_p_cLoginData->getAuthority() == '0') {
            automatic->setFileData(m_p_cVirtualAutobackupfolderData.get());
            automatic->setIsLeaf(false);
            automatic->addChildren(browser::makeBackupFolderNodes(m_p_cAutobackupfolderList, automatic->fullPath()));
        } else if (mode == '2' || mode == '3' || mode == '5' || m_p_cLoginData->getSecurityFolderAccess() == '1') {
            automatic->setFileData(m_p_cAutobackupfolderData);
            automatic->setIsLeaf(false);
            automatic->setChildDummyFlg(true);
        }
        // Otherwise the node carries only its title: nothing to open.
        children.push_back(std::move(automatic));
        root->addChildren(std::move(children));
    }
    QVDTreeNode* shown = treeController->addRootNode(std::move(root));
    outlineView->expand(treeController->indexForNode(shown));
    // Cleared after the expand call, so the flag is down when the drawing ends, whatever the
    // expansion did with it.
    m_bIsExpanding = false;
    // No node is selected here, unlike in the online-storage tree, so the two trees do not both
    // start with a selection.
    treeController->clearSelection();
    return kOk;
}

// ---- file list ----------------------------------------------------------------

QColor QVDFolderListInvoke::rowColor(int position, bool listViewShown) {
    // Stripes belong to the list view and start with grey: positions 0, 2 and 4 are grey, 1 and 3
    // white. The icon view is white throughout.
    if (listViewShown && position % 2 == 0)
        return QColor::fromRgbF(browser::kRowGrey, browser::kRowGrey, browser::kRowGrey, 1.0);
    return QColor(Qt::white);
}

int QVDFolderListInvoke::dispFileList(QVDArrayController* arrayController, QWidget* iconFileList, QWidget* listFileList,
                                      QTableView* tableView, QVDButton* dispIconButton, QVDButton* dispListButton,
                                      const FileList* fileList, int newDispMode, const ImageList* fileListLarge) {
    if (arrayController == nullptr || iconFileList == nullptr || listFileList == nullptr || tableView == nullptr ||
        fileList == nullptr || m_p_cLoginData == nullptr) {
        return kErrBadArgument;
    }
    // The old rows go first, so a later error leaves an empty list rather than the rows of another
    // folder.
    arrayController->removeAllItems();
    // The view has to be switched before the rows are built, because their colour depends on which
    // view is shown.
    if (newDispMode != browser::kDispModeKeep) {
        const int rc = changeFileListDispMode(iconFileList, listFileList, dispIconButton, dispListButton, newDispMode);
        if (rc != kOk) return rc;
    }
    // Without a matching pair of sort key and order the headers stay as they are. A negative
    // column number means the controller lacks that column, and it is skipped.
    if (const auto headers = browser::columnHeadersFor(m_sSort, m_sOrder)) {
        const int nameColumn = arrayController->columnForKey(QStringLiteral("fileNameThumb"));
        const int timeColumn = arrayController->columnForKey(QStringLiteral("saveTime"));
        if (nameColumn >= 0) arrayController->setHeaderData(nameColumn, Qt::Horizontal, qs(headers->fileName));
        if (timeColumn >= 0) arrayController->setHeaderData(timeColumn, Qt::Horizontal, qs(headers->saveTime));
    }
    // The sync-folder update marks of this page, read once.
    if (hasFileId(m_p_cSyncfolderData)) m_syncUpdateMarks.load(m_p_cLoginData->getAccountId());

    // isHidden reads the widget's own flag, so the answer is right even while the window around it
    // is not on screen yet.
    const bool listViewShown = !listFileList->isHidden();
    const bool plan2 = m_p_cLoginData->getPlan() == '2';
    QVDArrayController::Items items;
    // The limit counts the rows kept, not the records read. If two records are skipped, reading
    // goes on up to two records past kPageSize to fill the page.
    for (int64_t i = 0; i < fileList->getCount() && static_cast<int64_t>(items.size()) < browser::kPageSize; ++i) {
        const FileData* file = fileList->getFileData(i);
        if (file == nullptr) continue;
        // Plan '2' reaches the manual backup folder through the security tree, so its entry is
        // left out of a listing whose parent type is '3'.
        if (plan2 && file->getParentFileType() == '3' &&
            std::string_view(file->getFileName()) == browser::kManualbackupListingName) {
            continue;
        }
        auto item = std::make_unique<QVDListViewItem>();
        // The row position is the number of items so far, not i, which keeps the stripes even
        // after a skipped record: if record 1 is skipped, records 0 and 2 take positions 0 and 1,
        // grey and white.
        const int rc = makeListViewItem(item.get(), file, QStringLiteral("default"),
                                        rowColor(static_cast<int>(items.size()), listViewShown), fileListLarge);
        // The items made so far are freed with the vector, and the controller stays empty.
        if (rc != kOk) return rc;
        items.push_back(std::move(item));
    }
    // The rows are handed over in one piece, so the controller does not hold half a page.
    arrayController->setContent(std::move(items));
    arrayController->clearSelection();
    if (!tableView->isHidden()) tableView->viewport()->update();
    // Derived from the count of all results, not from this page's rows. dispPaging reads it, so
    // the bar is right only after this line has run.
    m_lLastPage = browser::lastPageFor(fileList->getResultAllCount());
    return kOk;
}

// Shows one view, hides the other, swaps the button pictures to match and stores the mode. The
// result is that of the save, so an error can come back after the view has already switched.
int QVDFolderListInvoke::changeFileListDispMode(QWidget* iconFileList, QWidget* listFileList, QVDButton* dispIconButton,
                                                QVDButton* dispListButton, int newDispMode) {
    if (iconFileList == nullptr || listFileList == nullptr || dispIconButton == nullptr || dispListButton == nullptr ||
        m_p_cWindowSettings == nullptr) {
        return kErrBadArgument;
    }
    // The button of the mode shown keeps its hover picture; the other one
    // shows its disabled picture until the mouse is over it.
    auto showAsCurrent = [](QVDButton* button) {
        // Both the picture on show and the normal one are replaced. The hover picture itself is
        // only read, so the button can change roles again later.
        button->setImage(button->getHoverImage());
        button->setNormalImage(button->getHoverImage());
    };
    auto showAsOther = [](QVDButton* button) {
        button->setImage(button->getInvalidImage());
        button->setNormalImage(button->getInvalidImage());
    };
    // A mode that is neither list nor icon leaves both views alone but is still stored below.
    // dispFileList therefore filters out kDispModeKeep before it calls.
    if (newDispMode == browser::kDispModeList) {
        listFileList->setHidden(false);
        iconFileList->setHidden(true);
        showAsCurrent(dispListButton);
        showAsOther(dispIconButton);
    } else if (newDispMode == browser::kDispModeIcon) {
        iconFileList->setHidden(false);
        listFileList->setHidden(true);
        showAsCurrent(dispIconButton);
        showAsOther(dispListButton);
    }
    m_p_cWindowSettings->setFileListDispMode(newDispMode);
    return m_p_cWindowSettings->save();
}

// ---- paging bar -------------------------------------------------------------------

int QVDFolderListInvoke::dispPaging(QVDButton* pagingFirstButton, QVDButton* pagingBackButton,
                                    QLineEdit* currentPageTextField, QLabel* pageSeparatorLabel, QLabel* lastPageLabel,
                                    QVDButton* pagingNextButton, QVDButton* pagingLastButton,
                                    const std::vector<int64_t>* syncOwnerMemberFolderSearchIdxList) {
    if (pagingFirstButton == nullptr || pagingBackButton == nullptr || currentPageTextField == nullptr ||
        pageSeparatorLabel == nullptr || lastPageLabel == nullptr || pagingNextButton == nullptr ||
        pagingLastButton == nullptr) {
        return kErrBadArgument;
    }
    const bool syncSearch = browser::isSyncFolderSearchMode(m_iFileListApiMode, m_p_cFileListFileData.get());
    // A missing index list gives -1, which keeps it apart from a list that exists but is empty,
    // whose count is 0.
    const int64_t indexCount = syncOwnerMemberFolderSearchIdxList != nullptr
                                   ? static_cast<int64_t>(syncOwnerMemberFolderSearchIdxList->size())
                                   : -1;
    // The rules see just the page numbers, the search kind and the index count; the lines below
    // copy their answer into the controls.
    const browser::PagingBar bar = browser::pagingBarFor(m_lCurrentPage, m_lLastPage, syncSearch, indexCount);
    pagingLastButton->setEnabled(bar.lastEnabled);
    pagingNextButton->setEnabled(bar.nextEnabled);
    pagingFirstButton->setEnabled(bar.firstEnabled);
    pagingBackButton->setEnabled(bar.backEnabled);
    lastPageLabel->setText(QString::number(m_lLastPage));
    currentPageTextField->setText(QString::number(m_lCurrentPage));

    // Right to left from the next button, 3 points apart, each keeping its
    // size and height.
    int right = pagingNextButton->x();
    // Each control's left edge becomes the right limit of the next. With the next button at 200, a
    // last page label 20 wide goes to 200 - 3 - 20 = 177, and a separator 10 wide to 177 - 3 - 10
    // = 164. The order of this list is therefore the order on screen from right to left.
    for (QWidget* control : {static_cast<QWidget*>(lastPageLabel), static_cast<QWidget*>(pageSeparatorLabel),
                             static_cast<QWidget*>(currentPageTextField), static_cast<QWidget*>(pagingBackButton),
                             static_cast<QWidget*>(pagingFirstButton)}) {
        const int x = right - 3 - control->width();
        control->move(x, control->y());
        right = x;
    }
    // Hiding comes after the placing and leaves the widths alone, so the other controls keep their
    // places when the labels disappear.
    lastPageLabel->setHidden(!bar.labelsVisible);
    pageSeparatorLabel->setHidden(!bar.labelsVisible);
    currentPageTextField->setEnabled(bar.pageFieldEnabled);
    return kOk;
}

// ---- breadcrumb -------------------------------------------------------------------

namespace {

// Pictures and labels are pairs with the same index, so both are tested in one loop. The
// breadcrumb methods rely on this before they use pointers from the set.
bool breadcrumbComplete(const BreadcrumbControls& breadcrumb) {
    if (breadcrumb.leadLabel == nullptr || breadcrumb.panel == nullptr) return false;
    for (size_t i = 0; i < breadcrumb.pictures.size(); ++i) {
        if (breadcrumb.pictures[i] == nullptr || breadcrumb.labels[i] == nullptr) return false;
    }
    return true;
}

// The panel starts at `x` and keeps its right edge.
void startPanelAt(QWidget* panel, int x) {
    // The right edge is taken before the geometry changes. A panel at 100 with width 300 ends at
    // 400; started at 150 it becomes 250 wide, and started past 400 its width is 0, not negative.
    const int right = panel->x() + panel->width();
    panel->setGeometry(x, panel->y(), std::max(0, right - x), panel->height());
}

}  // namespace

// Empties the breadcrumb for a state without a folder: texts cleared, pairs hidden, and the panel
// placed behind the lead label.
int QVDFolderListInvoke::initPankuzu(const BreadcrumbControls& breadcrumb) {
    if (!breadcrumbComplete(breadcrumb)) return kErrBadArgument;
    breadcrumb.leadLabel->setText(QString());
    breadcrumb.leadLabel->setToolTip(QString());
    startPanelAt(breadcrumb.panel, breadcrumb.leadLabel->x() + breadcrumb.leadLabel->width());
    for (size_t i = 0; i < breadcrumb.pictures.size(); ++i) {
        breadcrumb.pictures[i]->setHidden(true);
        breadcrumb.labels[i]->setHidden(true);
    }
    // With zero levels placePankuzu returns at once, so a new layout cannot bring the old levels
    // back before dispPankuzu has run.
    m_pankuzuLevels = 0;
    return kOk;
}

// Sets texts, ids and tool tips for a search or a folder path, then leaves the showing to
// placePankuzu.
int QVDFolderListInvoke::dispPankuzu(const BreadcrumbControls& breadcrumb) {
    if (!breadcrumbComplete(breadcrumb) || m_p_cFileListFileData == nullptr) return kErrBadArgument;
    QLabel* lead = breadcrumb.leadLabel;
    QVDLink* first = breadcrumb.labels[0];
    // Everything is hidden first because the new path may be shorter than the last one, whose
    // extra levels would otherwise stay visible.
    for (size_t i = 0; i < breadcrumb.pictures.size(); ++i) {
        breadcrumb.pictures[i]->setHidden(true);
        breadcrumb.labels[i]->setHidden(true);
    }

    // A search has one level and no lead text, whatever the depth of the folder it ran in.
    if (m_iFileListApiMode == browser::kApiModeSearch) {
        const browser::Breadcrumb crumb = browser::searchBreadcrumb(m_p_cFileListFileData->getFileName());
        lead->setText(QString());
        lead->setToolTip(QString());
        // The label may still carry the id of an earlier folder, so the id is cleared and the link
        // switched off.
        first->setFileId(nullptr);
        first->setLinkEnabled(false);
        first->setText(qs(crumb.levels[0].text));
        first->setToolTip(plainToolTip(qs(crumb.levels[0].toolTip)));
        m_pankuzuLevels = 1;
        m_bPankuzuSearch = true;
        placePankuzu(breadcrumb);
        return kOk;
    }

    // The conversion gives two paths, one of names and one of ids. The names become the texts, and
    // the ids let a click on a level open its folder.
    const ClientPath paths = QVDCommon::convertFilePathToClientPath(
        m_p_cFileListFileData.get(), m_p_cLoginData, m_p_cAutobackupfolderList, m_p_cManualbackupfolderList);
    const browser::Breadcrumb crumb = browser::folderBreadcrumb(paths.path.toStdString(), paths.idPath.toStdString());
    lead->setText(qs(crumb.leadText));
    lead->setToolTip(plainToolTip(qs(crumb.leadToolTip)));
    for (size_t i = 0; i < crumb.levels.size(); ++i) {
        const browser::BreadcrumbLevel& level = crumb.levels[i];
        QVDLink* label = breadcrumb.labels[i];
        label->setFileId(level.fileId.c_str());
        label->setLinkEnabled(level.linkEnabled);
        label->setText(qs(level.text));
        label->setToolTip(plainToolTip(qs(level.toolTip)));
    }
    // Both members must be set before the call below, since placePankuzu takes the level count and
    // the kind from them and not from crumb.
    m_pankuzuLevels = crumb.levels.size();
    m_bPankuzuSearch = false;
    placePankuzu(breadcrumb);
    return kOk;
}

// Works from the texts already in the labels and the two remembered members, so it can run again
// when the space changes. It does nothing until dispPankuzu has set at least one level.
void QVDFolderListInvoke::placePankuzu(const BreadcrumbControls& breadcrumb) {
    if (!breadcrumbComplete(breadcrumb) || m_pankuzuLevels == 0) return;
    QLabel* lead = breadcrumb.leadLabel;
    QVDLink* first = breadcrumb.labels[0];
    const int labelHeight = first->height();
    if (m_bPankuzuSearch) {
        // The one level fills the panel.
        startPanelAt(breadcrumb.panel, lead->x());
        // The label runs from its own left edge to the panel's right edge: in a panel 300 wide, a
        // label at 20 becomes 280 wide.
        first->setGeometry(first->x(), first->y(), std::max(0, breadcrumb.panel->width() - first->x()), labelHeight);
        breadcrumb.pictures[0]->setHidden(false);
        first->setHidden(false);
        return;
    }
    // An empty lead label gives up its space to the panel. This has to come before the layout,
    // which works with the panel's new width.
    startPanelAt(breadcrumb.panel, lead->text().isEmpty() ? lead->x() : lead->x() + lead->width());
    const size_t levels = std::min(m_pankuzuLevels, breadcrumb.labels.size());
    std::vector<int> widths;
    for (size_t i = 0; i < levels; ++i) {
        const QVDLink* label = breadcrumb.labels[i];
        // Each text is measured in its label's own font, and the rule turns that into a label
        // width. The widths keep the order of the levels, so one index serves both.
        widths.push_back(browser::breadcrumbLabelWidth(QFontMetrics(label->font()).horizontalAdvance(label->text())));
    }
    QVDImageView* firstPicture = breadcrumb.pictures[0];
    // The gap inside a pair is taken from the first pair as it stands and used for the others. A
    // picture at 5 with width 10 and a label at 18 give a gap of 3.
    const int pictureToLabel = first->x() - (firstPicture->x() + firstPicture->width());
    const auto places = browser::layoutBreadcrumb(breadcrumb.panel->width(), firstPicture->x(), firstPicture->width(),
                                                  pictureToLabel, widths);
    // Both heights are read before the loop, because its first turn moves the first pair. Read
    // inside, they would already include that pair's offset and push later ones too far.
    const int pictureY = firstPicture->y();
    const int labelY = first->y();
    for (size_t i = 0; i < places.size(); ++i) {
        QVDImageView* picture = breadcrumb.pictures[i];
        QVDLink* label = breadcrumb.labels[i];
        // The y of a place is an offset from the first pair's line, not a position in the panel.
        picture->move(places[i].pictureX, pictureY + places[i].y);
        label->setGeometry(places[i].labelX, labelY + places[i].y, widths[i], labelHeight);
        picture->setHidden(false);
        label->setHidden(false);
    }
}

// ---- header areas -------------------------------------------------------------------

int QVDFolderListInvoke::dispSearchArea(QLineEdit* searchField, QWidget* searchButton) {
    if (searchField == nullptr || searchButton == nullptr || m_p_cFileListFileData == nullptr) return kErrBadArgument;
    // Without login data the rule gets a null account id, so the area can be drawn before a login.
    const bool enabled = browser::searchAreaEnabled(
        m_p_cFileListFileData.get(), m_p_cLoginData != nullptr ? m_p_cLoginData->getAccountId() : nullptr);
    searchField->setEnabled(enabled);
    searchButton->setEnabled(enabled);
    return kOk;
}

int QVDFolderListInvoke::dispNaviArea(QVDButton* naviBackButton, QVDButton* naviForwardButton,
                                      QVDButton* naviTopButton) {
    if (naviBackButton == nullptr || naviForwardButton == nullptr || naviTopButton == nullptr ||
        m_p_cFileListFileData == nullptr || m_p_cLoginData == nullptr) {
        return kErrBadArgument;
    }
    // Back and forward follow from the position in the history and its length, while the up button
    // depends on the folder shown and the plan. The buttons have to be drawn again after a change
    // to either.
    const browser::NaviButtons buttons = browser::naviButtonsFor(
        m_history.index(), m_history.count(), m_p_cFileListFileData.get(), m_p_cLoginData->getPlan());
    naviBackButton->setEnabled(buttons.back);
    naviForwardButton->setEnabled(buttons.forward);
    naviTopButton->setEnabled(buttons.up);
    return kOk;
}

int QVDFolderListInvoke::dispNickname(QLabel* nicknameLabel) {
    if (nicknameLabel == nullptr || m_p_cLoginData == nullptr) return kErrBadArgument;
    // The text goes through nicknameText first, so the label shows the rule's form of the name and
    // not the raw one.
    nicknameLabel->setText(qs(browser::nicknameText(m_p_cLoginData->getNickname())));
    return kOk;
}

}  // namespace tenmori
