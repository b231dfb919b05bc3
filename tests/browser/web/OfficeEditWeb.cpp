// Online editing from the storage browser, in the whole client logged in to
// the stand-in, with real editor windows (the web engine under the offscreen
// platform): the edit request, the editor window and its page, the monitor
// that refreshes the list once the editor closes, and the refusals.
#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <string>
#include <vector>

#include "browser/BrowserFixtures.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "common/WebEngineProgram.h"
#include "core/BrowserList.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "ui/ModalDriver.h"
#include "ui/QVDArrayController.h"
#include "ui/web/QVDBrowserWindow.h"

namespace tenmori {
namespace {

// The browser with its list filled by the test and its item refreshes
// recorded (the item loader is another area's).
class EditingBrowser : public test::TestBrowserWindow {
public:
    std::vector<std::string> refreshedItems;

    int asyncFileListItem(const char* fileId) override {
        refreshedItems.push_back(fileId != nullptr ? fileId : "");
        return kOk;
    }

    // Shows `items` as the listing of `folder` and selects row `selected`
    // (-1: none).
    void show(const FileData& folder, const std::vector<test::Item>& items, int selected) {
        if (m_p_cFileListFileData == nullptr) m_p_cFileListFileData = std::make_unique<FileData>();
        m_p_cFileListFileData->copy(&folder);
        FileList list;
        for (const test::Item& item : items) list.addFileData(item.make().get());
        ImageList large;
        ImageList small;
        initFileListImageList(&large, &small);
        dispFileList(views.arrayController, views.lvIconFileList, views.lvListFileList, views.tableViewFileList,
                     views.btnDispIcon, views.btnDispList, &list, 0, &large);
        if (selected >= 0) views.arrayController->setSelectionIndexes({selected});
    }
    void listAnotherFolder() { m_p_cFileListFileData->setFileId("d0000000000000000000000000000000"); }
};

class OfficeEditTest : public test::ServiceFixture {
protected:
    // The client with the browser above, logged in.
    void logIn() {
        client_ = std::make_unique<test::LoggedInClient>(false);
        svc().clearRequests();
        client_->services.forms->set(kFormFolderList, [] { return makeShared<EditingBrowser>(); });
        client_->logIn();
        browser_ = dynamic_cast<EditingBrowser*>(client_->browser());
        ASSERT_NE(browser_, nullptr);
        myFolder_.copy(client_->app->records().myfolderData.get());
    }
    void TearDown() override {
        client_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A document stored in my folder under a service-like id, shown in the
    // list and selected.
    std::string storeAndShow(const std::string& name, const std::string& tag) {
        const std::string id = test::idOf(tag);
        svc().withState([&](fake::ServiceState& s) {
            s.addFileWithId(myFolder_.getFileId(), id, name, "content");
            return 0;
        });
        test::Item item;
        item.id = id;
        item.name = name;
        item.folder = false;
        browser_->show(myFolder_, {item}, 0);
        return id;
    }

    size_t editRequests(const std::string& id) {
        size_t n = 0;
        for (const auto& request : svc().requests()) {
            if (request.method == "GET" && request.path == "/service/qvd/office/edit/" + id) ++n;
        }
        return n;
    }
    bool editDone() {
        return test::spinUntil([&] { return !browser_->workers()->officeFileEdit.busy; }, 15000);
    }
    // One tick of the monitor.
    void tick() { client_->clock.advance(1000); }

    static fake::Fault editAnswer(const std::string& url, const std::string& reEdit = "0") {
        fake::Fault fault;
        fault.status = 200;
        std::string escaped;
        for (char ch : url) escaped += ch == '&' ? std::string("&amp;") : std::string(1, ch);
        fault.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n<edit_url>" + escaped +
                     "</edit_url>\n<nickname>someone</nickname>\n<re_edit_propriety>" + reEdit +
                     "</re_edit_propriety>\n</response>\n";
        return fault;
    }

    std::unique_ptr<test::LoggedInClient> client_;
    EditingBrowser* browser_ = nullptr;
    FileData myFolder_;
};

// Editing opens the edit page in an editor window; closing it refreshes the
// edited item (documents edited in place) or reloads the list, unless the
// list shows another folder by then.
TEST_F(OfficeEditTest, TheEditorOpensItsPageAndClosingItRefreshes) {
    struct Case {
        const char* name;
        const char* editType;
        char updateType;
        bool leaveFolder;
        const char* refreshed;  // "item", "list" or "nothing"
    };
    const Case cases[] = {
        {"Report.DOCX", "0", '2', false, "item"},
        {"Sheet.xls", "0", '1', false, "list"},
        {"Report.docx", "1", '1', false, "list"},
        {"Slides.pptm", "0", '2', true, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" type ") + c.editType);
        logIn();
        const std::string id = storeAndShow(c.name, "a1b2c3");
        // A second request while one runs is dropped.
        EXPECT_EQ(browser_->asyncOfficeFileEdit(id.c_str(), c.editType), 0);
        EXPECT_EQ(browser_->asyncOfficeFileEdit(id.c_str(), c.editType), 0);
        ASSERT_TRUE(editDone());
        EXPECT_EQ(editRequests(id), 1u);
        EXPECT_TRUE(client_->prompter.codes().empty());

        BrowserList* list = browser_->browserList();
        ASSERT_EQ(list->getCount(), 1);
        BrowserData* entry = list->getBrowserData(0);
        EXPECT_EQ(std::string(entry->getFileId()), id);
        EXPECT_EQ(std::string(entry->getParentFolderId()), myFolder_.getFileId());
        EXPECT_EQ(entry->getListUpdateType(), c.updateType);
        QVDBrowserWindow* editor = browser_->editorWindow(entry);
        ASSERT_NE(editor, nullptr);
        auto* editorView = qobject_cast<QWebEngineView*>(editor->view());
        ASSERT_NE(editorView, nullptr);
        EXPECT_EQ(editorView->page()->requestedUrl().toString().toStdString(),
                  svc().baseUrl() + "/office/open?edit_type=" + c.editType + "&file_id=" + id);
        // The engine fetched the stand-in's page (trusting its test CA).
        EXPECT_TRUE(QTest::qWaitFor([&] { return editorView->title() == QString::fromUtf8(c.name); }, 30000))
            << editorView->title().toStdString();
        if (std::string(c.name) == "Report.DOCX") test::renderShot(editor->view(), "office_editor_window");

        // Open editors are left alone.
        tick();
        EXPECT_EQ(list->getCount(), 1);
        const size_t listingsBefore = browser_->gate->startedCount();
        if (c.leaveFolder) browser_->listAnotherFolder();
        const QPointer<QWidget> view = editor->view();
        editor->terminate();
        tick();
        EXPECT_EQ(list->getCount(), 0);
        // The closed editor is let go, its view with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull());
        // A reload starts the listing worker, which reports from its thread.
        const bool reloaded = test::spinUntil([&] { return browser_->gate->startedCount() > listingsBefore; },
                                              std::string(c.refreshed) == "list" ? 10000 : 300);
        if (std::string(c.refreshed) == "item") {
            EXPECT_EQ(browser_->refreshedItems, std::vector<std::string>{id});
            EXPECT_FALSE(reloaded);
        } else if (std::string(c.refreshed) == "list") {
            EXPECT_TRUE(browser_->refreshedItems.empty());
            EXPECT_TRUE(reloaded);
        } else {
            EXPECT_TRUE(browser_->refreshedItems.empty());
            EXPECT_FALSE(reloaded);
        }
        EXPECT_FALSE(browser_->isClosed());
        client_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two editors are watched apart: closing one refreshes only for that one.
TEST_F(OfficeEditTest, TwoEditorsAreWatchedApart) {
    logIn();
    const std::string first = storeAndShow("One.docx", "0001");
    ASSERT_EQ(browser_->asyncOfficeFileEdit(first.c_str(), "0"), 0);
    ASSERT_TRUE(editDone());
    const std::string second = storeAndShow("Two.docx", "0002");
    ASSERT_EQ(browser_->asyncOfficeFileEdit(second.c_str(), "0"), 0);
    ASSERT_TRUE(editDone());
    BrowserList* list = browser_->browserList();
    ASSERT_EQ(list->getCount(), 2);
    browser_->editorWindow(list->getBrowserData(1))->terminate();
    tick();
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(std::string(list->getBrowserData(0)->getFileId()), first);
    EXPECT_EQ(browser_->editorWindow(list->getBrowserData(0))->windowCount(), 1);
    EXPECT_EQ(browser_->refreshedItems, std::vector<std::string>{second});
    // The browser closing closes the editors of its session.
    QVDBrowserWindow* remaining = browser_->editorWindow(list->getBrowserData(0));
    QSignalSpy closed(remaining, &QVDBrowserWindow::closed);
    browser_->closeSelf();
    EXPECT_EQ(closed.count(), 1);
}

// What the edit request ends in when the service refuses or answers an
// address that is not opened: the message shown, the exclusive-control
// screen, and no editor window.
TEST_F(OfficeEditTest, RefusalsAndAddressesThatAreNotOpened) {
    struct Case {
        const char* what;
        std::string url;            // the answered edit address ("" the stand-in's own)
        const char* refusalReEdit;  // another user edits, with this re-edit value (null: nobody)
        std::vector<int> shown;
        bool exclusiveScreen;
    };
    const std::string base = svc().baseUrl();
    const Case cases[] = {
        {"no file id", base + "/office/open?edit_type=0&id=abc", nullptr, {kErrSystem}, false},
        {"file id in capitals", base + "/office/open?x=1&file_id=ABC", nullptr, {kErrSystem}, false},
        {"plain http",
         "http://" + svc().hostPort() + "/office/open?a=1&file_id=abc",
         nullptr,
         {kErrBrowserLaunch},
         false},
        {"another host", "https://elsewhere.invalid/office/open?a=1&file_id=abc", nullptr, {kErrBrowserLaunch}, false},
        {"edited by another, copy offered", "", "0", {}, true},
        {"edited by another, no copy", "", "1", {kErrSystem}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logIn();
        const std::string id = storeAndShow("Memo.docx", "beef");
        if (c.refusalReEdit != nullptr) {
            svc().withState([&](fake::ServiceState& s) {
                s.office.editingBy[id] = "Other User";
                s.office.refusalReEdit = c.refusalReEdit;
                return 0;
            });
        } else {
            svc().injectFault("/service/qvd/office/edit/.*", 1, editAnswer(c.url));
        }
        client_->prompter.clear();
        // The exclusive-control screen runs modally: it asks for a copy.
        ChildScreenParams shownWith;
        bool screenShown = false;
        if (c.exclusiveScreen) {
            test::answerNextModal([&](QWidget*) {
                auto screen = client_->children.screen(30);
                if (screen == nullptr) return;
                screenShown = true;
                shownWith = screen->params;
                svc().withState([&](fake::ServiceState& s) {
                    s.office.editingBy.clear();
                    return 0;
                });
                screen->outcome.proceed = true;
                screen->outcome.fileId = id;
                screen->finish(false, 0);
            });
        }
        ASSERT_EQ(browser_->asyncOfficeFileEdit(id.c_str(), "0"), 0);
        ASSERT_TRUE(editDone());
        client_->settle();
        EXPECT_EQ(client_->prompter.codes(), c.shown);
        EXPECT_EQ(browser_->workers()->officeFileEdit.errorCode, 0);
        EXPECT_EQ(screenShown, c.exclusiveScreen);
        if (c.exclusiveScreen) {
            EXPECT_EQ(shownWith.fileId, id);
            EXPECT_EQ(shownWith.nickname, "Other User");
            // The copy is edited with edit type "1" and reloads the list later.
            ASSERT_TRUE(test::spinUntil([&] { return editRequests(id) == 2; }));
            ASSERT_TRUE(test::spinUntil([&] { return browser_->browserList()->getCount() == 1; }));
            EXPECT_EQ(browser_->browserList()->getBrowserData(0)->getListUpdateType(), '1');
            std::string lastEdit;
            for (const auto& request : svc().requests()) {
                if (request.path == "/service/qvd/office/edit/" + id) lastEdit = request.query;
            }
            EXPECT_NE(lastEdit.find("edit_type=1"), std::string::npos) << lastEdit;
        } else {
            EXPECT_EQ(browser_->browserList()->getCount(), 0);
            EXPECT_EQ(client_->children.screen(30), nullptr);
        }
        EXPECT_FALSE(browser_->isClosed());
        client_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The office menu: "new" opens the new-document screen for the listed
// folder and edits the document it made; "edit" edits the selected file.
TEST_F(OfficeEditTest, TheOfficeMenuCreatesAndEdits) {
    logIn();
    const std::string made = storeAndShow("New.docx", "0ee1");
    ChildScreenParams newWith;
    test::answerNextModal([&](QWidget*) {
        auto screen = client_->children.screen(29);
        if (screen == nullptr) return;
        newWith = screen->params;
        screen->outcome.proceed = true;
        screen->outcome.fileId = made;
        screen->finish(false, 0);
    });
    browser_->menus.tmiOfficeNew->trigger();
    EXPECT_EQ(newWith.fileId, myFolder_.getFileId());
    ASSERT_TRUE(test::spinUntil([&] { return editRequests(made) == 1; }));
    ASSERT_TRUE(editDone());
    ASSERT_TRUE(test::spinUntil([&] { return browser_->browserList()->getCount() == 1; }));
    EXPECT_EQ(std::string(browser_->browserList()->getBrowserData(0)->getFileId()), made);

    const std::string selected = storeAndShow("Plan.xlsx", "0ee2");
    browser_->menus.tmiOfficeEdit->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return editRequests(selected) == 1; }));
    ASSERT_TRUE(editDone());
    ASSERT_EQ(browser_->browserList()->getCount(), 2);
    EXPECT_EQ(browser_->browserList()->getBrowserData(1)->getListUpdateType(), '2');
    EXPECT_TRUE(client_->prompter.codes().empty());
}

// A refusal that ends the session: the session is logged out on the
// service, the code shown and the browser closed.
TEST_F(OfficeEditTest, ASessionEndingRefusalClosesTheBrowser) {
    logIn();
    const std::string id = storeAndShow("Memo.docx", "5e55");
    fake::Fault refusal;
    refusal.status = 401;
    refusal.errorCode = 67;
    svc().injectFault("/service/qvd/office/edit/.*", 1, refusal);
    ASSERT_EQ(browser_->asyncOfficeFileEdit(id.c_str(), "0"), 0);
    ASSERT_TRUE(test::spinUntil([&] { return client_->browser() == nullptr; }));
    EXPECT_EQ(client_->prompter.codes(), std::vector<int>{kErrAccountSuspended});
    size_t logouts = 0;
    for (const auto& request : svc().requests()) {
        if (request.method == "DELETE" && request.path == "/service/qvd/login") ++logouts;
    }
    EXPECT_EQ(logouts, 1u);
    browser_ = nullptr;  // gone with the window
}

}  // namespace
}  // namespace tenmori
