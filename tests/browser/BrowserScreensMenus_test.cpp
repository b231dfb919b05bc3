// The browser's several-at-a-time screens, its clipboard and paste, and its
// context menus, driven through the real browser window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserFixtures.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/QVDPasteboard.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "core/BrowserList.h"
#include "core/Messages.h"
#include "storage/WidgetSettings.h"
#include "ui/ModalDriver.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

using test::BrowserRecords;
using test::idOf;
using test::RecordingChild;

// Forms the recording windows stand for.
constexpr int kPreviewForm = 181;
// The numbers reach the log as text, such as open:182, which is how a test tells what kind of
// window was opened.
constexpr int kDetailForm = 182;
constexpr int kPropertyForm = 183;

// The browser window with recording windows in place of previews, file
// details and property windows (they would fetch from the service).
class ScreensBrowser : public test::TestBrowserWindow {
public:
    // Each recording window gets a pointer to this one log, so the entries of different windows
    // stay in the order in which they happened.
    test::ScreenLog log;
    // Weak pointers, so that keeping count does not keep a window alive. The size counts the
    // windows created so far, closed ones included, while the browser's own screen lists hold
    // those still open.
    std::vector<std::weak_ptr<RecordingChild>> made;

protected:
    // The browser comes here for a new window only; bringing an open one forward does not pass
    // through, which the preview test proves by the unchanged size of made. Any kind other than
    // Preview and FileDetail gets the property form.
    std::shared_ptr<QVDExWindowController> makeListedScreen(ListedScreen kind) override {
        const int form = kind == ListedScreen::Preview      ? kPreviewForm
                         : kind == ListedScreen::FileDetail ? kDetailForm
                                                            : kPropertyForm;
        auto screen = makeShared<RecordingChild>(form, 0, &log);
        made.push_back(screen);
        return screen;
    }
};

// The system clipboard for one test: set, then emptied again.
class ClipboardContent {
public:
    // Runs also when a failed ASSERT leaves the test early, so no file addresses stay behind for
    // the next paste, where they would win over the browser's own items.
    ~ClipboardContent() { QApplication::clipboard()->clear(); }
    void urls(const QList<QUrl>& urls) {
        // The clipboard takes ownership of the data object, so it is created with new and not
        // deleted here.
        auto* data = new QMimeData;
        data->setUrls(urls);
        QApplication::clipboard()->setMimeData(data);
    }
    void gnome(const QByteArray& text) {
        auto* data = new QMimeData;
        data->setData(QVDPasteboard::kGnomeCopiedFilesType, text);
        QApplication::clipboard()->setMimeData(data);
    }
};

// Runs a real browser window on sample records. Work the browser starts is noted in its gate as
// text, such as "copy: a,b -> 宛先", and questions to the user are answered by the prompter, so a
// test can compare both as plain strings.
class BrowserScreensMenusTest : public ::testing::Test, protected test::BrowserWindowSeams {
protected:
    void SetUp() override {
        QApplication::clipboard()->clear();
        browser_ = makeShared<ScreensBrowser>();
        // Records and settings are handed over before window() is called, because opening the
        // window already starts a file list load that may use them.
        records_.handTo(*browser_);
        browser_->setWidgetSettings(&widgetSettings_);
        // With '2' a paste of local files uploads at once; with '1' it asks for tags first. Tests
        // that want the tag input switch it themselves.
        widgetSettings_.setUploadSetting('2');
        browser_->window();
        // The load started by opening the window has to end and is then struck from the gate's
        // record. Otherwise a later wait for a started count of 1 would be met by this load and
        // not by the work under test.
        ASSERT_TRUE(test::spinUntil([this] { return !browser_->workers()->fileList.busy; }));
        browser_->gate->started.clear();
    }
    void TearDown() override { test::closeBrowserWindow(browser_); }

    // A record below my folder.
    std::unique_ptr<FileData> record(const std::string& tag, bool folder, bool preview = false) {
        // The tag serves as the name and as the source of the id, so a test can find a window with
        // idOf("pc") and read the same tags in the started work. Folder flag and kind are both '1'
        // for a folder and '2' for a file.
        auto data = std::make_unique<FileData>();
        data->setFileId(idOf(tag).c_str());
        data->setFileName(tag.c_str());
        data->setFilePath(("//マイフォルダ/" + tag).c_str());
        data->setFileIdPath(("//" + idOf("my") + "/" + idOf(tag)).c_str());
        data->setFolderFlg(folder ? '1' : '2');
        data->setFileKind(folder ? '1' : '2');
        data->setFileType('9');
        data->setStorageSubFolder('9');
        data->setAccountId(BrowserRecords::kAccount);
        data->setPreviewSupportFile(preview);
        return data;
    }
    // Preview support defaults to true here but to false in record(), so items() leads to preview
    // windows unless a test passes false.
    BrowserItems items(std::initializer_list<const char*> tags, bool preview = true) {
        BrowserItems result;
        for (const char* tag : tags) result.push_back(BrowserItem::fromFileData(*record(tag, false, preview)));
        return result;
    }
    // Lists my folder with these items and selects the ones named.
    void listMyFolder(const std::vector<std::pair<std::string, bool>>& entries, const std::vector<int>& selected) {
        // Folder and rows are put straight into the browser's state without going through the list
        // worker, so preparing a listing adds nothing to the started work.
        browser_->fileListFileData()->copy(&records_.myFolder);
        browser_->fileListFileData()->setStorageSubFolder('9');
        QVDArrayController::Items list;
        for (const auto& [tag, folder] : entries) {
            auto item = std::make_unique<QVDListViewItem>();
            item->setFileData(record(tag, folder).get());
            item->setFileName(QString::fromStdString(tag));
            list.push_back(std::move(item));
        }
        browser_->views.arrayController->setContent(std::move(list));
        // Set after the content because the indexes are zero-based positions in the new rows: {0,
        // 1} on a, b, c selects a and b.
        browser_->views.arrayController->setSelectionIndexes(selected);
    }
    std::vector<std::string> started() { return browser_->gate->startedNow(); }

    // The browser is given a pointer to these settings, so they are declared before it and
    // destroyed after it.
    WidgetSettings widgetSettings_{BrowserRecords::kAccount};
    std::shared_ptr<ScreensBrowser> browser_;
};

// ---- several-at-a-time screens ----------------------------------------------------------------

TEST_F(BrowserScreensMenusTest, PreviewsAreKeyedByFileIdAndLimitedToTen) {
    // Points to the browser's live map of open windows, so later reads also show windows that have
    // closed since. Nine previews and one file detail fill it, which shows that both kinds count
    // towards the same limit of ten.
    auto* list = browser_->previewScreenList();
    // Files with a preview get preview windows, the others file details.
    ASSERT_EQ(browser_->openPreviewScreen(items({"pa", "pb", "pc", "pd", "pe", "pf", "pg", "ph", "pi"})), 0);
    ASSERT_EQ(browser_->openPreviewScreen(items({"dj"}, false)), 0);
    ASSERT_EQ(list->size(), 10u);
    EXPECT_EQ(browser_->log.front(), "open:" + std::to_string(kPreviewForm));
    EXPECT_EQ(browser_->log.back(), "open:" + std::to_string(kDetailForm));

    // The eleventh is refused, also together with an open one; nothing opens.
    EXPECT_EQ(browser_->openPreviewScreen(items({"pk"})), 1144);
    // Only pk is new here, but it would be the eleventh window, so the whole call is refused and
    // not just the part that does not fit.
    EXPECT_EQ(browser_->openPreviewScreen(items({"pd", "pk"})), 1144);
    EXPECT_EQ(list->size(), 10u);
    // Still ten windows created: the limit is checked before any window is made, not by closing a
    // surplus one again.
    EXPECT_EQ(browser_->made.size(), 10u);

    // An open one only comes forward, also when ten are open.
    auto third = std::static_pointer_cast<RecordingChild>(list->at(idOf("pc")));
    // The count is compared as a difference, because opening the window may have activated it
    // already.
    const int activations = third->activations;
    EXPECT_EQ(browser_->openPreviewScreen(items({"pc"})), 0);
    EXPECT_EQ(third->activations, activations + 1);
    EXPECT_EQ(browser_->made.size(), 10u);

    // One closes by itself: it is forgotten and a new one may open.
    third->finish(false, 0);
    // The entry goes away while events are processed, so the map is polled for a limited time. The
    // result is not tested here; the expectations that follow fail if the window is still listed.
    test::spinUntil([&] { return list->size() == 9; }, 2000);
    EXPECT_EQ(list->count(idOf("pc")), 0u);
    EXPECT_EQ(browser_->openPreviewScreen(items({"pk"})), 0);
    EXPECT_EQ(list->size(), 10u);

    // More than ten new ones at once: refused before any opens.
    for (const auto& [key, screen] : std::vector(list->begin(), list->end())) browser_->closePreviewScreen(key);
    // The limit applies to open and new windows together, so 0 + 11 is refused just as 10 + 1 was.
    // The windows were closed from a copy of the map's entries, because closing removes entries
    // from the map itself.
    EXPECT_EQ(browser_->openPreviewScreen(items({"qa", "qb", "qc", "qd", "qe", "qf", "qg", "qh", "qi", "qj", "qk"})),
              1144);
    EXPECT_TRUE(list->empty());
}

TEST_F(BrowserScreensMenusTest, PropertyAndDownloadingWindowsByKey) {
    auto* properties = browser_->propertyScreenList();
    // One item: keyed by its file id, asked twice it comes forward.
    ASSERT_EQ(browser_->openPropertyScreen(items({"a"})), 0);
    auto single = std::static_pointer_cast<RecordingChild>(properties->at(idOf("a")));
    const int activations = single->activations;
    ASSERT_EQ(browser_->openPropertyScreen(items({"a"})), 0);
    ASSERT_EQ(properties->size(), 1u);
    EXPECT_EQ(single->activations, activations + 1);
    // Several items: a new window each time.
    ASSERT_EQ(browser_->openPropertyScreen(items({"a", "b"})), 0);
    ASSERT_EQ(browser_->openPropertyScreen(items({"a", "b"})), 0);
    // One window for a alone and two for the same pair a and b: a group is not matched to one
    // already open. The empty request that follows returns 0 and adds nothing.
    EXPECT_EQ(properties->size(), 3u);
    EXPECT_EQ(browser_->openPropertyScreen({}), 0);
    EXPECT_EQ(properties->size(), 3u);

    // Downloading windows: "1", "2", the newest shows the end state.
    auto* downloads = browser_->downloadingScreenList();
    browser_->changeDownloadingScreen(1, 0);  // none open: nothing
    ASSERT_EQ(browser_->openDownloadingScreen(), 0);
    ASSERT_EQ(browser_->openDownloadingScreen(), 0);
    // Each count in the map is 0 or 1, so a sum of 2 means that both keys exist and the at() calls
    // below cannot throw.
    ASSERT_EQ(downloads->count("1") + downloads->count("2"), 2u);
    // Plain pointers to windows that the browser holds. They may be used only until the windows
    // have gone, so closeSelf is the last call made on them.
    auto* second = static_cast<QVDDownloadingWindowController*>(downloads->at("2").get());
    auto* first = static_cast<QVDDownloadingWindowController*>(downloads->at("1").get());
    // Remembered so that the test can show that the end state reaches only the newest window and
    // leaves the older one as it was.
    const int firstMode = first->getScreenMode();
    // The end state depends on which counts are above zero: successes and failures give 3,
    // failures alone 4, no failures 2. That is why 0/0 and -1/-1 also end in 2.
    const struct {
        int64_t succeeded, failed;
        int state;
    } states[] = {{2, 1, 3}, {1, 0, 2}, {0, 3, 4}, {0, 0, 2}, {-1, -1, 2}};
    for (const auto& s : states) {
        browser_->changeDownloadingScreen(s.succeeded, s.failed);
        EXPECT_EQ(second->getScreenMode(), s.state) << s.succeeded << "/" << s.failed;
    }
    EXPECT_EQ(first->getScreenMode(), firstMode);
    // When the last one has gone, the keys start at "1" again.
    first->closeSelf(false, 0);
    second->closeSelf(false, 0);
    ASSERT_TRUE(test::spinUntil([&] { return downloads->empty(); }, 2000));
    EXPECT_EQ(browser_->screenKeyMax(), 0);
    ASSERT_EQ(browser_->openDownloadingScreen(), 0);
    EXPECT_EQ(downloads->count("1"), 1u);
}

// ---- clipboard and paste -------------------------------------------------------------------

TEST_F(BrowserScreensMenusTest, PasteCopiesOrMovesAfterTheAutoDeleteQuestions) {
    // The expected texts are looked up by message number, so the test checks which question is
    // asked and in what order, without depending on its wording.
    const QString copyWarning = QString::fromUtf8(getErrorMessage(1152));
    const QString moveWarning = QString::fromUtf8(getErrorMessage(1151));
    const QString moveNotice = QString::fromUtf8(getInfoMessage(1401));
    // The answers are given in the order of the questions, and a no ends the paste. So "move into
    // auto-delete, no" has one answer and one question, while the yes case goes on to the move
    // notice and needs two of each.
    const struct {
        const char* what;
        bool cut;
        bool autoDelete;
        bool hideMoveNotice;
        std::vector<bool> answers;
        std::vector<QString> asked;
        const char* startedWork;  // empty: nothing starts
    } cases[] = {
        {"copy", false, false, false, {}, {}, "copy: a,b -> 宛先"},
        {"copy into auto-delete, yes", false, true, false, {true}, {copyWarning}, "copy: a,b -> 宛先"},
        {"copy into auto-delete, no", false, true, false, {false}, {copyWarning}, ""},
        {"move", true, false, false, {true}, {moveNotice}, "move: a,b マイフォルダ -> 宛先"},
        {"move, notice declined", true, false, false, {false}, {moveNotice}, ""},
        {"move, notice switched off", true, false, true, {}, {}, "move: a,b マイフォルダ -> 宛先"},
        {"move into auto-delete, no", true, true, false, {false}, {moveWarning}, ""},
        {"move into auto-delete, yes",
         true,
         true,
         false,
         {true, true},
         {moveWarning, moveNotice},
         "move: a,b マイフォルダ -> 宛先"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts and started work pile up across cases, so both are emptied before each one; the
        // comparisons below expect those of a single paste.
        prompter_.clear();
        browser_->gate->started.clear();
        records_.moveSettings.setHideMoveConfirmFlg(c.hideMoveNotice);
        // The file c is listed but not selected, so "a,b" in the started work shows that only the
        // selection is taken.
        listMyFolder({{"a", false}, {"b", true}, {"c", false}}, {0, 1});
        QVDArrayController* list = browser_->views.arrayController;
        ASSERT_EQ(c.cut ? browser_->cutInFileList(list) : browser_->copyInFileList(list), 0);
        // Control 3 is the file list, as against 1 for a cut made in the online storage tree. The
        // source type is 1 for a cut, 2 for a copy and 0 once the clipboard is cleared.
        EXPECT_EQ(browser_->clipboardSourceControl(), 3);
        EXPECT_EQ(browser_->clipboardSourceType(), c.cut ? 1 : 2);
        EXPECT_EQ(browser_->clipboardItems().size(), 2u);

        auto destination = record("宛先", true);
        destination->setAutoDelete(c.autoDelete);
        // The answers must be queued before the paste, because the questions come up inside
        // pasteClipboard.
        for (bool answer : c.answers) prompter_.answerNext(answer);
        // The result is 0 in every case, also when the user says no: declining is a normal outcome
        // here and not an error.
        EXPECT_EQ(browser_->pasteClipboard(3, nullptr, destination.get()), 0);
        std::vector<QString> asked;
        for (const auto& prompt : prompter_.prompts()) asked.push_back(prompt.text);
        EXPECT_EQ(asked, c.asked);
        if (*c.startedWork == '\0') {
            test::spinUntil([] { return true; });
            EXPECT_TRUE(started().empty());
        } else {
            ASSERT_TRUE(test::spinUntil([&] { return browser_->gate->startedCount() == 1; }));
            EXPECT_EQ(started().front(), c.startedWork);
            // Waits for the end and not just the start, because a move clears the clipboard when
            // it finishes, and the next case must not begin while this work is still running.
            ASSERT_TRUE(test::spinUntil([&] { return !browser_->isCopying() && !browser_->isMoving(); }));
        }
        // A copy stays on the clipboard; a finished move clears it.
        const bool moved = c.cut && *c.startedWork != '\0';
        EXPECT_EQ(browser_->clipboardItems().size(), moved ? 0u : 2u);
    }
    // Nothing selected: copy and cut keep the clipboard as it is.
    listMyFolder({{"a", false}}, {0});
    ASSERT_EQ(browser_->copyInFileList(browser_->views.arrayController), 0);
    listMyFolder({{"x", false}}, {});
    EXPECT_EQ(browser_->copyInFileList(browser_->views.arrayController), 0);
    // This is still the item a copied before. The row x was listed but not selected, so the second
    // copy returned 0 without replacing anything.
    EXPECT_EQ(browser_->clipboardItems().size(), 1u);
    browser_->clearClipboard();
    EXPECT_EQ(browser_->clipboardSourceType(), 0);
    EXPECT_TRUE(browser_->clipboardItems().empty());
}

TEST_F(BrowserScreensMenusTest, PasteOfAFileManagerCopyUploadsTheLocalFiles) {
    // The browser's own copy is there too: the local files come first.
    listMyFolder({{"a", false}}, {0});
    ASSERT_EQ(browser_->copyInFileList(browser_->views.arrayController), 0);
    ClipboardContent clipboard;
    // One address ends in a slash and one contains a space; both count as local paths, hence
    // paths=2 in the started work.
    clipboard.urls({QUrl::fromLocalFile("/tmp/写真 1.jpg"), QUrl::fromLocalFile("/tmp/フォルダ/")});
    auto destination = record("宛先", true);
    EXPECT_EQ(browser_->pasteClipboard(3, nullptr, destination.get()), 0);
    ASSERT_TRUE(test::spinUntil([&] { return browser_->gate->startedCount() == 1; }));
    EXPECT_EQ(started().front(), "upload: 宛先 paths=2 tags=");
    // The first upload has to end before the started work is cleared and the next paste begins, or
    // the two would be mixed up in the later checks.
    ASSERT_TRUE(test::spinUntil([&] { return !browser_->isUploading(); }));

    // With the upload setting '1' the tag input comes first, modal a moment
    // later; nothing uploads until it is confirmed.
    browser_->gate->started.clear();
    widgetSettings_.setUploadSetting('1');
    clipboard.gnome("copy\nfile:///tmp/a%20b\n");
    EXPECT_EQ(browser_->pasteClipboard(3, nullptr, destination.get()), 0);
    // The window object exists as soon as pasteClipboard returns, before it is shown as modal, so
    // its values can be read directly. The test closes it unconfirmed and therefore has no modal
    // loop to leave.
    ASSERT_NE(browser_->tagInputScreen(), nullptr);
    auto* tagInput = static_cast<QVDTagInputWindowController*>(browser_->tagInputScreen().get());
    // The operation word of the copied text is dropped and %20 has become a space, so the window
    // gets a path ready for use.
    EXPECT_EQ(tagInput->getPathList(), (std::vector<std::string>{"/tmp/a b"}));
    EXPECT_EQ(tagInput->getMode(), 1);
    EXPECT_EQ(tagInput->getToControl(), 3);
    EXPECT_TRUE(started().empty());
    browser_->closeTagInputScreen();

    // Inside a sync folder no tag input is asked for.
    destination->setStorageFolder('5');
    // The clipboard and the upload setting '1' are unchanged since the last paste. Only the
    // destination's storage folder differs, and that alone makes the upload start at once, with
    // the one path.
    EXPECT_EQ(browser_->pasteClipboard(3, nullptr, destination.get()), 0);
    EXPECT_EQ(browser_->tagInputScreen(), nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return browser_->gate->startedCount() == 1; }));
    EXPECT_EQ(started().front(), "upload: 宛先 paths=1 tags=");
}

// Needs no browser window, only the system clipboard. Each case is read twice: decoded has the
// percent escapes resolved, raw leaves them as they are, and both drop a folder's closing slash.
TEST(BrowserPasteboard, FileUrlsOnTheClipboard) {
    const struct {
        const char* what;
        // A function and not a ready object, because the clipboard takes ownership of what it is
        // given; each case builds its data only when its turn comes.
        std::function<QMimeData*()> content;
        bool exists;
        std::vector<std::string> decoded;
        std::vector<std::string> raw;
    } cases[] = {
        {"a folder and a file",
         [] {
             auto* data = new QMimeData;
             data->setUrls({QUrl("file:///home/u/a%20b/"), QUrl("file:///home/u/%E5%86%99.txt")});
             return data;
         },
         true,
         {"/home/u/a b", "/home/u/写.txt"},
         {"/home/u/a%20b", "/home/u/%E5%86%99.txt"}},
        {"web addresses are no files",
         [] {
             auto* data = new QMimeData;
             data->setUrls({QUrl("https://example.com/x")});
             return data;
         },
         false,
         {},
         {}},
        {"GNOME's copied files",
         [] {
             auto* data = new QMimeData;
             // The word cut is no path and does not appear in the results. %23 becomes # in the
             // decoded list only.
             data->setData(QVDPasteboard::kGnomeCopiedFilesType, "cut\nfile:///x/y\nfile:///x/z%23/\n");
             return data;
         },
         true,
         {"/x/y", "/x/z#"},
         {"/x/y", "/x/z%23"}},
        {"only this machine's absolute paths",
         [] {
             auto* data = new QMimeData;
             // Six addresses go in and three paths come out. The host localhost counts as this
             // machine in either spelling, while the server share, the relative path and the path
             // with an encoded zero byte are left out. The root stays "/" although other closing
             // slashes are removed.
             data->setUrls({QUrl("file://localhost/tmp/x"), QUrl("file://LocalHost/tmp/y%20z/"),
                            QUrl("file://server/share/x"), QUrl("file:y"), QUrl("file:///tmp/a%00b"),
                            QUrl("file:///")});
             return data;
         },
         true,
         {"/tmp/x", "/tmp/y z", "/"},
         {"/tmp/x", "/tmp/y%20z", "/"}},
        {"another machine's share and a relative path",
         [] {
             auto* data = new QMimeData;
             // Both addresses are dropped, which leaves no path at all, so the result is the same
             // as for a clipboard without files.
             data->setUrls({QUrl("file://server/share/x"), QUrl("file:y")});
             return data;
         },
         false,
         {},
         {}},
        {"text only",
         [] {
             auto* data = new QMimeData;
             // Plain text is not taken for a file, even when it looks like an absolute path.
             data->setText("/home/u/a");
             return data;
         },
         false,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::clipboard()->setMimeData(c.content());
        EXPECT_EQ(QVDPasteboard::filePathExists(), c.exists);
        const auto decoded = QVDPasteboard::getFilePathListWithDecodeFlg(true);
        const auto raw = QVDPasteboard::getFilePathListWithDecodeFlg(false);
        // Checked on its own because value_or below turns a missing list into an empty one, which
        // would hide the difference between the two.
        EXPECT_EQ(decoded.has_value(), c.exists);
        EXPECT_EQ(decoded.value_or(std::vector<std::string>()), c.decoded);
        EXPECT_EQ(raw.value_or(std::vector<std::string>()), c.raw);
    }
    QVDPasteboard::clear();
    EXPECT_FALSE(QVDPasteboard::filePathExists());
}

// ---- context menus --------------------------------------------------------------------------

TEST_F(BrowserScreensMenusTest, FileListMenuFollowsTheRules) {
    // These are the browser's own actions, and makeRightClickMenu changes them in place. After
    // each change of selection, clipboard or licence the menu has to be made again before its
    // state is checked.
    const BrowserMenus& m = browser_->menus;
    // Reads the visibility flag of the action itself, which can be tested without opening the
    // menu.
    auto shown = [](QAction* action) { return action->isVisible(); };
    // Nothing selected in my folder: new folder and Office new; paste only
    // once something may go there; no generation download.
    listMyFolder({{"a", false}, {"b", true}}, {});
    records_.login.setOfficeLicense('1');
    ASSERT_EQ(browser_->makeRightClickMenu(browser_->views.arrayController, m), 0);
    EXPECT_TRUE(m.tmiCreateFolder->isEnabled());
    EXPECT_TRUE(m.tmiOffice->isEnabled());
    EXPECT_TRUE(m.tmiOfficeNew->isEnabled());
    EXPECT_FALSE(m.tmiPaste->isEnabled());
    EXPECT_FALSE(shown(m.tmiGenerationDownload));
    EXPECT_FALSE(shown(m.tmiRestore));
    EXPECT_TRUE(shown(m.tss5));
    EXPECT_FALSE(shown(m.tssSyncFolder));

    // A copy of "a": paste into the folder is offered; a cut of the folder
    // "b" may not go into itself.
    listMyFolder({{"a", false}, {"b", true}}, {0});
    ASSERT_EQ(browser_->copyInFileList(browser_->views.arrayController), 0);
    // Listed again without a selection, so that the menu is made for the folder itself and paste
    // would go there. The clipboard keeps the copy of a.
    listMyFolder({{"a", false}, {"b", true}}, {});
    browser_->makeRightClickMenu(browser_->views.arrayController, m);
    EXPECT_TRUE(m.tmiPaste->isEnabled());
    listMyFolder({{"a", false}, {"b", true}}, {1});
    ASSERT_EQ(browser_->cutInFileList(browser_->views.arrayController), 0);
    // With b still selected, b is both the folder that was cut and the place to paste into, so
    // paste goes off. Rename is on because exactly one item is selected.
    browser_->makeRightClickMenu(browser_->views.arrayController, m);
    EXPECT_FALSE(m.tmiPaste->isEnabled());
    EXPECT_TRUE(m.tmiRename->isEnabled());

    // A file and a folder: no preview, rename or auto-delete setting; copy,
    // cut, tags, delete and download stay.
    listMyFolder({{"a", false}, {"b", true}}, {0, 1});
    browser_->makeRightClickMenu(browser_->views.arrayController, m);
    for (QAction* on : {m.tmiCopy, m.tmiCut, m.tmiTagSettings, m.tmiDelete, m.tmiDownload}) {
        EXPECT_TRUE(on->isEnabled()) << on->text().toStdString();
    }
    for (QAction* off : {m.tmiPreview, m.tmiRename, m.tmiAutoDeleteSetting}) {
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
    }
    // An administrator on plan '1' sees the auto-delete setting.
    EXPECT_TRUE(shown(m.tmiAutoDeleteSetting));
    EXPECT_TRUE(shown(m.tss4));

    // The picture of the menu.
    m.cmsRightClickMenu->popup(QPoint(0, 0));
    // popup() returns without waiting for a choice, unlike exec(), so the test can go on; the menu
    // must be visible before it is drawn.
    ASSERT_TRUE(test::spinUntil([&] { return m.cmsRightClickMenu->isVisible(); }, 2000));
    test::renderShot(m.cmsRightClickMenu, "browser_context_menu");
    m.cmsRightClickMenu->hide();

    // Without an Office licence the Office entry is disabled.
    records_.login.setOfficeLicense('0');
    browser_->makeRightClickMenu(browser_->views.arrayController, m);
    EXPECT_FALSE(m.tmiOffice->isEnabled());
}

TEST_F(BrowserScreensMenusTest, TreeMenuOfARootFolder) {
    const BrowserMenus& m = browser_->menus;
    // A single node is enough, because the menu is made from the node and not from a tree view.
    // Children added below belong to this node, so pointers to them are valid as long as it lives.
    QVDTreeNode root;
    auto myFolder = record("my", true);
    myFolder->copy(&records_.myFolder);
    myFolder->setStorageSubFolder('9');
    root.setFileData(myFolder.get());
    // A root has no parent folder: no copy or cut; paste only with
    // something to paste.
    ASSERT_EQ(browser_->makeTreeRightClickMenu(&root, m), 0);
    EXPECT_FALSE(m.tmiTreeCopy->isEnabled());
    EXPECT_FALSE(m.tmiTreeCut->isEnabled());
    EXPECT_FALSE(m.tmiTreePaste->isEnabled());
    EXPECT_TRUE(m.tmiTreePaste->isVisible());

    // A folder copied from the list may be pasted on the root.
    listMyFolder({{"a", true}}, {0});
    ASSERT_EQ(browser_->copyInFileList(browser_->views.arrayController), 0);
    browser_->makeTreeRightClickMenu(&root, m);
    EXPECT_TRUE(m.tmiTreePaste->isEnabled());

    // A child node of my folder: copy and cut as an item of my folder.
    auto* child = root.addChild(std::make_unique<QVDTreeNode>());
    child->setFileData(record("a", true).get());
    browser_->makeTreeRightClickMenu(child, m);
    EXPECT_TRUE(m.tmiTreeCopy->isEnabled());
    EXPECT_TRUE(m.tmiTreeCut->isEnabled());
    // Pasting the copied folder into itself is allowed, a cut of it is not.
    EXPECT_TRUE(m.tmiTreePaste->isEnabled());
    ASSERT_EQ(browser_->cutInOnlineStorage(child), 0);
    EXPECT_EQ(browser_->clipboardSourceControl(), 1);
    // The parent comes from the node above the child. The root node has none, which is why it
    // could be neither copied nor cut above.
    EXPECT_NE(browser_->clipboardSourceParent(), nullptr);
    browser_->makeTreeRightClickMenu(child, m);
    EXPECT_FALSE(m.tmiTreePaste->isEnabled());
}

// The tree menu by the kind of node, the login and the clipboard: always
// the three items (the menu has nothing else), copy and cut as for the node
// selected in its parent folder, paste as for the node's folder.
TEST_F(BrowserScreensMenusTest, TreeMenuItemsFollowTheRulesForNodeLoginAndClipboard) {
    const BrowserMenus& m = browser_->menus;
    auto myFolder = record("my", true);
    myFolder->copy(&records_.myFolder);
    myFolder->setStorageSubFolder('9');
    QVDTreeNode myRoot;
    myRoot.setFileData(myFolder.get());
    QVDTreeNode* inMyFolder = myRoot.addChild(std::make_unique<QVDTreeNode>());
    inMyFolder->setFileData(record("a", true).get());
    QVDTreeNode groupRoot;
    groupRoot.setFileData(&records_.groupFolder);
    // record() gives an id path below my folder, so it is replaced with one below the group
    // folder. The view-only record gets its own tag, gv, so that the two siblings have different
    // ids.
    auto shared = [&](bool viewOnly) {
        auto data = record(viewOnly ? "gv" : "g", true);
        data->setFileIdPath(("//" + idOf("group") + "/" + idOf(viewOnly ? "gv" : "g")).c_str());
        data->setViewOnly(viewOnly);
        return data;
    };
    QVDTreeNode* inGroup = groupRoot.addChild(std::make_unique<QVDTreeNode>());
    inGroup->setFileData(shared(false).get());
    QVDTreeNode* viewOnlyInGroup = groupRoot.addChild(std::make_unique<QVDTreeNode>());
    viewOnlyInGroup->setFileData(shared(true).get());

    // Authority '0' is the administrator and '1' the user. Paste is expected only where a folder
    // was copied and the target lies in my folder or is its root; the last row shows that a filled
    // clipboard alone is not enough.
    const struct {
        const char* what;
        QVDTreeNode* node;
        char authority, plan;
        bool folderCopied;
        bool copy, cut, paste;
    } cases[] = {
        {"no node", nullptr, '0', '1', true, false, false, false},
        {"my folder's root", &myRoot, '0', '1', false, false, false, false},
        {"my folder's root, a folder copied", &myRoot, '0', '1', true, false, false, true},
        {"folder in my folder, administrator", inMyFolder, '0', '1', false, true, true, false},
        {"folder in my folder, user on plan 2", inMyFolder, '1', '2', false, true, true, false},
        {"folder in my folder, a folder copied", inMyFolder, '0', '1', true, true, true, true},
        {"group folder's folder, administrator", inGroup, '0', '1', false, true, true, false},
        {"group folder's view-only folder, user", viewOnlyInGroup, '1', '1', false, false, false, false},
        {"group folder's view-only folder, user, a folder copied", viewOnlyInGroup, '1', '1', true, false, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        records_.login.setAuthority(c.authority);
        records_.login.setPlan(c.plan);
        // Cleared in each pass, so that a folder copied for an earlier case cannot enable paste in
        // one that expects an empty clipboard.
        browser_->clearClipboard();
        if (c.folderCopied) {
            listMyFolder({{"c", true}}, {0});
            ASSERT_EQ(browser_->copyInFileList(browser_->views.arrayController), 0);
        }
        // All actions are hidden first, so finding them visible afterwards proves that the call
        // shows them itself, also for no node, and that the state is not left over from the
        // previous case.
        for (QAction* action : m.cmsTreeRightClickMenu->actions()) action->setVisible(false);
        ASSERT_EQ(browser_->makeTreeRightClickMenu(c.node, m), 0);
        for (QAction* action : m.cmsTreeRightClickMenu->actions()) EXPECT_TRUE(action->isVisible());
        // Separators are actions too, so a size of 3 also rules out any separator in this menu.
        EXPECT_EQ(m.cmsTreeRightClickMenu->actions().size(), 3);
        EXPECT_EQ(m.tmiTreeCopy->isEnabled(), c.copy);
        EXPECT_EQ(m.tmiTreeCut->isEnabled(), c.cut);
        EXPECT_EQ(m.tmiTreePaste->isEnabled(), c.paste);
    }
}

TEST_F(BrowserScreensMenusTest, OnlineEditingOpensOnlyServiceHttpsAddresses) {
    const std::string id = idOf("doc");
    // The first two rows each lack one of the two texts and give 9005. The others have both and
    // are refused for the address with 1202: a scheme other than https, or https without a host.
    const struct {
        const char* url;
        const char* fileId;
        int result;
    } cases[] = {
        {"", id.c_str(), 9005},
        {"https://edit.example.com/doc", "", 9005},
        {"http://edit.example.com/doc", id.c_str(), 1202},
        {"file:///etc/passwd", id.c_str(), 1202},
        {"https:///no-host", id.c_str(), 1202},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(browser_->openBrowser(c.url, c.fileId, '1'), c.result);
        // A refused call must leave no entry behind, so the list is still empty when closeBrowser
        // is called after the loop, which then returns 0 with nothing to close.
        EXPECT_EQ(browser_->browserList()->getCount(), 0);
    }
    EXPECT_EQ(browser_->closeBrowser(), 0);
}

// ---- the auto-delete settings chain ------------------------------------------------------------

TEST_F(BrowserScreensMenusTest, AutoDeleteScreensCarryTheValuesBackAndForth) {
    test::ScreenLog log;
    // Holds one entry per form, so when form 87 or 88 opens a second time the steps work with the
    // newer window.
    std::map<int, std::weak_ptr<RecordingChild>> made;
    for (int form : {87, 88, 89, 90}) test::registerRecordingChild(form, 0, &log, &made);
    // Answers the modal screens in turn: each step sees the screen of its
    // form and closes it.
    using Step = std::pair<int, std::function<void(RecordingChild&)>>;
    std::vector<Step> steps;
    size_t done = 0;
    std::function<void(size_t)> answer = [&](size_t index) {
        // The index is captured by value because this runs later, when the call that set it up has
        // returned; the steps and the counter are captured by reference and shared by the whole
        // chain.
        test::answerNextModal([&, index](QWidget* modal) {
            auto screen = made[steps[index].first].lock();
            ASSERT_NE(screen, nullptr) << steps[index].first;
            EXPECT_EQ(screen->window(), modal);
            // The next answer is prepared before this step closes its screen, because closing
            // leads to the next modal screen and nothing could answer it otherwise.
            if (index + 1 < steps.size()) answer(index + 1);
            steps[index].second(*screen);
            ++done;
        });
    };
    auto run = [&](std::vector<Step> chain, QVDArrayController* list) {
        steps = std::move(chain);
        done = 0;
        // Prepared before the call below, because the first screen is modal and has to find its
        // answer waiting.
        answer(0);
        EXPECT_EQ(browser_->autoDeleteFolderPath(list), 0);
        // The counter goes up only after a step has returned, so this waits until the last screen
        // has been dealt with and not merely opened.
        EXPECT_TRUE(test::spinUntil([&] { return done == steps.size(); }, 5000));
    };

    // Nothing selected: nothing opens.
    listMyFolder({{"a", false}, {"b", true}}, {});
    EXPECT_EQ(browser_->autoDeleteFolderPath(browser_->views.arrayController), 0);
    // No recording window was created for any of the four forms, so the call returned 0 without
    // opening one.
    EXPECT_TRUE(made.empty());

    // A folder: settings, confirmation, back to the settings with the
    // values entered, confirmation again, set: the list reloads.
    listMyFolder({{"b", true}, {"a", false}}, {0, 1});
    const QVariantMap values{{QStringLiteral("days"), 30}};
    run({{87,
          [&](RecordingChild& s) {
              // Both rows are selected, but only the folder b reaches the settings; the file a is
              // left out.
              EXPECT_EQ(test::namesOf(s.params.items), "b");
              EXPECT_TRUE(s.params.autoDeleteSetData.isEmpty());
              s.outcome.autoDeleteSetData = values;
              s.outcome.autoDeleteMailNotice = '1';
              // The second value names the form to open next: 88 for the confirmation, 87 to go
              // back, 0 to end the chain. With true as the first value, as in the last step of
              // this test, the browser closes.
              s.finish(false, 88);
          }},
         {88,
          [&](RecordingChild& s) {
              EXPECT_EQ(s.params.autoDeleteSetData, values);
              EXPECT_EQ(s.params.autoDeleteMailNotice, '1');
              // This step sets no outcome of its own, yet the settings opened next must show the
              // same values, so going back may not lose what was entered.
              s.finish(false, 87);
          }},
         {87,
          [&](RecordingChild& s) {
              EXPECT_EQ(s.params.autoDeleteSetData, values);
              EXPECT_EQ(s.params.autoDeleteMailNotice, '1');
              s.outcome.autoDeleteSetData = values;
              s.outcome.autoDeleteMailNotice = '1';
              s.finish(false, 88);
          }},
         {88,
          [&](RecordingChild& s) {
              s.outcome.isAutoDeleteSet = true;
              s.finish(false, 0);
          }}},
        browser_->views.arrayController);
    // Each close comes before the next open, so the screens follow one another and are never
    // stacked.
    EXPECT_EQ(log, (test::ScreenLog{"open:87", "close:87", "open:88", "close:88", "open:87", "close:87", "open:88",
                                    "close:88"}));
    ASSERT_TRUE(test::spinUntil([&] { return browser_->gate->startedCount() == 1; }));
    // A search from the end limited to position 0 tests whether the text starts with "fileList: ";
    // what follows is not compared.
    EXPECT_EQ(started().front().rfind("fileList: ", 0), 0u);
    ASSERT_TRUE(test::spinUntil([&] { return !browser_->workers()->fileList.busy; }));

    // Files: their settings with the thumbnails, then the confirmation,
    // where the session ends: the browser closes with form 5.
    log.clear();
    // With files only, the chain uses forms 89 and 90 in place of 87 and 88, and both files are
    // passed on.
    listMyFolder({{"a", false}, {"c", false}}, {0, 1});
    const QVariantList pictures{QStringLiteral("thumb-a")};
    run({{89,
          [&](RecordingChild& s) {
              EXPECT_EQ(test::namesOf(s.params.items), "a,c");
              s.outcome.autoDeleteSetData = values;
              s.outcome.imageList = pictures;
              s.finish(false, 90);
          }},
         {90,
          [&](RecordingChild& s) {
              // The pictures set as the outcome of form 89 must arrive as parameters of form 90,
              // in the same way as the settings values did for folders.
              EXPECT_EQ(s.params.imageList, pictures);
              EXPECT_EQ(test::namesOf(s.params.items), "a,c");
              s.finish(true, 5);
          }}},
        browser_->views.arrayController);
    EXPECT_TRUE(test::spinUntil([&] { return browser_->isClosed(); }, 2000));
    EXPECT_EQ(log, (test::ScreenLog{"open:89", "close:89", "open:90", "close:90"}));
    // The 5 handed to finish() is kept as the form to open after the browser has closed.
    EXPECT_EQ(browser_->getOpenFormId(), 5);
    // The registered windows refer to log and made, which are local to this test, so the factories
    // must be emptied before it returns.
    ChildScreenFactories::shared().clear();
}

}  // namespace
}  // namespace tenmori
