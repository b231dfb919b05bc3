// The working day's drops: files of this computer dragged from the file
// manager onto the list of a folder opened below my folder.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "e2e-gui/WorkingDaySupport.h"

namespace tenmori::day {

namespace {

// Drags the local files over the list's viewport at `at` and lets go there
// when the list takes them; whether it took them.
bool dropOnList(const QVDFolderListWindowController* browser, const std::vector<std::string>& paths, QPoint at) {
    QMimeData files;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    files.setUrls(urls);
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    if (!enter.isAccepted() || !move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // The file manager is told that its files were copied: it keeps them.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    return true;
}

}  // namespace

void WorkingDay::localFilesDropped(Client& client, int tries) {
    QVDFolderListWindowController* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitIdle(browser));
    ASSERT_STREQ(browser->fileListFileData()->getFileName(), "マイフォルダ");
    const std::string myId = client.app->records().myfolderData->getFileId();
    const std::string local = work() + "/ドロップ";
    fs::create_directories(local);
    const std::string slides = local + "/提案書_追加.pptx";
    const std::string plan = local + "/企画メモ.txt";
    test::writeWholeFile(slides, binaryBytes(70 * 1024, static_cast<unsigned>(tries)));
    test::writeWholeFile(plan, "新製品の企画メモ\n");
    const std::string uploads = "/service/qvd/folder/[^/]+/upload";
    const int uploadsBefore = requestsTo("POST", uploads);

    // Each accepted drop asks for tags first (the upload setting of the day).
    auto dropAndUpload = [&](const std::string& path, QPoint at, const std::string& folderId) {
        bool dropped = false;
        const bool answered = uploadWithoutTags(browser, [&] { dropped = dropOnList(browser, {path}, at); });
        ASSERT_TRUE(dropped) << "the list refused the drop";
        ASSERT_TRUE(answered) << "no tags window";
        const std::string name = fs::path(path).filename().string();
        ASSERT_TRUE(waitFor([&] { return !childId(folderId, name).empty() && !browser->workers()->upload.busy; }))
            << requestLog() << prompter.count();
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(prompter.count(), 0);
        // Byte for byte, in the folder dropped on.
        EXPECT_EQ(storedContent(childId(folderId, name)), test::readWholeFile(path));
    };

    // The proposals opened from my folder: a file's row takes no drop (no
    // paste on a selected file), the list's empty space takes it into the
    // proposals.
    openRow(browser, "提案書");
    ASSERT_STREQ(browser->fileListFileData()->getFileName(), "提案書");
    const std::string proposals = childId(myId, "提案書");
    EXPECT_FALSE(dropOnList(browser, {slides}, rowPoint(browser, "提案書_01.pptx")));
    EXPECT_EQ(requestsTo("POST", uploads), uploadsBefore);
    QWidget* viewport = browser->views.tableViewFileList->viewport();
    const QPoint below(viewport->width() / 2, viewport->height() - 4);
    ASSERT_FALSE(browser->views.tableViewFileList->indexAt(below).isValid()) << "the rows fill the list";
    dropAndUpload(slides, below, proposals);
    EXPECT_TRUE(listed(browser, "提案書_追加.pptx"));

    // The projects opened from my folder: a folder's row takes the drop
    // into that folder.
    clickButton(browser, browser->views.btnNaviTop);
    openRow(browser, "プロジェクト資料");
    ASSERT_STREQ(browser->fileListFileData()->getFileName(), "プロジェクト資料");
    dropAndUpload(plan, rowPoint(browser, "企画書"), childId(childId(myId, "プロジェクト資料"), "企画書"));
    // One upload request each (two tries on the bad line).
    EXPECT_EQ(requestsTo("POST", uploads), uploadsBefore + 2 * tries);

    clickButton(browser, browser->views.btnNaviTop);
    ASSERT_STREQ(browser->fileListFileData()->getFileName(), "マイフォルダ");
}

}  // namespace tenmori::day
