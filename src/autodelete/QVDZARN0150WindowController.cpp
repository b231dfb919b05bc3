/*
 * Names the CSV and then has it written, using one service call for both steps and telling them
 * apart by whether requestId_ is empty. Showing the window sends the first request; its answer
 * fills requestId_ and fileName_ and enables Confirm, and Confirm sends the second request with
 * that id. Both pass through startRequest, which hands the result from the work to the completion
 * in a shared Answer, while busy_ keeps a second request from starting. The folder's path and id
 * have to be set before showSelf, which reads them at once.
 */
#include "autodelete/QVDZARN0150WindowController.h"

#include <QLabel>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteScreens.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ApplicationDelegate.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kConfirmWidth = 560;
constexpr int kConfirmHeight = 300;

// The normal picture is set twice: as the one for the resting state and as the one shown first.
// The parent widget owns the button.
QVDButton* captionButton(const QString& caption, const char* normal, const char* hover, QWidget* parent) {
    auto* button = new QVDButton(parent);
    button->setText(caption);
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setImage(imageNamed(normal));
    button->setHoverChanged(true);
    return button;
}

}  // namespace

// One request's input and result, held by shared_ptr so that it lasts as long as the work or the
// completion still needs it. The work fills it and the completion reads it afterwards.
struct QVDZARN0150WindowController::Answer {
    std::string earlierRequestId;  // empty: the name is asked for
    std::string requestId;
    std::string fileName;
    int code = kOk;
    bool written = false;
};

QVDZARN0150WindowController::QVDZARN0150WindowController(QObject* parent) : QVDExWindowController(parent) {}

QVDZARN0150WindowController::~QVDZARN0150WindowController() = default;

// Lays everything out by fixed coordinates, which is why the window has a fixed size and no
// minimize or maximize buttons. The three buttons are 120 wide with gaps of 20: they start at 80,
// 220 and 360 and end at 480, leaving 80 free on either side of the 560.
void QVDZARN0150WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kConfirmWidth, kConfirmHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* root = new QWidget(window);
    root->setGeometry(0, 0, kConfirmWidth, kConfirmHeight);
    auto* title = new QLabel(QStringLiteral("自動削除設定状況一覧のCSV出力"), root);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    title->setGeometry(30, 16, 500, 28);
    lblTipMessage = new QLabel(root);
    lblTipMessage->setGeometry(30, 56, 500, 24);
    auto* folderCaption = new QLabel(QStringLiteral("保存先フォルダ："), root);
    folderCaption->setGeometry(30, 100, 120, 24);
    lblSaveFolderName = new QLabel(root);
    lblSaveFolderName->setGeometry(150, 100, 380, 24);
    auto* fileCaption = new QLabel(QStringLiteral("ファイル名："), root);
    fileCaption->setGeometry(30, 136, 120, 24);
    lblSaveFileName = new QLabel(root);
    lblSaveFileName->setGeometry(150, 136, 380, 24);
    for (QLabel* value : {lblSaveFolderName, lblSaveFileName})
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnBack = captionButton(QStringLiteral("戻る"), "imgButtonBack", "imgButtonBackOver", root);
    btnBack->setGeometry(kConfirmWidth / 2 - 200, kConfirmHeight - 60, 120, 32);
    btnCancel = captionButton(QStringLiteral("キャンセル"), "btnCancel", "btnCancelOver", root);
    btnCancel->setGeometry(kConfirmWidth / 2 - 60, kConfirmHeight - 60, 120, 32);
    btnConfirm = captionButton(QStringLiteral("確定"), "imgBtnSet", "imgBtnSetOv", root);
    btnConfirm->setInvalidImage(imageNamed("imgBtnSetIvd"));
    btnConfirm->setTitleColor(Qt::white);
    btnConfirm->setGeometry(kConfirmWidth / 2 + 80, kConfirmHeight - 60, 120, 32);
    // Confirm stays off until updateLayout has a file name to show; before that there is no
    // request id to write with.
    btnConfirm->setEnabled(false);
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    QObject::connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirm_Click(); });
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
}

void QVDZARN0150WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QPalette background = window()->palette();
    background.setColor(QPalette::Window, Qt::white);
    window()->setPalette(background);
    // The white palette colour is painted only when the widget fills its own background.
    window()->setAutoFillBackground(true);
    lblTipMessage->setText(QStringLiteral("以下のCSVファイルをコルヴィ・てんもり内に保存します。"));
}

void QVDZARN0150WindowController::showSelf() {
    QVDExWindowController::showSelf();
    dispScreen();
}

void QVDZARN0150WindowController::dispScreen() {
    lblSaveFolderName->setText(shownServicePath(saveDestFilePath_));
    // The tooltip repeats the whole path, which may be longer than the 380 pixels of the label.
    lblSaveFolderName->setToolTip(lblSaveFolderName->text());
    asyncSaveFileName();
}

// Runs only after the naming request succeeded, so enabling Confirm here ties it to a known
// answer.
void QVDZARN0150WindowController::updateLayout() {
    btnConfirm->setEnabled(true);
    lblSaveFileName->setText(fileName_);
    lblSaveFileName->setToolTip(fileName_);
}

// Sends the same request as asyncAuto_delete_update; it asks for a name because requestId_ is
// still empty at that point.
void QVDZARN0150WindowController::asyncSaveFileName() { startRequest(); }

void QVDZARN0150WindowController::asyncAuto_delete_update() { startRequest(); }

void QVDZARN0150WindowController::startRequest() {
    // A call during a running request is dropped, not queued.
    if (busy_) return;
    busy_ = true;
    dispProcessingScreen("処理中", true);
    auto answer = std::make_shared<Answer>();
    answer->earlierRequestId = requestId_.toStdString();
    const std::string folderId = saveDestFileId_.toStdString();
    // The label texts and ids are copied here, before the work starts, so that neither the work
    // nor followJob has to read widgets.
    const QString shownName = lblSaveFileName->text();
    const QString shownFolder = lblSaveFolderName->text();
    // Without login data the request goes out with default session ids.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto work = [this, answer, folderId, ids] {
        bwAuto_delete_getSaveFileName_DoWork(answer.get(), folderId, ids);
        return answer->code;
    };
    // The application follows the job from here and shows its outcome
    // later, also when this window has gone by then.
    auto followJob = [answer, shownName, shownFolder] {
        CsvSaveInfo info;
        info.requestId = answer->earlierRequestId;
        info.saveFileName = shownName.toStdString();
        info.saveFolderName = shownFolder.toStdString();
        if (ApplicationDelegate* app = applicationDelegate()) app->openZARG0280NoticeForm(info);
    };
    auto completion = [this, answer, followJob] {
        // Only a finished write takes this branch. The job is handed to the application before the
        // window closes; a naming answer or a failed write goes on to the common completion below.
        if (answer->written) {
            followJob();
            hideProcessingScreen();
            busy_ = false;
            closeSelf(true);
            return;
        }
        bwSaveFileName_DoWork_RunWorkerCompleted(answer);
    };
    // With a request id the service writes the file into the storage, a
    // change the window waits for; without one it only names the file.
    if (answer->earlierRequestId.empty()) {
        // The wrapper drops the code that work returns; the completion reads it from the Answer
        // instead.
        startWorker([work = std::move(work)] { work(); }, std::move(completion));
    } else {
        // startChange also receives followJob, separately from the copy held by the completion.
        startChange(std::move(work), std::move(completion), {QString(), nullptr, std::move(followJob)});
    }
}

// Without a request id the service names the file and answers an id; with
// one it writes the CSV.
void QVDZARN0150WindowController::bwAuto_delete_getSaveFileName_DoWork(Answer* answer, const std::string& folderId,
                                                                       const SessionIds& ids) {
    // A null earlier id asks for a name, so an empty string must not be passed in its place.
    answer->code =
        api::writeAutoDeleteListCsv(&answer->requestId, &answer->fileName,
                                    answer->earlierRequestId.empty() ? nullptr : answer->earlierRequestId.c_str(),
                                    folderId.c_str(), m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    // Success alone is not enough: the naming request also ends with kOk, but its earlier id is
    // empty, so written stays false and the window remains open to show the name.
    answer->written = answer->code == kOk && !answer->earlierRequestId.empty();
}

void QVDZARN0150WindowController::bwSaveFileName_DoWork_RunWorkerCompleted(const std::shared_ptr<Answer>& answer) {
    hideProcessingScreen();
    // Released before the outcome is looked at, so that no branch leaves the window blocked.
    busy_ = false;
    if (answer->code != kOk) {
        // Every failure closes the confirmation; the list stays as it was.
        if (!applyErrorRule(this, answer->code)) closeSelf(true);
        return;
    }
    // With neither an id nor a name there is nothing to confirm, so the window closes.
    if (answer->requestId.empty() && answer->fileName.empty()) {
        closeSelf(true);
        return;
    }
    requestId_ = QString::fromStdString(answer->requestId);
    fileName_ = QString::fromStdString(answer->fileName);
    updateLayout();
}

void QVDZARN0150WindowController::btnBack_Click() { closeSelf(true, autodelete::kFormCsvDestinationBack); }

void QVDZARN0150WindowController::btnCancel_Click() { closeSelf(true); }

void QVDZARN0150WindowController::btnConfirm_Click() {
    // Without an id startRequest would ask for a name again instead of writing the file.
    if (requestId_.isEmpty()) return;
    asyncAuto_delete_update();
}

}  // namespace tenmori
