// The About window: the version check against the service's version file,
// the update button, the export to the desktop folder, the licence link, and
// the renders of its states.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <filesystem>
#include <string>

#include "LogExportTestSupport.h"
#include "ShellTestSupport.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "core/VersionData.h"
#include "fakeservice/ServerFiles.h"
#include "platform/ui/Clock.h"
#include "protocol/ServiceFixture.h"
#include "shell/LogExport.h"
#include "shell/QVDAboutWindowController.h"
#include "storage/ConnectSettings.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// exportArchiveName turns this into the archive's file name, so it must match the time that
// RecordingClock reports, or the export tests look for the archive under another name.
constexpr const char* kStamp = "20240115090000";  // the test clock's time

// Only a needs the null check: a null b converts to a null image, which never equals a real one.
// Without the check, two missing pictures would count as the same.
bool samePicture(const QPixmap& a, const QPixmap& b) {
    // QImage counts images of different formats as unequal, so both are brought to one format and
    // only the pixels decide.
    return !a.isNull() &&
           a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// A version file with its own installer URL per connection mode.
std::string versionFileByMode(const std::string& version, const std::string& ipv6Solk = "https://dl.example/solk.pkg") {
    return "<?xml version=\"1.0\"?>\n<version_info><version>" + version +
           "</version><download_url>https://dl.example/line.pkg</download_url><download_port>443</download_port>"
           "<download_url_ipv6>https://dl.example/ipv6.pkg</download_url_ipv6><download_port_ipv6>8443"
           "</download_port_ipv6><download_url_kxe>https://dl.example/kxe.pkg</download_url_kxe>"
           "<download_url_internet>https://dl.example/internet.pkg</download_url_internet>"
           "<download_url_ipv6_solk>" +
           ipv6Solk + "</download_url_ipv6_solk></version_info>\n";
}

// Holds the records and recorders that the controllers under test work with. open() passes the
// addresses of settings_, client_, login_ and forceLogout_, so these members must outlive every
// controller that still uses them.
class AboutWindow : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        settings_.setAuthMode('1');
        settings_.setProxyMode('1');
        // The installed version that the published ones are compared with. The expected results in
        // the version tests hold only for this value.
        client_.setClientVersion("4.0.3.0");
        client_.setOsName("debian");
        client_.setOsVersion("12");
        login_.setLoginId("tester");
        login_.setPlan('1');
        // Deletes the folder with all its contents and does nothing if it is missing. An archive
        // left by an earlier test would otherwise occupy the name built from kStamp. Tests that
        // need the folder create it themselves.
        std::filesystem::remove_all(desktop());
        // The setter is static, so a folder set by the licence test would not go away with that
        // test's controllers. It is therefore set again both here and in TearDown.
        QVDAboutWindowController::setLicenseFolderForTesting(QString());
    }
    void TearDown() override {
        QVDAboutWindowController::setLicenseFolderForTesting(QString());
        // GoogleTest calls TearDown before it destroys the fixture's members, so work that settles
        // here still finds the records, the prompter and the opener.
        settleEvents();
    }

    // The records are set before showSelf, because tests read the labels and the licence link as
    // soon as this returns. The caller gets the controller as a shared pointer, whose use count
    // one test watches to see when the worker has let go.
    std::shared_ptr<QVDAboutWindowController> open() {
        auto about = makeShared<QVDAboutWindowController>();
        about->setConnectSettings(&settings_);
        about->setClientData(&client_);
        about->setLoginData(&login_);
        about->setForceLogout(&forceLogout_);
        about->showSelf();
        return about;
    }
    void publish(const std::string& file) {
        svc().withState([&](fake::ServiceState& s) {
            s.putWebFile(fake::kVersionFilePath, file);
            return 0;
        });
    }
    // The button pressed; waits for the version check's end.
    void check(QVDAboutWindowController& about) {
        QTest::mouseClick(about.btnCheckVersion, Qt::LeftButton);
        // The wait relies on the click having set isBusy before mouseClick returns, otherwise it
        // would end at once. The tests read the prompts and the window's state right afterwards,
        // so the completion must be done by the time the flag falls.
        ASSERT_TRUE(spinUntil([&] { return !about.versionWorker()->isBusy.load(); }));
    }
    // Counts the version file requests since the list was last cleared; each comparison adds 0 or
    // 1.
    int versionRequests() const {
        int count = 0;
        for (const auto& r : svc().requests()) count += r.path.find("pc_version_mac.xml") != std::string::npos;
        return count;
    }
    static std::string desktop() { return QDir::homePath().toStdString() + "/Desktop"; }
    static void waitForExport(QVDAboutWindowController& about) {
        ASSERT_TRUE(spinUntil([&] { return !about.isBusyOutputFile(); }));
    }
    // The ASSERT macros return from the function they stand in, so this has to return void, and a
    // failure here does not end the calling test. The image size is in device pixels, so the check
    // holds at a pixel ratio of 1.
    static void saveShot(QVDAboutWindowController& about, const char* name) {
        const QImage shot = about.window()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_EQ(shot.size(), QSize(QVDAboutWindowController::kWidth, QVDAboutWindowController::kHeight));
        // QImage::save does not create folders. mkpath also succeeds when the folder already
        // exists.
        QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
        ASSERT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/%1.png").arg(QLatin1String(name))));
    }

    ConnectSettings settings_;
    ClientData client_;
    LoginData login_;
    std::atomic<bool> forceLogout_{false};
    // Each recorder is declared before the scoped object that installs it. Members are destroyed
    // in reverse order, so the scoped object goes first and never refers to a recorder that is
    // gone.
    RecordingPrompter prompter_;
    ScopedPrompter prompts_{prompter_};
    RecordingDesktopOpener opener_;
    ScopedDesktopOpener opens_{opener_};
    RecordingClock clock_;
    ScopedClock clocks_{clock_};
};

TEST_F(AboutWindow, ShowsTheServiceTheMakerAndTheVersion) {
    auto about = open();
    EXPECT_EQ(about->lblServiceName->text(), QStringLiteral("コルヴィ・てんもり  専用ツール"));
    EXPECT_EQ(about->lblCompanyName->text(), QStringLiteral("OKTヴァルン"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("v4.0.3.0"));
    EXPECT_EQ(about->lblCopyright->text(), QString::fromUtf8(QVDAboutWindowController::kCopyright));
    EXPECT_TRUE(samePicture(about->btnCheckVersion->shownImage(), imageNamed("imgButtonCheckVersion")));
    EXPECT_TRUE(samePicture(about->btnCheckVersion->getHoverImage(), imageNamed("imgButtonCheckVersionOver")));
    // The web link opens the service's page in the browser.
    QTest::mouseClick(about->lnkToWeb, Qt::LeftButton);
    // An ASSERT, because the next line reads the first entry, which an empty list does not have.
    ASSERT_EQ(opener_.count(), 1);
    EXPECT_EQ(opener_.opened()[0].scheme(), QStringLiteral("https"));
    saveShot(*about, "about-check");
    about->closeSelf();
}

TEST_F(AboutWindow, AVersionCheckTurnsTheButtonIntoTheUpdateButtonOnlyForANewerVersion) {
    struct Case {
        const char* published;
        bool newer;
    };
    const Case cases[] = {
        {"4.0.3.0", false}, {"4.0.10.0", true}, {"4.0.2.99", false}, {"4.1", true}, {"3.9.9.9", false}, {"5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published);
        publish(fake::versionFile(c.published));
        // Without this, the count of one version request expected below would hold only in the
        // first round.
        svc().clearRequests();
        prompter_.clear();
        auto about = open();
        check(*about);
        EXPECT_EQ(versionRequests(), 1);
        EXPECT_EQ(about->needUpdate(), c.newer);
        ASSERT_NE(about->versionData(), nullptr);
        // The published text is kept as it is, so "5" is not padded to four parts, and it is kept
        // for older versions too.
        EXPECT_STREQ(about->versionData()->getVersion(), c.published);
        if (c.newer) {
            EXPECT_EQ(prompter_.count(), 0);
            EXPECT_TRUE(samePicture(about->btnCheckVersion->shownImage(), imageNamed("imgButtonUpdate")));
            EXPECT_TRUE(samePicture(about->btnCheckVersion->getHoverImage(), imageNamed("imgButtonUpdateOver")));
            EXPECT_EQ(about->btnCheckVersion->size(), QSize(162, 39));
        } else {
            // An equal version and an older one get the same notice; the button then keeps its
            // first picture.
            ASSERT_EQ(prompter_.count(), 1);
            EXPECT_EQ(prompter_.last().kind, PromptKind::Information);
            EXPECT_EQ(prompter_.last().text, QString::fromUtf8(getErrorMessage(1047)));
            EXPECT_TRUE(samePicture(about->btnCheckVersion->shownImage(), imageNamed("imgButtonCheckVersion")));
        }
        // A newer version alone opens no page; that takes another press of the button.
        EXPECT_EQ(opener_.count(), 0);
        about->closeSelf();
    }
}

TEST_F(AboutWindow, TheUpdateButtonOpensTheDownloadPageOfTheConnectionMode) {
    const std::pair<char, const char*> cases[] = {
        {'1', "https://dl.example/line.pkg"}, {'2', "https://dl.example/ipv6.pkg"},
        {'3', "https://dl.example/kxe.pkg"},  {'4', "https://dl.example/internet.pkg"},
        {'5', "https://dl.example/solk.pkg"},
    };
    publish(versionFileByMode("4.0.10.0"));
    for (const auto& [mode, url] : cases) {
        SCOPED_TRACE(mode);
        settings_.setAuthMode(mode);
        prompter_.clear();
        // A new recorder per round starts at 0, so the counts of 1 and 2 below belong to one mode.
        // opener_ sees none of these pages, which the check after the loop relies on.
        RecordingDesktopOpener opener;
        ScopedDesktopOpener installed(opener);
        auto about = open();
        check(*about);
        ASSERT_TRUE(about->needUpdate());
        QTest::mouseClick(about->btnCheckVersion, Qt::LeftButton);
        ASSERT_EQ(opener.count(), 1);
        EXPECT_EQ(opener.opened()[0].toString().toStdString(), url);
        EXPECT_EQ(prompter_.count(), 0);
        // The window stays, in update mode; the client does not end. A
        // second press opens the page again.
        EXPECT_FALSE(about->isClosed());
        EXPECT_FALSE(about->updateWorker()->isBusy.load());
        QTest::mouseClick(about->btnCheckVersion, Qt::LeftButton);
        EXPECT_EQ(opener.count(), 2);
        // Both sides grow by one with each round, as the requests are not cleared. They stay equal
        // only if pressing the update button sends nothing to the service.
        EXPECT_EQ(svc().requests().size(), static_cast<size_t>(versionRequests()));
        if (mode == '1') saveShot(*about, "about-update");
        about->closeSelf();
    }
    // A version file with an installer URL that is not https is refused.
    publish(versionFileByMode("4.0.10.0", "http://dl.example/solk.pkg"));
    prompter_.clear();
    auto about = open();
    check(*about);
    EXPECT_FALSE(about->needUpdate());
    EXPECT_EQ(prompter_.codes(), std::vector<int>{kErrSystem});
    EXPECT_EQ(opener_.count(), 0);
    about->closeSelf();
}

TEST(UpdatePage, OpensOnlyAnHttpsPageOfTheAnnouncedInstaller) {
    ShellFixture fixture;
    TestDelegate& app = fixture.start();
    // A URL that is only a path is completed with the service's host for the current connect
    // settings: "/dl/Setup.pkg" becomes this base followed by "/dl/Setup.pkg".
    const std::string base = "https://" + std::string(getHostName(0, app.records().connectSettings.get()));
    struct Case {
        const char* url;
        bool browserTakes;
        int code;
        std::string opened;  // "" : nothing reaches the browser
    };
    const Case cases[] = {
        {"https://dl.example/Setup.pkg", true, 0, "https://dl.example/Setup.pkg"},
        {"/dl/Setup.pkg", true, 0, base + "/dl/Setup.pkg"},
        {"https://dl.example/Setup.pkg", false, kErrBrowserLaunch, "https://dl.example/Setup.pkg"},
        {"", true, kErrBadArgument, ""},
        {"http://dl.example/Setup.pkg", true, kErrSystem, ""},
        {"/a/http://elsewhere/", true, kErrBadArgument, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.browserTakes ? "" : ", no browser"));
        RecordingDesktopOpener opener;
        opener.setResult(c.browserTakes);
        ScopedDesktopOpener installed(opener);
        fixture.prompter.clear();
        app.setInstallerDownloadUrl(c.url);
        app.asyncUpdate();
        // Read without waiting: despite the method's name, the page and any message are there when
        // asyncUpdate returns.
        EXPECT_EQ(opener.count(), c.opened.empty() ? 0 : 1);
        if (!c.opened.empty()) {
            EXPECT_EQ(opener.opened()[0].toString().toStdString(), c.opened);
        }
        EXPECT_EQ(fixture.prompter.codes(), c.code == 0 ? std::vector<int>{} : std::vector<int>{c.code});
        EXPECT_FALSE(app.updateWorker()->isBusy.load());
        EXPECT_FALSE(app.hasTerminated());
    }
    // While an update runs a second request does nothing.
    app.updateWorker()->isBusy = true;
    // The busy flag stays set from here on, so this part must come after the table, whose rows
    // would otherwise all do nothing. The URL is one that opened above, so only the flag can
    // explain the count of 0.
    app.setInstallerDownloadUrl("https://dl.example/Setup.pkg");
    RecordingDesktopOpener opener;
    ScopedDesktopOpener installed(opener);
    app.asyncUpdate();
    EXPECT_EQ(opener.count(), 0);
}

TEST_F(AboutWindow, MaintenanceDuringTheVersionCheckClosesTheChainBackToTheLogin) {
    publish(fake::versionFile("4.0.10.0"));
    for (const bool forcedLogout : {false, true}) {
        SCOPED_TRACE(forcedLogout);
        fake::Fault maintenance;
        maintenance.status = 503;
        // The fault serves one request, so each round injects its own.
        svc().injectFault(".*pc_version_mac.xml", 1, maintenance);
        forceLogout_ = forcedLogout;
        prompter_.clear();
        auto about = open();
        check(*about);
        // Whoever set the forced-logout flag has told the user already.
        EXPECT_EQ(prompter_.codes(), forcedLogout ? std::vector<int>{} : std::vector<int>{kErrMaintenance});
        EXPECT_TRUE(about->isClosed());
        // Unlike an ordinary close, this one asks the parent window to close too, in both rounds;
        // the flag only silences the message.
        EXPECT_TRUE(about->getParentClose());
        EXPECT_EQ(about->getOpenFormId(), 5);
        EXPECT_FALSE(about->needUpdate());
    }
    forceLogout_ = false;
}

TEST_F(AboutWindow, ClosingDuringAVersionCheckLeavesTheButtonAndOpensNothing) {
    publish(fake::versionFile("4.0.10.0"));
    fake::Fault slow;
    // Keeps the check running long enough for the close to fall in the middle of it.
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault(".*pc_version_mac.xml", 1, slow);
    auto about = open();
    QTest::mouseClick(about->btnCheckVersion, Qt::LeftButton);
    // Waits until the request has reached the service, so that the close meets a running request
    // and not one still to be sent.
    ASSERT_TRUE(spinUntil([&] { return versionRequests() == 1; }));
    about->closeSelf();
    // Closing only asks the worker to stop; the worker ends in its own time.
    EXPECT_TRUE(about->versionWorker()->cancellationPending.load());
    // The worker and its skipped completion keep the controller until they
    // have ended.
    ASSERT_TRUE(spinUntil([&] { return about.use_count() == 1; }));
    // The file announced a newer version, so false shows that the result of the cancelled check
    // was dropped.
    EXPECT_FALSE(about->needUpdate());
    EXPECT_TRUE(samePicture(about->btnCheckVersion->shownImage(), imageNamed("imgButtonCheckVersion")));
    EXPECT_EQ(prompter_.count(), 0);
    EXPECT_EQ(opener_.count(), 0);
}

TEST_F(AboutWindow, ExportsToTheDesktopFolderWithEntriesUnderTheFolderName) {
    struct Case {
        const char* name;
        bool desktopExists;
    };
    for (const Case& c : {Case{"desktop folder", true}, Case{"no desktop folder: the home folder", false}}) {
        SCOPED_TRACE(c.name);
        ExportSettings settings;
        std::filesystem::remove_all(desktop());
        if (c.desktopExists) std::filesystem::create_directories(desktop());
        const std::string folder = c.desktopExists ? desktop() : QDir::homePath().toStdString();
        const std::string archive = folder + "/" + exportArchiveName(kStamp);
        // An archive already under this name would make the export fail, as the next test shows.
        std::filesystem::remove(archive);
        prompter_.clear();
        auto about = open();
        QTest::mouseClick(about->lnkOutputFile, Qt::LeftButton);
        // Checked before waitForExport, while the export is still under way.
        EXPECT_TRUE(about->isBusyOutputFile());
        EXPECT_TRUE(about->isVisibleDispProcessingScreen());
        if (c.desktopExists) saveShot(*about, "about-exporting");
        waitForExport(*about);
        EXPECT_FALSE(about->isVisibleDispProcessingScreen());
        EXPECT_EQ(prompter_.codes(), std::vector<int>{1101});
        EXPECT_EQ(prompter_.last().kind, PromptKind::Information);
        EXPECT_EQ(zipEntries(archive), prefixed("KorviTenmoriZAR_Tool/", ExportSettings::exported()));
        // Compared inside EXPECT_TRUE, so a mismatch does not print the file's contents.
        EXPECT_TRUE(zipEntry(archive, "KorviTenmoriZAR_Tool/A100/QVDBackupHistoryList.dat") == settings.history);
        // Octal: the owner may read and write, the group and others get no access.
        EXPECT_EQ(fileMode(archive), 0600);
        EXPECT_FALSE(about->isClosed());
        about->closeSelf();
        // In the second round the archive lies in the home folder itself, which SetUp does not
        // clear.
        std::filesystem::remove(archive);
    }
}

TEST_F(AboutWindow, AnExportWhoseNameIsTakenEveryTryFailsWith1226AndShowsTheSettingsFolder) {
    ExportSettings settings;
    std::filesystem::create_directories(desktop());
    const std::string taken = desktop() + "/" + exportArchiveName(kStamp);
    writeWholeFile(taken, "the user's own file");
    auto about = open();
    about->lnkOutputFile_LinkClicked();
    // A second request while the export runs.
    about->lnkOutputFile_LinkClicked();
    waitForExport(*about);
    // The clock stands still: every one of the tries finds the name taken.
    EXPECT_EQ(prompter_.codes(), (std::vector<int>{kErrExportBusy, kErrExportZip}));
    // The busy message belongs to the second request, which is turned away while the first still
    // runs; the failure of the first follows and opens this folder once.
    EXPECT_EQ(opener_.openedPaths(), std::vector<QString>{QString::fromStdString(settings.folder)});
    EXPECT_EQ(readWholeFile(taken), "the user's own file");
    EXPECT_FALSE(about->isVisibleDispProcessingScreen());
    EXPECT_FALSE(about->isClosed());
    about->closeSelf();
}

TEST_F(AboutWindow, ClosingDuringTheExportOnlyHidesTheWindowUntilTheExportEnds) {
    ExportSettings settings;
    std::filesystem::create_directories(desktop());
    auto about = open();
    int closings = 0;
    auto target = std::make_shared<int>(0);
    about->setClosedEvent(target, [&](const QVariant&) { ++closings; });
    about->lnkOutputFile_LinkClicked();
    ASSERT_TRUE(about->isBusyOutputFile());
    // The close is put off, not dropped: the closed event has fired 0 times here and once after
    // the export ends, with no further call from the test.
    about->performClose();
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(about->isClosed());
    EXPECT_EQ(closings, 0);
    waitForExport(*about);
    EXPECT_EQ(prompter_.codes(), std::vector<int>{1101});
    EXPECT_TRUE(about->isClosed());
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(about->getParentClose());
    EXPECT_TRUE(std::filesystem::exists(desktop() + "/" + exportArchiveName(kStamp)));

    // Without an export the window closes at once.
    auto idle = open();
    idle->performClose();
    EXPECT_TRUE(idle->isClosed());
}

TEST_F(AboutWindow, TheLicenceLinkShowsOnlyWithAUsableLicenceText) {
    TempDir folder;
    QVDAboutWindowController::setLicenseFolderForTesting(QString::fromStdString(folder.path()));
    struct Case {
        const char* name;
        const char* content;  // null: no file
        bool shown;
    };
    // 0xff occurs in no valid UTF-8 text. The content is passed as a C string, so that row ends
    // before its \x00 and has three bytes.
    const Case cases[] = {
        {"no licence file", nullptr, false},
        {"empty licence file", "", false},
        {"not UTF-8", "\xff\xfe\x41\x00", false},
        {"licence text", "Licence text ライセンス\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's file, so the row without content really has none; removing a
        // missing file is no error.
        std::filesystem::remove(folder.file("license.txt"));
        if (c.content != nullptr) writeWholeFile(folder.file("license.txt"), c.content);
        RecordingDesktopOpener opener;
        ScopedDesktopOpener installed(opener);
        auto about = open();
        // The link's visibility is settled when the window opens, so the file has to be in place
        // before open().
        EXPECT_EQ(about->lnkLicense->isVisible(), c.shown);
        EXPECT_EQ(about->hasOSSLicense(), c.shown);
        if (c.shown) {
            QTest::mouseClick(about->lnkLicense, Qt::LeftButton);
            EXPECT_EQ(opener.openedPaths(), std::vector<QString>{QString::fromStdString(folder.file("license.txt"))});
        }
        about->closeSelf();
    }
}

}  // namespace
