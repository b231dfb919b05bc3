/*
 * Shows the settings of a new sync folder read-only and, on Execute, has the service create the
 * folder. The opener's settings are kept as a copy, which showSelf puts on the controls, so they
 * have to be set before the window is shown. Execute passes a second copy and the session ids to a
 * worker step, and a completion step then publishes the outcome and closes the window. The busy
 * flag, the pending flag and the error code link these steps with windowWillClose, and the
 * completion step resets them.
 */
#include "syncfolder/QVDZARM0101WindowController.h"

#include <QLabel>

#include "api/ApiStorage.h"
#include "api/ApiSyncFolder.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderSettingData.h"
#include "syncfolder/SyncFolderLayout.h"
#include "syncfolder/SyncFolderMemberListView.h"
#include "syncfolder/SyncFolderScreens.h"
#include "ui/ErrorRule.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

// Carries the result of one creation from the worker step to the completion step. After a success
// either record is set or withoutRecord is true; when an error code is reported both keep their
// defaults.
struct QVDZARM0101WindowController::Created {
    std::shared_ptr<FileData> record;
    bool withoutRecord = false;
};

namespace {

constexpr int kZARM0101Width = 640;
constexpr int kZARM0101Height = 560;

}  // namespace

QVDZARM0101WindowController::QVDZARM0101WindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = syncfolder::kFormGroup;
}

QVDZARM0101WindowController::~QVDZARM0101WindowController() = default;

// The former copy is dropped first, so passing null leaves no settings at all. dispScreen and
// asyncCreateSyncFolder then return without doing anything.
void QVDZARM0101WindowController::setSyncFlolderSettingData(const SyncFolderSettingData* setting) {
    m_p_cSyncFolderSettingData.reset();
    if (setting == nullptr) return;
    auto copy = std::make_unique<SyncFolderSettingData>();
    copy->copy(setting);
    m_p_cSyncFolderSettingData = std::move(copy);
}

void QVDZARM0101WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kZARM0101Width, kZARM0101Height);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    lblScreenTitle =
        syncfolder::makeCaption(window, QRect(20, 10, 600, 30), QStringLiteral("同期フォルダ　作成確認"), 16, true);
    lblTipMessage = syncfolder::makeCaption(window, QRect(20, 44, 600, 22),
                                            QStringLiteral("以下の内容で同期フォルダを作成します。"));
    syncfolder::makeCaption(window, QRect(20, 80, 140, 24), QStringLiteral("同期フォルダ名"));
    // Value captions start empty; dispScreen fills them from the settings.
    lblSyncFolderName = syncfolder::makeCaption(window, QRect(160, 80, 460, 24), QString());
    syncfolder::makeCaption(window, QRect(20, 112, 140, 24), QStringLiteral("容量の上限設定"));
    lblLimitCapacity = syncfolder::makeCaption(window, QRect(160, 112, 460, 24), QString());
    syncfolder::makeCaption(window, QRect(20, 146, 140, 24), QStringLiteral("メッセージ"));
    txtMessage = new QVDTextView(window);
    txtMessage->setGeometry(160, 146, 420, 90);
    txtMessage->setReadOnly(true);
    txtMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    syncfolder::makeCaption(window, QRect(20, 250, 140, 24), QStringLiteral("メンバー"));
    syncfolder::makeCaption(window, QRect(162, 250, 168, 20), QStringLiteral("ログインID"), 11);
    syncfolder::makeCaption(window, QRect(330, 250, 231, 20), QStringLiteral("メールアドレス"), 11);
    svMemberList = new SyncFolderMemberListView(window);
    svMemberList->setGeometry(160, 272, 420, 200);
    btnBack = syncfolder::makeButton(window, QRect(190, 500, 110, 32), QStringLiteral("戻る"));
    btnExecute = syncfolder::makeButton(window, QRect(320, 500, 150, 32), QStringLiteral("同期フォルダ作成"));
    btnExecute->setTitleColor(Qt::white);
    // The lambdas call the virtual handlers, so a derived confirmation changes what the buttons do
    // by overriding them and needs no connect of its own.
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecute_Click(); });
}

void QVDZARM0101WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm");
    syncfolder::setButtonImages(btnBack, "imgButtonBack", "imgButtonBackOver");
    syncfolder::setButtonImages(btnExecute, "imgBtnCrtSyncFd", "imgBtnCrtSyncFdOver");
}

void QVDZARM0101WindowController::windowWillClose() {
    // Closing during a creation does not stop the request. The mark tells the completion step to
    // publish nothing and not to close the window a second time.
    if (m_bCreateSyncFolderIsBusy) m_bCreateSyncFolderIsPending = true;
    QVDExWindowController::windowWillClose();
}

void QVDZARM0101WindowController::showSelf() {
    QVDExWindowController::showSelf();
    dispScreen();
}

void QVDZARM0101WindowController::dispScreen() {
    const SyncFolderSettingData* setting = m_p_cSyncFolderSettingData.get();
    // The one label stands for the whole set of controls: it is null until buildWindow has run,
    // and nothing can be displayed before that.
    if (setting == nullptr || lblSyncFolderName == nullptr) return;
    lblSyncFolderName->setText(QString::fromUtf8(setting->getFolderName()));
    lblLimitCapacity->setText(
        syncfolder::confirmationCapacityText(setting->getLimitCapacity(), setting->getUsedCapacity()));
    txtMessage->setPlainText(QString::fromUtf8(setting->getMessage()));
    // The callback reads through a plain pointer to the kept copy, which is valid only until
    // setSyncFlolderSettingData replaces that copy.
    svMemberList->setRows(setting->getMemberCount(), [setting](int index, QVDSyncFolderMemberListItemView* row) {
        const SyncFolderMemberIdData* member = setting->getMember(index);
        row->setAccountId(QString(), QString::fromUtf8(member->getLoginId()), QString::fromUtf8(member->getEmail()),
                          QString());
        // Rows 0, 2 and 4 are tinted, rows 1 and 3 plain.
        row->setBackgroundColor(index % 2 == 0 ? syncfolder::kRowTint : syncfolder::kRowPlain);
    });
}

void QVDZARM0101WindowController::btnBack_Click() { closeSelf(false); }

void QVDZARM0101WindowController::btnExecute_Click() { asyncCreateSyncFolder(); }

// ---- the worker -----------------------------------------------------------------

void QVDZARM0101WindowController::asyncCreateSyncFolder() {
    // A second click during a creation is ignored, so one confirmation cannot send two requests at
    // once.
    if (m_bCreateSyncFolderIsBusy || m_p_cSyncFolderSettingData == nullptr) return;
    m_bCreateSyncFolderIsBusy = true;
    m_bCreateSyncFolderIsPending = false;
    m_iCreateSyncFolderErrorCode = kOk;
    dispProcessingScreen("処理中", true);
    // Taken before the worker starts, so both requests use the session of the moment of the click.
    // Without login data the ids are default-constructed.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto setting = std::make_shared<SyncFolderSettingData>();
    // The worker gets its own copy, so a later setSyncFlolderSettingData cannot change or free
    // what is being sent.
    setting->copy(m_p_cSyncFolderSettingData.get());
    auto created = std::make_shared<Created>();
    // The first callable does the requests and returns the resulting code, the second finishes on
    // the window. Both hold created, which keeps the result alive between them, and the message
    // takes its folder name from the copy that is sent.
    startChange(
        [this, setting, ids, created] {
            bwCreateSyncFolder_DoWork(*setting, ids, created.get());
            return m_iCreateSyncFolderErrorCode.load();
        },
        [this, created] { bwCreateSyncFolder_RunWorkerCompleted(*created); },
        {QStringLiteral("同期フォルダ「%1」を作成しました。").arg(QString::fromUtf8(setting->getFolderName()))});
}

// Makes two requests in a row: the creation yields the new id, and the detail request reads the
// record under that id. A failed creation ends the step. A failed read still counts as a success,
// with withoutRecord set, unless the code says that the session has ended.
void QVDZARM0101WindowController::bwCreateSyncFolder_DoWork(const SyncFolderSettingData& setting, const SessionIds& ids,
                                                            Created* created) {
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    std::string newId;
    int code = api::createSyncFolder(&setting, connectSettings, clientData, ids.sessionId.c_str(), &newId);
    if (code != kOk) {
        m_iCreateSyncFolderErrorCode = endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
        return;
    }
    // Read into a local record first, so created receives it only after a complete read.
    auto record = std::make_shared<FileData>();
    code = api::getFileDetail(record.get(), connectSettings, clientData, m_p_cLoginData, ids.sessionId.c_str(),
                              newId.c_str());
    if (code == kOk) {
        created->record = std::move(record);
    } else if (isSessionEndCode(code)) {
        // Stored as an error like a failed creation, so the completion step takes its error
        // branch.
        m_iCreateSyncFolderErrorCode = endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
    } else {
        // The folder exists; a record only partly read is not handed on.
        created->withoutRecord = true;
    }
}

// On an error the shared rule goes first. If it does not handle the code and the user can correct
// the entries, the window closes with false to return to them; otherwise it is left as it is. A
// success is published only if the window was not closed in the meantime.
void QVDZARM0101WindowController::bwCreateSyncFolder_RunWorkerCompleted(const Created& created) {
    const int code = m_iCreateSyncFolderErrorCode;
    if (code != kOk) {
        if (!applyErrorRule(this, code) && syncfolder::returnsToEntries(code)) closeSelf(false);
    } else if (!m_bCreateSyncFolderIsPending) {
        // Both results are in place before closeSelf, because the opener reads them from this
        // object once it closes.
        addFileData_ = created.record;
        createdWithoutRecord_ = created.withoutRecord;
        closeSelf(true);
    }
    // Reset after the closing calls above, as windowWillClose can still set the pending mark while
    // busy is true.
    m_bCreateSyncFolderIsBusy = false;
    m_bCreateSyncFolderIsPending = false;
    m_iCreateSyncFolderErrorCode = kOk;
    hideProcessingScreen();
}

}  // namespace tenmori
