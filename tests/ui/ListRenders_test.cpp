/*
 * Builds folder trees, a file list, an icon grid, status labels and progress bars from fixed
 * sample data and draws each group into one picture. Image names become pixmaps through icons(),
 * while addNode() and fillList() put the sample entries into controllers that the views then show.
 * saveShot() runs once a scene is complete, because it captures the widget as it stands, and it
 * returns the image so that a test can compare its size and a few chosen pixels. Those pixels
 * depend on the order of the sample entries and on the fixed sizes.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <map>

#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDProgressIndicator.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"

using namespace tenmori;

namespace {

// The views as the browser and the run windows show them, saved as PNG
// files for a person to look at; each render is checked to have happened.

QImage saveShot(QWidget* widget, const char* name) {
    // The checks are EXPECT ones because gtest's ASSERT macros need a function that returns void.
    // A failed step therefore does not stop the test, and the caller still receives the image,
    // which may be null.
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    const QImage shot = widget->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Saving an image does not create directories, so the path is made first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    // The macro is joined to the neighbouring literal at compile time, so it has to be a string
    // literal itself. The name "folder-trees" ends up as folder-trees.png.
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/%1.png").arg(QLatin1String(name))));
    return shot;
}

// Keeps the keys and appends the suffix to each image name: "dir" with "Small" asks for
// "icnFolderSmall", with "" for "icnFolder".
QHash<QString, QPixmap> icons(const std::map<QString, const char*>& names, const char* suffix) {
    QHash<QString, QPixmap> table;
    for (const auto& [key, image] : names) {
        table.insert(key, imageNamed((QString::fromUtf8(image) + QLatin1String(suffix)).toUtf8().constData()));
    }
    return table;
}

const std::map<QString, const char*> kTreeImages = {
    {"OnlineStorage", "icnOnlineStorage"},
    {"SecurityArea", "icnSecurityArea"},
    {"dir_my", "icnMyFolder"},
    {"dir_group", "icnGroupFolder"},
    {"dir_sync", "icnSyncFolderRoot"},
    {"dir_backup", "icnAutoBackupFolder"},
    {"dir_device", "icnManualBackupFolder"},
    {"ManualUserFolder", "icnManualUserFolder"},
    {"AutoUserFolder", "icnAutoUserFolder"},
    {"dir", "icnFolder"},
};

// Holds each key that kFiles uses. fillList() looks the large pictures up by key and gets a null
// pixmap for one that is absent, so a new key in kFiles needs an entry here.
const std::map<QString, const char*> kFileImages = {
    {"dir", "icnFolder"},
    {"pdf", "icnPdf"},
    {"excel", "icnExcel"},
    {"word", "icnWord"},
    {"image", "icnImage"},
    {"movie", "icnMovie"},
    {"dir_sync", "icnSyncFolderRoot"},
    {"default", "icnThumbDefault"},
};

// Adds one node under the parent, or as a root when the parent is null. The tree owns the node;
// the returned pointer is for adding children or changing the node later.
QVDTreeNode* addNode(QVDTreeController* tree, QVDTreeNode* parent, const QString& title, const char* key,
                     bool leaf = false) {
    auto node = std::make_unique<QVDTreeNode>();
    node->setTitle(title);
    node->setImageKey(QString::fromUtf8(key));
    node->rebuildName();
    // The path is built from the parent's, so a parent must have its own path before children are
    // added: "オンラインストレージ/マイフォルダ" for the second level.
    node->setFullPath(parent ? parent->fullPath() + QLatin1Char('/') + title : title);
    node->setIsLeaf(leaf);
    node->setChildDummyFlg(!leaf);
    return parent ? parent->addChild(std::move(node)) : tree->addRootNode(std::move(node));
}

struct ShownFile {
    QString name;
    const char* key;
    const char* badge;  // "" for none
    const char* size;
    const char* saved;
};

// The order matters, as the tests address entries by index: 1 has the share badge whose colour is
// sampled, 7 is made invalid, and 1, 4 and 5 are dragged.
const ShownFile kFiles[] = {
    {QStringLiteral("議事録"), "dir", "", "", "2024年03月01日 09時15分"},
    {QStringLiteral("見積書_2024年度.pdf"), "pdf", "icnShareBadge|20", "1.2 MB", "2024年03月02日 10時00分"},
    {QStringLiteral("売上集計.xlsx"), "excel", "icnBadgeShareAttach|40", "356 KB", "2024年02月28日 18時42分"},
    {QStringLiteral("契約書（最終版）.docx"), "word", "icnViewOnlyBadge|20", "88 KB", "2024年01月15日 13時05分"},
    {QStringLiteral("社員旅行の写真.jpg"), "image", "icnBadgeShareAttachAutoDeleteViewOnly|80", "4.8 MB",
     "2023年11月03日 08時30分"},
    {QStringLiteral("とても長い名前のファイルで一覧の列に入りきらないもの.mp4"), "movie", "icnAutoDeleteBadge|20",
     "512 MB", "2023年12月24日 22時10分"},
    {QStringLiteral("共有プロジェクト"), "dir_sync", "icnUpdateBadge|20", "", "2024年03月05日 07時45分"},
    {QStringLiteral("メモ"), "default", "", "2 KB", "2024年03月06日 12時00分"},
};

// The flag affects the row colours alone; the large picture is set either way.
void fillList(QVDArrayController* list, bool listShown) {
    const QHash<QString, QPixmap> large = icons(kFileImages, "");
    QVDArrayController::Items items;
    for (const ShownFile& file : kFiles) {
        auto item = std::make_unique<QVDListViewItem>();
        item->setFileName(file.name);
        item->setImageKey(QString::fromUtf8(file.key));
        item->setFileNameThumb(file.name + QLatin1Char('|') + QString::fromUtf8(file.key));
        item->setBadge(QString::fromUtf8(file.badge));
        // The badge text is an image name and a number split by a bar, so "icnShareBadge|20" loads
        // "icnShareBadge". An entry without a badge gets no image.
        if (*file.badge != '\0') {
            item->setBadgeImage(
                imageNamed(QString::fromUtf8(file.badge).section(QLatin1Char('|'), 0, 0).toUtf8().constData()));
        }
        item->setThumb(large.value(QString::fromUtf8(file.key)));
        item->setFileSize(QString::fromUtf8(file.size));
        item->setSaveTime(QString::fromUtf8(file.saved));
        // The item is not in the vector yet, so its size is the index of this row: row 0 is grey,
        // row 1 white. The grey is 242 / 255.
        const bool grey = listShown && items.size() % 2 == 0;
        item->setBackColor(grey ? QColor::fromRgbF(0.9490196f, 0.9490196f, 0.9490196f) : QColor(Qt::white));
        items.push_back(std::move(item));
    }
    list->setContent(std::move(items));
}

TEST(ListRenders, FolderTreesWithIconsJapaneseNamesSelectionAndLoadingIcon) {
    QWidget host;
    host.resize(520, 240);
    QVDTreeController online;
    QHash<QString, QPixmap> treeIcons = icons(kTreeImages, "Small");
    // Inserted by hand because this name takes no "Small" suffix, which icons() would have added.
    treeIcons.insert(QStringLiteral("Running_1"), imageNamed("icnRunning2_1"));
    online.setImageList(treeIcons);
    QVDTreeNode* root = addNode(&online, nullptr, QStringLiteral("オンラインストレージ"), "OnlineStorage");
    QVDTreeNode* my = addNode(&online, root, QStringLiteral("マイフォルダ"), "dir_my");
    QVDTreeNode* reports = addNode(&online, my, QStringLiteral("報告書"), "dir");
    addNode(&online, my, QStringLiteral("議事録"), "dir", true);
    QVDTreeNode* loading = addNode(&online, root, QStringLiteral("グループフォルダ"), "dir_group");
    addNode(&online, root, QStringLiteral("契約者間同期フォルダ"), "dir_sync");
    // The normal key is kept before the next line overwrites it; swapping the two would store the
    // running key twice. The name is rebuilt after the change.
    loading->setTmpImageKey(loading->imageKey());
    loading->setImageKey(QStringLiteral("Running_1"));
    loading->rebuildName();
    // Declared after the host and the controller, so it is destroyed before both and removes
    // itself from the host's children, which avoids a second delete by the host.
    QVDOutlineView onlineView(&host);
    onlineView.setGeometry(0, 0, 260, 240);
    onlineView.setTreeController(&online);
    onlineView.setRootSelectable(false);
    // Both levels above the selected node must be open, or its row would have no rectangle to
    // sample below.
    onlineView.expand(online.indexForNode(root));
    onlineView.expand(online.indexForNode(my));
    online.selectNode(reports);

    QVDTreeController security;
    security.setImageList(treeIcons);
    QVDTreeNode* sroot = addNode(&security, nullptr, QStringLiteral("セキュリティ領域（フォルダ）"), "SecurityArea");
    QVDTreeNode* manual = addNode(&security, sroot, QStringLiteral("手動バックアップ"), "dir_device");
    addNode(&security, manual, QStringLiteral("山田 太郎"), "ManualUserFolder");
    QVDTreeNode* automatic = addNode(&security, sroot, QStringLiteral("自動バックアップ"), "dir_backup");
    addNode(&security, automatic, QStringLiteral("佐藤 花子"), "AutoUserFolder");
    QVDOutlineView securityView(&host);
    securityView.setGeometry(260, 0, 260, 240);
    securityView.setTreeController(&security);
    securityView.expandAll();

    const QImage shot = saveShot(&host, "folder-trees");
    EXPECT_EQ(shot.size(), QSize(520, 240));
    // Sampled 4 pixels from the right end of the row, away from icon and name, where a colour
    // other than white shows the selection.
    const QRect selected = onlineView.visualRect(online.indexForNode(reports));
    EXPECT_NE(QColor(shot.pixel(selected.right() - 4, selected.center().y())), QColor(Qt::white));
}

TEST(ListRenders, FileListWithBadgesIconsAndAlternatingRows) {
    QVDArrayController list;
    list.setColumns({{QStringLiteral("fileNameThumb"), QStringLiteral("ファイル名△")},
                     {QStringLiteral("badge"), QStringLiteral("状態")},
                     {QStringLiteral("fileSize"), QStringLiteral("サイズ"), Qt::AlignRight | Qt::AlignVCenter},
                     {QStringLiteral("saveTime"), QStringLiteral("最終保存日時")}});
    list.setImageList(icons(kFileImages, "Small"));
    fillList(&list, true);
    QVDTableView table;
    table.resize(680, 240);
    table.setArrayController(&list);
    table.setColumnWidth(0, 260);
    table.setColumnWidth(1, 90);
    table.setColumnWidth(2, 80);
    // The last column takes what the fixed ones leave after 260 + 90 + 80 = 430 pixels.
    table.horizontalHeader()->setStretchLastSection(true);
    // Row 1 stays unselected, so its badge is sampled below without the selection colour around
    // it.
    list.setSelectionIndexes({2, 3});

    const QImage shot = saveShot(&table, "file-list");
    EXPECT_EQ(shot.size(), QSize(680, 240));
    // The rectangle is relative to the viewport, while the picture includes the header, hence the
    // mapping.
    const QPoint badge = table.viewport()->mapTo(&table, table.visualRect(list.index(1, 1)).topLeft());
    // The share badge's green at the left of the status cell of row 1.
    const QColor green(shot.pixel(badge + QPoint(10, 10)));
    // A margin of 40 over red is asked for instead of an exact colour.
    EXPECT_GT(green.green(), green.red() + 40);

    QPoint offset;
    const QPixmap drag = table.dragImageForRowsWithIndexes({1, 4, 5}, &offset);
    ASSERT_FALSE(drag.isNull());
    EXPECT_TRUE(drag.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/file-list-drag.png")));
}

TEST(ListRenders, IconViewWithThumbnailsBadgesSelectionAndAnInvalidItem) {
    QVDArrayController list;
    fillList(&list, false);
    list.itemAt(7)->setInvalid(true);
    QVDCollectionView grid;
    grid.resize(580, 230);
    grid.setArrayController(&list);
    list.setSelectionIndexes({1, 4});

    const QImage shot = saveShot(&grid, "file-icons");
    EXPECT_EQ(shot.size(), QSize(580, 230));
    // The point near the item's corner shows the background fill. Comparing it with fillColor()
    // and also with white catches a selection that changes nothing.
    const QPoint selected = grid.itemViews()[1]->mapTo(&grid, QPoint(4, 4));
    EXPECT_EQ(QColor(shot.pixel(selected)), grid.itemViews()[1]->fillColor());
    EXPECT_NE(QColor(shot.pixel(selected)), QColor(Qt::white));
    const QPoint invalid = grid.itemViews()[7]->mapTo(&grid, QPoint(4, 4));
    EXPECT_EQ(QColor(shot.pixel(invalid)), QColor(128, 128, 128));
}

TEST(ListRenders, RunStatesAndProgressBars) {
    QWidget host;
    host.resize(560, 260);
    host.setAutoFillBackground(true);
    QPalette white = host.palette();
    white.setColor(QPalette::Window, Qt::white);
    host.setPalette(white);
    // Each pair is a status and a second value. '2', '5' and '1' are character codes (50, 53, 49),
    // not the numbers.
    const std::pair<int, int> states[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, '2'}, {5, '5'},
                                          {6, 0}, {7, 0}, {8, 0}, {9, 0}, {5, '1'}, {0, 0}};
    for (int i = 0; i < 12; ++i) {
        auto* label = new QVDStatusLabel(QSize(150, 40), &host);
        // Three labels to a row: i = 0 gives x 10, y 216 and i = 11 gives x 330, y 90. The host
        // owns the labels and deletes them.
        setWidgetFrame(label, QRectF(10 + (i % 3) * 160, 260 - 40 - (i / 3) * 42 - 4, 150, 40));
        label->setStatus(states[i].first, states[i].second);
    }
    const double values[] = {0, 37.5, 100};
    // One bar more than there are values; the test on i keeps the fourth from reading past the
    // array.
    for (int i = 0; i < 4; ++i) {
        auto* bar = new QVDProgressIndicator(QRectF(10 + (i % 2) * 270, 10 + (i / 2) * 40, 260, 30), &host);
        if (i < 3) {
            bar->setMaxValue(100);
            bar->setDoubleValue(values[i]);
        } else {
            bar->setDoubleValue(50);  // empty range: no bar
        }
    }
    const QImage shot = saveShot(&host, "transfer-status");
    EXPECT_EQ(shot.size(), QSize(560, 260));
}

}  // namespace
