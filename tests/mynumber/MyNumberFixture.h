#pragma once

// What the MyNumber screen tests share: a logged-in account on the stand-in
// with the records a screen is handed, the recording prompter, recording
// windows in the MyNumber screen table, renders into the shots folder, and
// the end of a window whose worker may still run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/EngineFixture.h"
#include "common/EventWait.h"
#include "common/TestEnv.h"
#include "fakeservice/FakeService.h"
#include "mynumber/MyNumberScreens.h"
#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "platform/ui/Prompter.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {

// What MyNumber windows did, in order: "open:<code>" (first show),
// "show:<code>" (shown again), "close:<code>".
using MyNumberScreenLog = std::vector<std::string>;

// A MyNumber screen for the tests: a small window that logs its showing and
// closing, keeps what its opener handed it and closes on demand as the real
// screen would.
class RecordingMyNumberScreen : public QVDMyNumberWindowController {
public:
    RecordingMyNumberScreen(MyNumberScreen screen, MyNumberScreenLog* log) : screen_(screen), log_(log) {}

    MyNumberScreen screen() const { return screen_; }
    int code() const { return static_cast<int>(screen_); }

    void showSelf() override {
        log_->push_back((shownBefore_ ? "show:" : "open:") + std::to_string(code()));
        shownBefore_ = true;
        QVDMyNumberWindowController::showSelf();
    }
    void windowWillClose() override {
        if (!closedOnce_) log_->push_back("close:" + std::to_string(code()));
        closedOnce_ = true;
        QVDMyNumberWindowController::windowWillClose();
    }
    // Closes as the screen's own code does (its opener's closed handler runs).
    void finish(bool parentClose, int openFormId) { closeSelf(parentClose, openFormId); }

protected:
    void buildWindow(QVDWindow* window) override { window->resize(200, 120); }

private:
    MyNumberScreen screen_;
    MyNumberScreenLog* log_;
    bool shownBefore_ = false;
    bool closedOnce_ = false;
};

// The paged preview as a recording window that keeps the file it was asked
// to show.
class RecordingPagedPreview : public RecordingMyNumberScreen, public MyNumberPagedPreview {
public:
    explicit RecordingPagedPreview(MyNumberScreenLog* log) : RecordingMyNumberScreen(MyNumberScreen::ZARP0290, log) {}
    void setFileId(const QString& id, const QString& name, const QString& server) override {
        fileId = id;
        fileName = name;
        fileServer = server;
    }
    QString fileId;
    QString fileName;
    QString fileServer;
};

// The first bytes of documents as the service stores them: a PDF and an
// Excel workbook (a ZIP whose parts sit under "xl/").
inline std::string pdfBytes() { return "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n"; }
inline std::string xlsxBytes() {
    std::string bytes("PK\x03\x04\x14\x00\x06\x00", 8);
    bytes += std::string(22, '\0') + "[Content_Types].xml<Types/>";
    bytes += std::string("PK\x03\x04\x14\x00\x06\x00", 8) + std::string(22, '\0') + "xl/workbook.xml<workbook/>";
    return bytes;
}

// Puts recording windows for `screens` into the MyNumber screen table (the
// other screens stay as registered); the table holds the real screens again
// afterwards.
class RecordingMyNumberScreens {
public:
    explicit RecordingMyNumberScreens(std::initializer_list<MyNumberScreen> screens) {
        registerMyNumberScreens();
        for (const MyNumberScreen screen : screens) {
            MyNumberScreenTable::shared().set(screen, [this, screen] {
                auto made = makeShared<RecordingMyNumberScreen>(screen, &log);
                made_[screen] = made;
                return made;
            });
        }
    }
    ~RecordingMyNumberScreens() {
        MyNumberScreenTable::shared().clear();
        registerMyNumberScreens();
    }
    RecordingMyNumberScreens(const RecordingMyNumberScreens&) = delete;
    RecordingMyNumberScreens& operator=(const RecordingMyNumberScreens&) = delete;

    // The last window made for a screen (null when none or gone).
    std::shared_ptr<RecordingMyNumberScreen> screen(MyNumberScreen screen) const {
        auto it = made_.find(screen);
        return it == made_.end() ? nullptr : it->second.lock();
    }

    MyNumberScreenLog log;

private:
    std::map<MyNumberScreen, std::weak_ptr<RecordingMyNumberScreen>> made_;
};

// Records what the common utilities ask of the application (the MyNumber
// authority withdrawn after 3219).
class RecordingAppHook : public QVDAppDelegateHook {
public:
    RecordingAppHook() { previous_ = QVDCommon::setAppDelegate(this); }
    ~RecordingAppHook() override { QVDCommon::setAppDelegate(previous_); }
    RecordingAppHook(const RecordingAppHook&) = delete;
    RecordingAppHook& operator=(const RecordingAppHook&) = delete;
    void setMyNumberAuth(char authority) override { authorities.push_back(authority); }
    std::vector<char> authorities;

private:
    QVDAppDelegateHook* previous_ = nullptr;
};

// A flag for `fake::Fault::holdUntil` that lets the held answer go however
// the test ends.
struct Release {
    std::atomic<bool> flag{false};
    ~Release() { flag = true; }
};

class MyNumberFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A test that sets up again for its next case keeps one prompter.
        prompterScope_.reset();
        prompter.clear();
        prompterScope_ = std::make_unique<ScopedPrompter>(prompter);
        forceLogout_ = false;
        registerMyNumberScreens();
    }
    void TearDown() override { prompterScope_.reset(); }

    // A window with the records the browser would hand it.
    template <class Window>
    std::shared_ptr<Window> makeWindow() {
        auto window = makeShared<Window>();
        window->setConnectSettings(&settings_);
        window->setClientData(&client_);
        window->setLoginData(&login_);
        window->setForceLogout(&forceLogout_);
        return window;
    }

    // Closes the window when it is open, lets go of it and waits until its
    // worker has let go of it too: nothing of it outlives the test.
    template <class Window>
    static void finish(std::shared_ptr<Window>& window) {
        if (window == nullptr) return;
        std::weak_ptr<Window> watch = window;
        if (!window->isClosed()) window->closeSelf(false);
        window.reset();
        EXPECT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watch.expired();
        }));
    }

    // Renders a widget into the shots folder; the test fails when it cannot.
    static void render(QWidget* widget, const std::string& name) {
        std::filesystem::create_directories(TENMORI_UI_SHOT_DIR);
        const QPixmap shot = widget->grab();
        ASSERT_FALSE(shot.isNull()) << name;
        ASSERT_TRUE(shot.save(QString::fromStdString(std::string(TENMORI_UI_SHOT_DIR) + "/" + name + ".png"))) << name;
    }

    static std::string logText() { return readWholeFile(dataFolder() + "/QVD.log"); }

    // The stored attachment `fileId` becomes the file `name` with `content`.
    static void replaceStoredFile(const std::string& fileId, const std::string& name, const std::string& content) {
        svc().withState([&](fake::ServiceState& s) {
            s.myNumber.files[fileId] = {fileId, name, content};
            return 0;
        });
    }

    // `count` employees "社員<n>" on the stand-in, the first `withFamily` of
    // them with one family member each; their ids in order.
    static std::vector<std::string> addEmployees(int count, int withFamily = 0) {
        return svc().withState([&](fake::ServiceState& s) {
            std::vector<std::string> ids;
            fake::MyNumberState& my = s.myNumber;
            for (int i = 1; i <= count; ++i) {
                fake::MyNumberEmployee e;
                e.employeeId = my.nextId("E");
                e.controlNumber = "C" + std::to_string(10000 + i);
                e.department = i % 2 == 0 ? "営業部" : "総務部";
                e.lastName = "社員";
                e.firstName = std::to_string(i);
                e.lastNameKana = "シャイン";
                e.firstNameKana = "イチ";
                e.email = "e" + std::to_string(i) + "@example.jp";
                e.myNumber = std::to_string(100000000000LL + i);
                if (i <= withFamily) {
                    fake::MyNumberFamily f;
                    f.familyId = my.nextId("F");
                    f.lastName = "家族";
                    f.firstName = std::to_string(i);
                    f.myNumber = std::to_string(200000000000LL + i);
                    e.families.push_back(f);
                }
                ids.push_back(e.employeeId);
                my.employeeOrder.push_back(e.employeeId);
                my.employees[e.employeeId] = std::move(e);
            }
            return ids;
        });
    }

    RecordingPrompter prompter;
    std::atomic<bool> forceLogout_{false};

private:
    std::unique_ptr<ScopedPrompter> prompterScope_;
};

}  // namespace tenmori::test
