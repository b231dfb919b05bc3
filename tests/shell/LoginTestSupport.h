#pragma once

// The application logging in against the in-process stand-in of the
// service: the real login and Folders windows, recording windows for every
// other form, and recording stand-ins for the desktop (messages, pages,
// clock, line probe, secret store).

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "api/ApiCall.h"
#include "common/TestSecond.h"
#include "core/FileData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "platform/SecretStore.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Ipv6Probe.h"
#include "protocol/HttpStream.h"
#include "protocol/Timeouts.h"
#include "shell/QVDFoldersWindowController.h"
#include "shell/QVDLoginLockWindowController.h"
#include "shell/QVDLoginWindowController.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDTextField.h"

namespace tenmori::test {

inline constexpr const char* kSampleLogin = "yamada";
inline constexpr const char* kSamplePassword = "tenmori-demo";

// The application with the steps of other parts recorded: the terms and
// e-mail windows (shown as well when asked for), the notice polling.
class SessionDelegate : public QVDAppDelegate {
public:
    using QVDAppDelegate::QVDAppDelegate;

    std::vector<std::string> steps;
    // The terms and e-mail windows are only recorded unless this is cleared.
    bool recordAgreementScreens = true;

    void openZARA0180Window() override {
        steps.push_back("terms");
        if (!recordAgreementScreens) QVDAppDelegate::openZARA0180Window();
    }
    void openZARA0190Window() override {
        steps.push_back("email");
        if (!recordAgreementScreens) QVDAppDelegate::openZARA0190Window();
    }
    void asyncLoadNotice() override { steps.push_back("asyncLoadNotice"); }
    void asyncLoadSyncFolderNotice() override { steps.push_back("asyncLoadSyncFolderNotice"); }
    void afterLogout() override {
        steps.push_back("afterLogout");
        QVDAppDelegate::afterLogout();
    }
};

// One stand-in with the sample account for a whole suite; the client
// points at it, makes no pause between tries and counts its time limits in
// hundredths.
class LoginService : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        fake::FakeService::Options options;
        options.folder = testRoot() + "/login-service";
        options.serviceId = "TESTSERVICEID0123456789abcdefABC";
        service() = std::make_unique<fake::FakeService>(options);
        service()->withState([](fake::ServiceState& state) {
            fake::addSampleAccount(state);
            return 0;
        });
        std::string error;
        ASSERT_TRUE(service()->start(&error)) << error;
        ServiceConfig config = ServiceConfig::defaults();
        config.terminalHost = config.lineHost = config.officeHost = config.siblingLineHost = service()->hostPort();
        config.webSiteHost = service()->hostPort();
        config.serviceId = options.serviceId;
        config.caFile = service()->ca().caFile;
        setServiceConfig(config);
        setTimeoutUnit(test::testSecond());
        api::setRetryPause([](std::chrono::milliseconds) {});
        QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(1));
    }

    static void TearDownTestSuite() {
        setTimeoutUnit(std::chrono::milliseconds(1000));
        setServiceConfig(ServiceConfig::defaults());
        // The client's kept connections go first: the stand-in would wait
        // for each of them to time out before it stops.
        dropKeptConnections();
        service().reset();
    }

    void SetUp() override {
        svc().clearRequests();
        svc().clearFaults();
        prompter.clear();
        setDefaultSecretStore(secrets);
        // A fresh data folder: no settings of an earlier test.
        QDir(QString::fromStdString(dataFolder())).removeRecursively();
    }

    void TearDown() override {
        app.reset();
        settleEvents();
        setDefaultSecretStore(nullptr);
    }

    static fake::FakeService& svc() { return *service(); }

    static std::string sampleAccountId() {
        return svc().withState([](fake::ServiceState& state) {
            const fake::Account* account = state.findAccountByLoginId(kSampleLogin);
            return account == nullptr ? std::string() : account->accountId;
        });
    }

    // The first-run backup settings of the sample account are done, so a
    // login goes on to the Folders window.
    static void scheduleSampleAccount() {
        BackupSettings settings(sampleAccountId().c_str());
        settings.setBackupTimingFlg('1');
        ASSERT_EQ(settings.save(), 0);
    }

    // Requests of the log with this method and path.
    static int requestCount(const char* method, const std::string& path) {
        int count = 0;
        for (const auto& request : svc().requests()) {
            if (request.method == method && request.path == path) ++count;
        }
        return count;
    }

    // Makes and starts the application; the login window is up once it has
    // settled. `mode`, when given, is the connection mode before the window opens.
    SessionDelegate& start(char mode = 0) {
        services.tray = std::make_shared<RecordingTrayHost>();
        services.instanceLock = std::make_shared<RecordingInstanceLock>();
        services.powerEvents = std::make_shared<FakePowerEvents>();
        services.forms = std::make_shared<FormFactories>();
        services.terminate = [](int) {};
        services.workingFolder = QString::fromStdString(testRoot());
        services.deleteCookies = [this] { ++cookieDeletions; };
        services.forms->set(kFormLogin, [] { return makeShared<QVDLoginWindowController>(); });
        if (!recordingFolders) {
            services.forms->set(kFormFolders, [] { return makeShared<QVDFoldersWindowController>(); });
        } else {
            services.forms->set(kFormFolders, [this] { return makeShared<RecordingWindow>(kFormFolders, &log); });
        }
        for (int form : {kFormToFolderInput, kFormFromFolderInput, kFormBackupTimingInput, kFormImageAuthLogin,
                         kFormTerminalAuthKeyInput}) {
            services.forms->set(form, [this, form] { return makeShared<RecordingWindow>(form, &log); });
        }
        services.forms->set(kFormFolderList, [this] { return makeShared<RecordingBrowser>(kFormFolderList, &log); });
        if (moreForms) moreForms(*services.forms);
        app = std::make_unique<SessionDelegate>(services);
        app->execute();
        settle();
        if (mode != 0) {
            app->closeLoginForm();
            app->records().connectSettings->setAuthMode(mode);
            app->openForm(kFormLogin);
        }
        return *app;
    }

    void settle() {
        spinUntil([this] { return app->pendingSessionChecks() == 0; });
    }

    std::shared_ptr<QVDLoginWindowController> loginWindow() const {
        return std::dynamic_pointer_cast<QVDLoginWindowController>(app->topWindow(TopWindow::Login));
    }

    // Types the credentials and clicks the login button.
    void typeAndLogIn(const char* loginId = kSampleLogin, const char* password = kSamplePassword) {
        const auto window = loginWindow();
        ASSERT_NE(window, nullptr);
        window->txtLoginId->setText(QString::fromUtf8(loginId));
        window->txtLoginPass->setText(QString::fromUtf8(password));
        QTest::mouseClick(window->btnNext, Qt::LeftButton);
    }

    // Waits until the login window's workers are done (or it closed).
    bool waitForLogin(const std::shared_ptr<QVDLoginWindowController>& window) {
        return spinUntil([&] {
            return window->isClosed() || (!window->isLoginBusy() && !window->isCheckIpv6SettingsBusy() &&
                                          !window->isVisibleDispProcessingScreen());
        });
    }

    // Waits until the browser stands in the router (the whole login has run).
    bool waitForBrowser(int limitMs = 10000) {
        return spinUntil([this] { return app->topWindow(TopWindow::FolderList) != nullptr; }, limitMs);
    }

    std::vector<int> openForms() const {
        std::vector<int> forms;
        for (const TopWindowInfo& info : kTopWindows) {
            if (app->topWindow(info.window) != nullptr) forms.push_back(info.formId);
        }
        return forms;
    }

    // Whether the remembered login on disk names a login id.
    static std::string rememberedLoginId() {
        LoginSettings stored;
        stored.load();
        return stored.getLoginId();
    }

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    RecordingPrompter prompter;
    RecordingDesktopOpener opener;
    RecordingClock clock;
    RecordingIpv6Probe probe;
    QVDAppDelegate::Services services;
    WindowLog log;
    int cookieDeletions = 0;
    // A recording window stands for the Folders window (set before start).
    bool recordingFolders = false;
    // Registers further (real) windows over the recording ones (set before start).
    std::function<void(FormFactories&)> moreForms;
    std::unique_ptr<SessionDelegate> app;

private:
    static std::unique_ptr<fake::FakeService>& service() {
        static std::unique_ptr<fake::FakeService> s;
        return s;
    }
    ScopedPrompter prompts_{prompter};
    ScopedDesktopOpener opens_{opener};
    ScopedClock clocks_{clock};
    ScopedIpv6Probe probes_{probe};
};

}  // namespace tenmori::test
