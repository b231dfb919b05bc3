/*
 * Runs the about window: it shows the product texts, checks for a newer version, opens the
 * download page, exports logs and settings, and opens the licence text. The version check and the
 * export each run in a worker and hand their result to a completion method, while the update runs
 * in place. Each of the three jobs has its own flags for busy and cancelled, which are reset when
 * it ends. A check that finds a newer version turns the check button into the update button and
 * keeps the version data the update needs. A close request during an export only hides the window,
 * and the export's completion closes it.
 */
#include "shell/QVDAboutWindowController.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cerrno>

#include "api/ApiServerFiles.h"
#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "core/VersionData.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "shell/BackupSchedule.h"
#include "shell/LogExport.h"
#include "shell/UpdatePage.h"
#include "storage/ConnectSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr const char* kCompanyName = "OKTヴァルン";
constexpr const char* kServiceName = "コルヴィ・てんもり";
constexpr const char* kProcessing = "処理中";
constexpr const char* kLicenseFileName = "license.txt";
constexpr int kUpToDate = 1047;
// The most of the licence text read to tell whether it is usable text.
constexpr qint64 kLicenseCheckBytes = 1 << 20;

// One folder for the whole process; while it is empty, the licence is looked for beside the
// program.
QString& licenseFolderForTesting() {
    static QString folder;
    return folder;
}

}  // namespace

const char* const QVDAboutWindowController::kCopyright = "Copyright © OKTヴァルン All Rights Reserved.";

// What the version worker hands its completion.
struct QVDAboutWindowController::VersionResult {
    // A cancelled run keeps kOk here and sets cancelled, so the completion neither reports an
    // error nor evaluates the version.
    int code = kOk;
    bool cancelled = false;
    VersionData version;
};

// The jobs have separate flags, so a running export does not block a version check.
QVDAboutWindowController::QVDAboutWindowController(QObject* parent)
    : QVDExWindowController(parent),
      m_version(makeWorkerTriple()),
      m_update(makeWorkerTriple()),
      m_outputFile(makeWorkerTriple()) {
    // Showing the window again keeps the overlay of a running export.
    m_bNoShownHideProcessingScreen = true;
}

QVDAboutWindowController::~QVDAboutWindowController() = default;

void QVDAboutWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    // Lets eventFilter() see the window's close events, which it has to hold back during an
    // export.
    window->installEventFilter(this);
    const QFont text = layoutFont(QStringLiteral("Lucida Grande"), 12);

    imgToWeb = new QVDImageView(window);
    setWidgetFrame(imgToWeb, QRectF(24, 212, 64, 64));

    // Frames are based on the bottom edge, so the rows run downwards as y falls: texts at 246,
    // 222, 198 and 174, links at 136, 112 and 88.
    lblServiceName = new QVDLabel(window);
    lblServiceName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    setWidgetFrame(lblServiceName, QRectF(104, 246, 316, 28));
    lblVersion = new QVDLabel(window);
    lblVersion->setFont(text);
    setWidgetFrame(lblVersion, QRectF(104, 222, 316, 20));
    lblCompanyName = new QVDLabel(window);
    lblCompanyName->setFont(text);
    setWidgetFrame(lblCompanyName, QRectF(104, 198, 316, 20));
    lblCopyright = new QVDLabel(window);
    lblCopyright->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    setWidgetFrame(lblCopyright, QRectF(104, 174, 316, 20));

    lnkToWeb = new QVDLink(window);
    lnkToWeb->setText(QStringLiteral("サービスのWebサイト"));
    setWidgetFrame(lnkToWeb, QRectF(104, 136, 316, 20));
    lnkOutputFile = new QVDLink(window);
    lnkOutputFile->setText(QStringLiteral("ログ・設定ファイルの出力"));
    setWidgetFrame(lnkOutputFile, QRectF(104, 112, 316, 20));
    lnkLicense = new QVDLink(window);
    lnkLicense->setText(QStringLiteral("オープンソースライセンス"));
    setWidgetFrame(lnkLicense, QRectF(104, 88, 316, 20));
    for (QVDLink* link : {lnkToWeb, lnkOutputFile, lnkLicense}) {
        link->setFont(text);
        link->setLinkEnabledColor(QColor(0x1f, 0x5f, 0xae));
        link->setLinkEnabled(true);
    }

    btnCheckVersion = new QVDButton(window);
    btnCheckVersion->setText(QStringLiteral("最新バージョンを確認"));
    btnCheckVersion->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    btnCheckVersion->setTitleColor(Qt::white);
    btnCheckVersion->setFlat(true);
    btnCheckVersion->setCursor(Qt::PointingHandCursor);
    setWidgetFrame(btnCheckVersion,
                   QRectF(kWidth - 20 - kUpdateButtonWidth, 24, kUpdateButtonWidth, kUpdateButtonHeight));
    QObject::connect(btnCheckVersion, &QPushButton::clicked, this, [this] { btnCheckVersion_Click(); });
}

void QVDAboutWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* content = window();
    QPalette background = content->palette();
    background.setBrush(QPalette::Window, QBrush(imageNamed("bgForm")));
    content->setPalette(background);
    content->setAutoFillBackground(true);

    imgToWeb->setImage(imageNamed("app"));
    lblCompanyName->setText(QString::fromUtf8(kCompanyName));
    lblServiceName->setText(QString::fromUtf8(kServiceName) + QStringLiteral("  専用ツール"));
    lblCopyright->setText(QString::fromUtf8(kCopyright));
    btnCheckVersion->setImage(imageNamed("imgButtonCheckVersion"));
    btnCheckVersion->setNormalImage(imageNamed("imgButtonCheckVersion"));
    btnCheckVersion->setHoverImage(imageNamed("imgButtonCheckVersionOver"));
    btnCheckVersion->setHoverChanged(true);
    lblVersion->setText(QStringLiteral("v") + QString::fromUtf8(kClientVersion));
    lnkToWeb->setClickedEvent(this, [this](const QVariant&) { lnkToWeb_LinkClicked(); });
    lnkOutputFile->setClickedEvent(this, [this](const QVariant&) { lnkOutputFile_LinkClicked(); });
    // Tested when the window loads: without a usable licence text the link is hidden rather than
    // left leading nowhere.
    if (hasOSSLicense()) {
        lnkLicense->setClickedEvent(this, [this](const QVariant&) { openOSSLicense(); });
        lnkLicense->show();
    } else {
        lnkLicense->hide();
    }
}

bool QVDAboutWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's close (the title bar's button) asks first; closing by
    // code goes through.
    if (watched == window() && event->type() == QEvent::Close && event->spontaneous() && !windowShouldClose()) {
        // Both steps are needed: ignoring the event refuses the close, and returning true keeps it
        // from the window's own handler, which could accept it.
        event->ignore();
        return true;
    }
    return QVDExWindowController::eventFilter(watched, event);
}

// During an export the window is hidden and the close refused; bwOutputFile_RunWorkerCompleted()
// later finds it invisible and closes it.
bool QVDAboutWindowController::windowShouldClose() {
    if (!isBusyOutputFile()) return true;
    hideSelf(true, 0);
    return false;
}

void QVDAboutWindowController::performClose() {
    if (windowShouldClose()) closeSelf();
}

void QVDAboutWindowController::windowWillClose() {
    for (const auto& worker : {m_version, m_update, m_outputFile}) worker->cancelIfBusy();
    QVDExWindowController::windowWillClose();
}

void QVDAboutWindowController::lnkToWeb_LinkClicked() {
    std::string url;
    makeUrl(&url, kUrlAboutPage, m_p_cConnectSettings, m_p_cLoginData);
    // The user is told when no browser takes the page.
    QVDCommon::openPageInBrowser(url);
}

void QVDAboutWindowController::lnkOutputFile_LinkClicked() {
    const int rc = asyncOutputFile();
    // The result covers only the start, that is, a refusal because an export is already running;
    // failures during the export are handled by its completion.
    if (rc != kOk) applyErrorRule(this, rc);
}

void QVDAboutWindowController::btnCheckVersion_Click() {
    // Set by showUpdateButton(): the same button first checks and, once a newer version is known,
    // opens the download page.
    if (m_bNeedUpdate) {
        asyncUpdate();
    } else {
        asyncLoadVersion();
    }
}

// ---- version check ---------------------------------------------------------------

void QVDAboutWindowController::asyncLoadVersion() {
    // exchange() tests and sets the flag in one step; a click during a running check is dropped
    // without a message.
    if (m_version->isBusy.exchange(true)) return;
    const std::shared_ptr<WorkerTriple> worker = m_version;
    auto result = std::make_shared<VersionResult>();
    // The worker gets its own copy of the client data, held by the lambda. The settings and login
    // data are passed as plain pointers, so they have to outlive the worker.
    auto clientData = std::make_shared<ClientData>();
    clientData->copy(m_p_cClientData);
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    LoginData* loginData = m_p_cLoginData;
    // Taken before the worker starts, so endSessionAfter() gets the ids the check began with even
    // if the login data change meanwhile.
    const SessionIds ids = loginData == nullptr ? SessionIds{} : sessionIdsOf(*loginData);
    startWorker([=] { bwVersion_DoWork(*worker, *result, connectSettings, clientData.get(), loginData, ids); },
                [this, result] { bwVersion_RunWorkerCompleted(result); });
}

void QVDAboutWindowController::bwVersion_DoWork(WorkerTriple& worker, VersionResult& result,
                                                ConnectSettings* connectSettings, ClientData* clientData,
                                                LoginData* loginData, const SessionIds& ids) {
    if (worker.cancellationPending.load()) {
        result.cancelled = true;
        return;
    }
    const int rc = api::getVersion(&result.version, connectSettings, clientData);
    // Called before the cancel flag is read again, so the session handling gets the server's
    // result even for a cancelled check.
    endSessionAfter(rc, connectSettings, clientData, loginData, ids);
    // The flag may have been set during the request. An error with the flag set ends as kOk and
    // cancelled; without it the error is passed on unchanged.
    result.cancelled = worker.cancellationPending.load();
    if (rc != kOk || result.cancelled) result.code = result.cancelled ? kOk : rc;
}

void QVDAboutWindowController::bwVersion_RunWorkerCompleted(const std::shared_ptr<VersionResult>& result) {
    int code = result->code;
    if (code == kOk && !result->cancelled) {
        // Kept beyond this call because bwUpdate_DoWork() takes the installer address from it.
        m_p_cVersionData = std::make_unique<VersionData>();
        m_p_cVersionData->copy(&result->version);
        char newer = 0;
        code = checkNewVersion(&newer, kClientVersion, m_p_cVersionData->getVersion());
        if (code == kOk) {
            if (newer != 0) {
                showUpdateButton();
            } else {
                QVDCommon::displayInfo(QString::fromUtf8(getErrorMessage(kUpToDate)));
            }
        }
    }
    // Reset before the error rule runs. A busy flag left set would refuse all later checks, and a
    // leftover cancel flag would end the next one at once.
    m_version->errorCode = 0;
    m_version->cancellationPending = false;
    m_version->isBusy = false;
    if (code != kOk) applyErrorRule(this, code);
}

void QVDAboutWindowController::showUpdateButton() {
    const QPixmap update = imageNamed("imgButtonUpdate");
    btnCheckVersion->setImage(update);
    // The frame is read back so that the button keeps its origin while its size is set.
    const QRectF frame = widgetFrame(btnCheckVersion);
    setWidgetFrame(btnCheckVersion, QRectF(frame.x(), frame.y(), kUpdateButtonWidth, kUpdateButtonHeight));
    btnCheckVersion->setNormalImage(update);
    btnCheckVersion->setHoverImage(imageNamed("imgButtonUpdateOver"));
    btnCheckVersion->setHoverChanged(true);
    btnCheckVersion->setText(QStringLiteral("アップデート"));
    m_bNeedUpdate = true;
}

// ---- update ----------------------------------------------------------------------

void QVDAboutWindowController::asyncUpdate() {
    // The download page opens at once; the busy flag keeps a second request
    // out meanwhile.
    if (m_update->isBusy.exchange(true)) return;
    // A pending cancel skips the page and counts as success, so nothing is reported.
    const int rc = m_update->cancellationPending.load() ? kOk : bwUpdate_DoWork();
    m_update->errorCode = 0;
    m_update->cancellationPending = false;
    m_update->isBusy = false;
    if (rc != kOk) applyErrorRule(this, rc);
}

int QVDAboutWindowController::bwUpdate_DoWork() {
    // Opening the download page waits for nothing: it runs on the GUI thread.
    const char authMode = m_p_cConnectSettings == nullptr ? 0 : m_p_cConnectSettings->getAuthMode();
    // Without an earlier version result the address stays empty, and openInstallerPage() has to
    // deal with that.
    const std::string url = m_p_cVersionData == nullptr ? std::string() : installerUrlFor(*m_p_cVersionData, authMode);
    return openInstallerPage(m_p_cConnectSettings, url);
}

// ---- export ----------------------------------------------------------------------

std::string QVDAboutWindowController::exportFolder() {
    // Qt can name a desktop folder that does not exist, so it is tested; the home folder takes its
    // place then.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && isFolder(desktop.toStdString())) return desktop.toStdString();
    return QDir::homePath().toStdString();
}

int QVDAboutWindowController::asyncOutputFile() {
    if (m_outputFile->isBusy.load()) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrExportBusy), nullptr, "errno", errno);
        return kErrExportBusy;
    }
    // Goes up before the worker starts, so the completion's hideProcessingScreen() cannot come
    // first.
    dispProcessingScreen(kProcessing, true);
    m_outputFile->isBusy = true;
    const std::shared_ptr<WorkerTriple> worker = m_outputFile;
    const std::string destination = exportFolder();
    // The worker fills in both values and the completion reads them afterwards; they live as long
    // as either lambda does.
    auto code = std::make_shared<int>(kOk);
    auto settingsFolder = std::make_shared<std::string>();
    startWorker(
        [worker, destination, code, settingsFolder] {
            if (worker->cancellationPending.load()) return;
            *code = getExportSettingsFolder(settingsFolder.get());
            if (*code != kOk) {
                // An empty folder tells the completion that there is nothing to open. If only the
                // zip fails, the folder keeps its value and is opened for the user.
                settingsFolder->clear();
                return;
            }
            *code =
                makeZipOnDesktop(destination, *settingsFolder, [] { return datetimeDigits(Clock::current().now()); });
        },
        [this, code, settingsFolder] { bwOutputFile_RunWorkerCompleted(*code, *settingsFolder); });
    return kOk;
}

void QVDAboutWindowController::bwOutputFile_RunWorkerCompleted(int code, const std::string& settingsFolder) {
    bool closed = false;
    if (code == kOk) {
        QVDCommon::displayInformation(kInfoExportDone);
    } else {
        // The error rule may close the window; its result decides below whether the overlay and
        // the window are still handled.
        closed = applyErrorRule(this, code);
        // The user can collect the files by hand.
        if (!settingsFolder.empty() && isFolder(settingsFolder)) {
            DesktopOpener::current().openLocalPath(QString::fromStdString(settingsFolder));
        }
    }
    // Cleared ahead of the early return, so the next export is not refused as busy on either path.
    m_outputFile->errorCode = 0;
    m_outputFile->cancellationPending = false;
    m_outputFile->isBusy = false;
    if (closed) return;
    hideProcessingScreen();
    // The user asked to close the window while the export ran.
    if (!isVisible()) closeSelf(false);
}

// ---- licence ---------------------------------------------------------------------

void QVDAboutWindowController::setLicenseFolderForTesting(const QString& folder) { licenseFolderForTesting() = folder; }

// Gives a null string when the file does not exist, which is what both callers test for.
QString QVDAboutWindowController::getLicenseFilePath() const {
    const QString folder =
        licenseFolderForTesting().isEmpty() ? QCoreApplication::applicationDirPath() : licenseFolderForTesting();
    const QString path = folder + QLatin1Char('/') + QString::fromUtf8(kLicenseFileName);
    return QFile::exists(path) ? path : QString();
}

// Missing, unreadable and empty files give false, and windowDidLoad() then hides the link. A file
// holding just a byte order mark counts as empty too, because the decoder drops the mark and no
// text remains.
bool QVDAboutWindowController::hasOSSLicense() const {
    const QString path = getLicenseFilePath();
    if (path.isNull()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    bool hasText = false;
    while (!file.atEnd() && file.pos() < kLicenseCheckBytes) {
        const QByteArray chunk = file.read(64 * 1024);
        // An empty read before the end means that the file cannot be read further; without the
        // break the loop would not end.
        if (chunk.isEmpty()) break;
        hasText = hasText || !QString(decoder.decode(chunk)).isEmpty();
        if (decoder.hasError()) return false;
    }
    return hasText;
}

void QVDAboutWindowController::openOSSLicense() {
    // Looked up again at the click, as the file may have gone since the window was loaded; in that
    // case nothing is opened.
    const QString path = getLicenseFilePath();
    if (!path.isNull()) DesktopOpener::current().openLocalPath(path);
}

}  // namespace tenmori
