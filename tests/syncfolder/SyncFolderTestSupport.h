#pragma once

// What the sync-folder tests share: the whole client logged in to the
// stand-in's sample account with the real browser listing the sync-folder
// root and the real sync-folder screens registered, and a script that
// drives the modal screens from inside their modal runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "common/EventWait.h"
#include "core/FileData.h"
#include "core/Messages.h"
#include "fakeservice/FakeService.h"
#include "protocol/ServiceFixture.h"
#include "syncfolder/QVDZARM0100WindowController.h"
#include "syncfolder/ScreenScript.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori::test {

// The decoded values of one key of a form body, in order.
inline std::vector<std::string> formValues(const std::string& body, const std::string& key) {
    auto decode = [](QString text) {
        return QUrl::fromPercentEncoding(text.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8()).toStdString();
    };
    std::vector<std::string> values;
    for (const QString& pair : QString::fromStdString(body).split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals >= 0 && decode(pair.left(equals)) == key) values.push_back(decode(pair.mid(equals + 1)));
    }
    return values;
}

// The login ids of the members, comma-separated.
inline std::string loginIdsOf(const SyncFolderMemberList& members) {
    std::string ids;
    for (const SyncFolderMember& member : members) ids += (ids.empty() ? "" : ",") + member.loginId;
    return ids;
}

// Clicks a button as a person does (only when it is enabled and shown).
inline void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled() && button->isVisible()) << button->text().toStdString();
    button->click();
}

// The stand-in of the suite with the whole client logged in, the browser
// listing the sync-folder root, and the sync-folder screens as the
// executable registers them.
class SyncFolderFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        startClient();
    }

    void TearDown() override { client_.reset(); }

    // A client of its own (the one before ends first) logged in to a fresh
    // sample account, its browser listing the sync-folder root.
    void startClient() {
        client_.reset();
        client_ = std::make_unique<LoggedInClient>(false);
        client_->realWorkers = {"fileList"};
        client_->logIn();
        ASSERT_NE(browser(), nullptr);
        registerSyncFolderBrowserScreens(ChildScreenFactories::shared());
        for (int key : {browser::kScreenSyncFolderCreate, browser::kScreenSyncFolderChange,
                        browser::kScreenSyncFolderDelete, browser::kScreenSyncFolderDetail}) {
            const ChildScreenFactory* registered = ChildScreenFactories::shared().find(key);
            if (registered == nullptr) continue;
            ChildScreenFactory recorded = *registered;
            recorded.make = [this, key, make = registered->make] {
                std::shared_ptr<QVDExWindowController> screen = make();
                made_[key] = screen;
                return screen;
            };
            ChildScreenFactories::shared().set(key, recorded);
        }
        listSyncRoot();
    }

    TestBrowserWindow* browser() const { return client_->browser(); }
    // The stand-in's account id of a login id.
    static std::string accountIdOf(const char* loginId) {
        std::string id;
        svc().withState([&](fake::ServiceState& s) {
            id = s.findAccountByLoginId(loginId)->accountId;
            return 0;
        });
        return id;
    }
    RecordingPrompter& prompter() { return client_->prompter; }
    const ClientRecords& records() const { return client_->app->records(); }

    // The last screen the browser made for the key, while it lives.
    template <class Screen>
    std::shared_ptr<Screen> made(int key) const {
        auto it = made_.find(key);
        return it == made_.end() ? nullptr : std::dynamic_pointer_cast<Screen>(it->second.lock());
    }
    std::shared_ptr<QVDZARM0100WindowController> creation() const {
        return made<QVDZARM0100WindowController>(browser::kScreenSyncFolderCreate);
    }

    // Runs the browser's menu item with the script inside the modal runs of
    // its screens; returns when every screen has gone and the browser has
    // reacted.
    void runMenu(ScreenScript& script, void (QVDFolderListWindowController::*item)()) {
        script.run([&] { (browser()->*item)(); });
        EXPECT_TRUE(script.done()) << script.failure();
        EXPECT_TRUE(spinUntil([this] {
            for (const auto& [key, screen] : made_) {
                if (!screen.expired()) return false;
            }
            return browserIdle();
        }));
    }

    bool browserIdle() const {
        TestBrowserWindow* open = browser();
        return open != nullptr && !open->workers()->fileList.busy;
    }

    // Lists the sync-folder root in the browser and waits for its rows.
    void listSyncRoot() {
        ASSERT_TRUE(spinUntil([this] { return browserIdle(); }));
        browser()->asyncFileList(records().syncfolderData.get(), true, false);
        ASSERT_TRUE(spinUntil([this] { return browserIdle() && listed("取引先との共有"); }));
        reloadSyncNode();
    }

    // The names of the browser's list rows.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        QVDArrayController* list = browser()->views.arrayController;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->itemAt(i)->fileName().toStdString());
        return names;
    }
    bool listed(const std::string& name) const {
        const std::vector<std::string> names = rows();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The node of the sync-folder root in the browser's tree.
    QVDTreeNode* syncNode() const {
        QVDTreeNode* root = browser()->views.treeControllerOnlineStorage->rootNode(0);
        const std::string id = records().syncfolderData->getFileId();
        for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
            const FileData* record = root->childAt(i)->getFileData();
            if (record != nullptr && id == record->getFileId()) return root->childAt(i);
        }
        return nullptr;
    }
    // Loads the children of the sync-folder root's tree node again, as
    // expanding it does, and waits for them.
    void reloadSyncNode() {
        QVDTreeNode* node = syncNode();
        ASSERT_NE(node, nullptr);
        node->setChildDummyFlg(true);
        browser()->trvOnlineStorage_BeforeExpand(node);
        ASSERT_TRUE(spinUntil([this] {
            QVDTreeNode* loaded = syncNode();
            return loaded != nullptr && !loaded->childDummyFlg() && !browser()->workers()->onlineStorageFolderList.busy;
        }));
    }
    std::vector<std::string> nodeTitles() const {
        std::vector<std::string> titles;
        QVDTreeNode* node = syncNode();
        for (int i = 0; node != nullptr && i < node->childCount(); ++i)
            titles.push_back(node->childAt(i)->title().toStdString());
        return titles;
    }

    // Requests of that method whose decoded path matches `pattern`.
    static std::vector<fake::RecordedRequest> requestsOf(const std::string& method, const std::string& pattern) {
        return svc().requestsMatching(pattern, method);
    }

    // The error texts the prompter showed, in order.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const RecordedPrompt& prompt : client_->prompter.prompts()) texts.push_back(prompt.text.toStdString());
        return texts;
    }

    std::unique_ptr<LoggedInClient> client_;
    std::map<int, std::weak_ptr<QVDExWindowController>> made_;
};

}  // namespace tenmori::test
