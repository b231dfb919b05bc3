/*
 * Shows one picture, either handed in by the opener or downloaded by file id. A picture present at
 * load time is drawn straight away; otherwise showing the window starts a worker that downloads
 * and decodes the file. The worker fills a shared answer and an error code, and its completion
 * step reads both before it resets them. Picture, id and server therefore have to be set before
 * the window is loaded and shown.
 */
#include "mynumber/files/QVDZARP0280WindowController.h"

#include <QLabel>
#include <string>

#include "api/ApiMyNumber.h"
#include "api/ApiStorage.h"
#include "core/BinaryData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberFileDownloads.h"
#include "mynumber/MyNumberViews.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDZARP0280WindowController::QVDZARP0280WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {}

QVDZARP0280WindowController::~QVDZARP0280WindowController() = default;

// Empty or undecodable bytes both end as a null pixmap, which counts as no picture, so showSelf
// may still download by id.
void QVDZARP0280WindowController::setClientDataOfImageData(const QByteArray& bytes) {
    QPixmap picture;
    if (!bytes.isEmpty()) picture.loadFromData(bytes);
    setClientImage(picture);
}

// Only stores the picture. It is drawn by windowDidLoad or by a call to dispScreen.
void QVDZARP0280WindowController::setClientImage(const QPixmap& image) { m_clientImage = image; }

void QVDZARP0280WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    picImageLoading = new QVDImageView(window);
    picImageLoading->setImage(imageNamed("imgLoading"));
    // Centred horizontally: (640 - 110) / 2 = 265. Frames count y from the bottom edge, so the
    // caption at 210 lies below this picture.
    setWidgetFrame(picImageLoading, QRectF((kWidth - 110) / 2.0, 240, 110, 110));
    lblImageLoading = mynumber::makeLabel(window, QRectF(0, 210, kWidth, 22), QStringLiteral("読み込み中..."));
    lblImageLoading->setAlignment(Qt::AlignCenter);
    picImage = new QVDImageView(window);
    // 600 by 450, starting 20 above the bottom edge, which leaves 50 pixels free at the top. It
    // stays hidden until showPicture swaps it with the loading views.
    setWidgetFrame(picImage, QRectF(20, 20, kWidth - 40, kHeight - 70));
    picImage->hide();
    closeButton = mynumber::makeImageButton(window, QRectF(kWidth - 12 - 24, kHeight - 12 - 24, 24, 24), "imgBtnClSm",
                                            nullptr, "imgBtnClSmOv");
    closeButton->setToolTip(QStringLiteral("閉じる"));
    QObject::connect(closeButton, &QVDButton::clicked, this, [this] { btnClose_Click(); });
}

void QVDZARP0280WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    QPalette colours = window()->palette();
    colours.setColor(QPalette::Window, Qt::white);
    window()->setPalette(colours);
    window()->setAutoFillBackground(true);
    if (!m_clientImage.isNull()) dispScreen();
}

void QVDZARP0280WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // A handed-in picture rules out the download, and an empty id never starts one. The base call
    // comes first, so the window is shown before the processing screen goes up.
    if (m_clientImage.isNull() && !m_p_cFileId.isEmpty()) asyncDownloadMyNumberFile(m_p_cFileId);
}

void QVDZARP0280WindowController::btnClose_Click() { closeSelf(true); }

void QVDZARP0280WindowController::dispScreen() { showPicture(m_clientImage); }

void QVDZARP0280WindowController::showPicture(const QPixmap& picture) {
    picImageLoading->hide();
    lblImageLoading->hide();
    picImage->setImage(picture);
    picImage->show();
}

void QVDZARP0280WindowController::asyncDownloadMyNumberFile(const QString& fileId) {
    if (m_bDownloadMyNumberFileIsBusy) return;
    m_bDownloadMyNumberFileIsBusy = true;
    // Reset before the worker starts, since the worker writes the code only on failure and an old
    // one would otherwise be taken for this run's result.
    m_iDownloadMyNumberFileErrorCode = kOk;
    dispProcessingScreen("取得中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<Answer>();
    // Copied here so that a later setFileServer does not affect the running download.
    const QString server = m_p_cFileServer;
    startWorker(
        [this, fileId, server, ids, answer] { bwDownloadMyNumberFile_DoWork(fileId, server, ids, answer.get()); },
        [this, answer] { bwDownloadMyNumberFile_RunWorkerCompleted(*answer); });
}

// Runs on the worker thread and touches no widget. Its results are the error code and the answer,
// whose empty flag stays true when the download fails.
void QVDZARP0280WindowController::bwDownloadMyNumberFile_DoWork(const QString& fileId, const QString& fileServer,
                                                                const SessionIds& ids, Answer* answer) {
    BinaryData data;
    // Holds the converted id for as long as the calls below use its c_str pointer.
    const std::string id = fileId.toStdString();
    const int code =
        fileServer == QLatin1String("my")
            ? api::downloadMyNumberFile(&data, id.c_str(), m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str())
            : api::download(&data, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), 0, 0, id.c_str(),
                            "preview", 0);
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iDownloadMyNumberFileErrorCode = code;
        return;
    }
    // Decoded here, then the bytes are wiped: only the picture goes on.
    mynumber::decodeDownloadedPicture(&data, &answer->image, &answer->empty);
}

void QVDZARP0280WindowController::bwDownloadMyNumberFile_RunWorkerCompleted(const Answer& answer) {
    // Read before the reset at the end of this method.
    const int code = m_iDownloadMyNumberFileErrorCode;
    hideProcessingScreen();
    if (code != kOk) {
        // The rule's result is not used: a code it does not handle leaves this window open.
        applyMyNumberErrorRule(code);
    } else if (!answer.empty) {
        // The worker hands over a QImage because QPixmap belongs to the GUI thread; the conversion
        // is done here for that reason.
        showPicture(QPixmap::fromImage(answer.image));
    }
    // Cleared last, so a new download is accepted only after this one's result has been dealt
    // with.
    m_bDownloadMyNumberFileIsBusy = false;
    m_iDownloadMyNumberFileErrorCode = kOk;
}

}  // namespace tenmori
