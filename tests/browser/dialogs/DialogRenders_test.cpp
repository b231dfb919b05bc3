// Pictures of the file windows in their main states, written to the shots
// folder for people to look at; a window that cannot be drawn fails.
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "browser/dialogs/DialogFixture.h"
#include "browser/dialogs/QVDFileDetailWindowController.h"
#include "browser/dialogs/QVDOfficeExclusiveControlWindowController.h"
#include "browser/dialogs/QVDOfficeNewWindowController.h"
#include "browser/dialogs/QVDPreviewWindowController.h"
#include "browser/dialogs/QVDPropertyWindowController.h"
#include "core/FileData.h"
#include "ui/QVDButton.h"
#include "ui/QVDScrollView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

class DialogRenders : public DialogFixture {
protected:
    // The file lands two levels down, in /マイフォルダ/営業資料, because the id of the first folder is the
    // parent of the second. Returns the id of the file, not of a folder.
    std::string storedFile(const std::string& name, const std::string& content = "content") {
        const std::string folder = addFolder("", "マイフォルダ");
        const std::string sub = addFolder(folder, "営業資料");
        return addFile(sub, name, content);
    }
};

TEST_F(DialogRenders, PreviewWhileLoadingAndLoaded) {
    const std::string file = storedFile("2024年度 事業計画書.pdf");
    givePages(file, 25, QSize(420, 594));
    // Each batch waits a little: the second one is still on its way while
    // the first is shown.
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(800);
    // The delay is in place before the window exists, so its first download already meets it. The
    // count of 2 covers the two batches.
    svc().injectFault("/service/qvd/preview/.*/download", 2, slow);
    auto window = makeWindow<QVDPreviewWindowController>();
    window->setItem(recordOf(file).get());
    window->showSelf();
    // The tenth thumbnail and an enabled Next button mark the moment when the first batch is
    // shown. The picture has to be taken here, before the wait for the rest of the download below.
    ASSERT_TRUE(
        spinUntil([&] { return window->thumbButton(10) != nullptr && window->btnPreviewThumbNext->isEnabled(); }));
    render(window->window(), "preview-loading");

    ASSERT_TRUE(spinUntil([&] { return !window->isPreviewDownloadBusy(); }));
    window->btnThumb_Click(window->thumbButton(9));
    window->btnThumb_Click(window->thumbButton(10));
    QScrollBar* bar = window->svThumbList->horizontalScrollBar();
    // The bar's resting place is 75 for each page before the first one shown: with page 6 first it
    // is (6 - 1) * 75 = 375. Without this wait the picture could catch the list before it has
    // scrolled.
    ASSERT_TRUE(spinUntil([&] { return bar->value() == (window->firstThumbPage() - 1) * 75; }));
    render(window->window(), "preview-loaded");
    finish(window);
}

TEST_F(DialogRenders, FileDetail) {
    const std::string file = storedFile("見積書_最終版.xlsx", std::string(153600, 'x'));
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(file)->tags = {"見積", "2024年度", "顧客A"};
        s.office.detailImages[file] = pngOf(pageImage(3, QSize(480, 300)));
        return 0;
    });
    auto record = recordOf(file);
    // These settings change only the browser's record, not the stored file. Shared, auto-delete
    // and view-only together put three badges and the deletion date in one picture.
    record->setSaveTime("20240412093015");
    record->setShareStatus('1');
    record->setAutoDelete(true);
    record->setAutoDeleteDate("20240630000000");
    record->setViewOnly(true);
    auto window = makeWindow<QVDFileDetailWindowController>();
    window->setItem(record.get());
    window->showSelf();
    ASSERT_TRUE(spinUntil([&] { return !window->lblTagLoading->isVisible(); }));
    render(window->window(), "file-detail");
    finish(window);
}

TEST_F(DialogRenders, PropertiesOfOneFolderAndOfSeveralItems) {
    const std::string folder = addFolder("", "プロジェクト資料");
    addFile(folder, "a.bin", std::string(300000, 'a'));
    const std::string file = addFile("", "議事録.docx", std::string(20480, 'b'));
    // The record says 0 bytes although a file of 300000 bytes lies in the folder. The loop below
    // therefore waits for isSizeBusy() to end before it takes a picture.
    auto folderRecord = recordOf(folder);
    folderRecord->setSaveTime("20240301120000");
    folderRecord->setFileSize(0);
    auto fileRecord = recordOf(file);
    fileRecord->setSaveTime("20240302130000");
    fileRecord->setAutoDelete(true);
    fileRecord->setAutoDeleteDate("20240401000000");
    fileRecord->setAutoDeleteState('1');

    // The items are borrowed pointers: folderRecord and fileRecord own them and live until the
    // test ends, after each window has been finished.
    struct Case {
        const char* shot;
        std::vector<const FileData*> items;
    } cases[] = {
        {"property-folder", {folderRecord.get()}},
        {"property-file-auto-delete", {fileRecord.get()}},
        {"property-several", {folderRecord.get(), fileRecord.get()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        auto window = makeWindow<QVDPropertyWindowController>();
        window->setItems(c.items);
        window->showSelf();
        ASSERT_TRUE(spinUntil([&] { return !window->isSizeBusy(); }));
        render(window->window(), c.shot);
        finish(window);
    }
}

TEST_F(DialogRenders, OfficeScreens) {
    auto create = makeWindow<QVDOfficeNewWindowController>();
    // "folder" here and "file" below are plain words, not ids of anything stored. That is enough
    // because no button is pressed, and both screens are drawn straight after showing.
    create->setParentFileId(QStringLiteral("folder"));
    create->showSelf();
    create->rdoExcel->setChecked(true);
    create->txtFileName->setText(QStringLiteral("売上集計"));
    render(create->window(), "office-new");
    finish(create);

    auto exclusive = makeWindow<QVDOfficeExclusiveControlWindowController>();
    exclusive->setFileId(QStringLiteral("file"));
    exclusive->setNickname(QStringLiteral("佐藤 花子"));
    exclusive->showSelf();
    render(exclusive->window(), "office-exclusive");
    finish(exclusive);
}

}  // namespace
}  // namespace tenmori::test
