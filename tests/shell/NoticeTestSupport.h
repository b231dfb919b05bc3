#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "api/ApiCall.h"
#include "core/Common.h"
#include "core/LoginData.h"
#include "core/NoticeList.h"
#include "core/ResultCodes.h"
#include "fakeservice/FakeService.h"
#include "platform/ui/Clock.h"
#include "protocol/ServiceFixture.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDNoticeWindowController.h"
#include "shell/ShellTestSupport.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDButton.h"

namespace tenmori::test {

using NoticeDelegate = TestDelegate;

// The time the client's core reads (read marks, the usage notice's month):
// the test clock's, while a fixture lives.
inline std::atomic<std::time_t>& testNow() {
    static std::atomic<std::time_t> now{0};
    return now;
}
inline std::time_t testNowSource() { return testNow().load(); }

// The stand-in of the service with one account, the application with
// recording desktop services against it, and a test clock whose time the
// core reads too. The API's retry pause is gone.
class NoticeFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        previousPause_ = api::setRetryPause([](std::chrono::milliseconds) {});
        previousTimeSource_ = setCurrentTimeSourceForTesting(testNowSource);
        setTime(QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
        svc().withState([this](fake::ServiceState& s) {
            s = fake::ServiceState();
            fake::Account& account = s.addAccount("yamada", "password", "山田");
            account.authority = '1';
            accountId_ = account.accountId;
            sessionId_ = s.openSession(account.accountId);
            return 0;
        });
        // The account's files of an earlier test (the stand-in hands out the same ids) go.
        for (int location : {1, 2}) {
            std::string path;
            if (NoticeList(accountId_.c_str()).getFilepath(&path, location, false) == kOk) {
                removeTree(path.substr(0, path.rfind('/')));
            }
        }
        shell_ = std::make_unique<ShellFixture>();
    }

    void TearDown() override {
        if (delegate_ != nullptr) {
            spinUntil([this] { return settled(); });
            delegate_.reset();
        }
        shell_.reset();
        settleEvents();
        setCurrentTimeSourceForTesting(previousTimeSource_);
        api::setRetryPause(previousPause_);
        ServiceFixture::TearDown();
    }

    // The test clock and the core's time both at `time`.
    void setTime(const QDateTime& time) {
        clock_.setNow(time);
        testNow().store(static_cast<std::time_t>(time.toSecsSinceEpoch()));
    }
    // Moves both on, firing the timers that come due.
    void advance(qint64 milliseconds) {
        testNow().store(static_cast<std::time_t>(clock_.now().addMSecs(milliseconds).toSecsSinceEpoch()));
        clock_.advance(milliseconds);
    }

    // Ends the application as a quit would, and makes the desktop stand-ins anew.
    void restartShell() {
        if (delegate_ != nullptr) {
            spinUntil([this] { return settled(); });
            delegate_.reset();
        }
        shell_.reset();
        settleEvents();
        shell_ = std::make_unique<ShellFixture>();
    }

    // Starts the application (its records made) without anybody logged in.
    NoticeDelegate& startApplication() {
        delegate_ = std::make_unique<NoticeDelegate>(shell_->services);
        EXPECT_EQ(delegate_->execute(), 0);
        spinUntil([this] { return delegate_->pendingSessionChecks() == 0; });
        return *delegate_;
    }

    // The account logged in: its session with the stand-in, its records.
    void logIn(char plan = '1', char authority = '1') {
        LoginData* login = delegate_->records().loginData.get();
        login->setSessionId(sessionId_.c_str());
        login->setAccountId(accountId_.c_str());
        login->setLoginId("yamada");
        login->setNickname("山田");
        login->setPlan(plan);
        login->setAuthority(authority);
        login->setRegistration('1');
        delegate_->records().connectSettings->setAccountId(accountId_.c_str());
        shell_->check.loggedIn = true;
        ASSERT_EQ(delegate_->makeSessionRecords(), 0);
    }

    // No session check, notice fetch or sync-folder fetch is under way.
    bool settled() const {
        return delegate_->pendingSessionChecks() == 0 && !delegate_->noticeWorker()->isBusy.load() &&
               !delegate_->syncFolderNoticeWorker()->isBusy.load();
    }
    void settle() {
        ASSERT_TRUE(spinUntil([this] { return settled(); }));
    }

    // Runs the start of the session (the test delegate records its own
    // afterLogin only), which fetches the notices and starts their timers,
    // and waits for the fetches.
    void startNotices() {
        ASSERT_EQ(delegate_->QVDAppDelegate::afterLogin(), 0);
        settle();
    }

    // The popup on screen (null when none).
    std::shared_ptr<QVDNoticeWindowController> popup() const { return delegate_->noticeWindow(); }

    // Closes the popup with its OK button (ticking its check box first when
    // asked) and waits for the next one.
    void confirmPopup(bool tick) {
        const std::shared_ptr<QVDNoticeWindowController> shown = popup();
        ASSERT_NE(shown, nullptr);
        if (tick && shown->chkNext() != nullptr) shown->chkNext()->setChecked(true);
        shown->btnOK()->click();
        settle();
    }

    // The paths the stand-in was asked for that match `pattern`.
    static int requestsTo(const std::string& pattern) {
        const std::regex re(pattern);
        int n = 0;
        for (const auto& request : svc().requests()) {
            if (std::regex_match(request.path, re)) ++n;
        }
        return n;
    }

    template <class Change>
    static void changeService(Change change) {
        svc().withState([&](fake::ServiceState& s) {
            change(s);
            return 0;
        });
    }

    RecordingClock clock_;
    ScopedClock clockInstalled_{clock_};
    std::unique_ptr<ShellFixture> shell_;
    std::unique_ptr<NoticeDelegate> delegate_;
    std::string accountId_;
    std::string sessionId_;

private:
    api::RetryPause previousPause_;
    CurrentTimeSource previousTimeSource_ = nullptr;
};

}  // namespace tenmori::test
