/*
 * Asks for the type and name of a new office document and has the service create it on a worker.
 * The create button checks the name, puts up the processing overlay and starts the worker; the
 * completion handler then either applies the error rule or stores the new file id and closes.
 * Busy, cancel and error marks are shared between the two sides as atomics, while the new id
 * travels in a separate shared object. The parent folder id must be set before the button is
 * pressed.
 */
#include "browser/dialogs/QVDOfficeNewWindowController.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

#include "api/ApiStorage.h"
#include "browser/dialogs/DialogCommon.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/Validators.h"

namespace tenmori {

// Carries the id from the worker to the completion handler, so that the worker does not write to
// the window's own m_p_sFileId.
struct QVDOfficeNewWindowController::Created {
    std::string fileId;
};

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 220;
// Characters a file name may not hold, in the order the message lists them.
const QString kForbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

}  // namespace

// The first rule broken decides the code: a trimmed length of 250 passes and 251 is refused, and a
// 251-character name that also holds a "/" is reported as too long. An empty name passes; it is
// the disabled create button that keeps it from being sent.
int QVDOfficeNewWindowController::checkFileName(const QString& name) {
    if (lengthTrimmingStringsQvdRule(name) > kMaxNameLength) return kErrOfficeNameTooLong;
    for (const QChar c : kForbiddenCharacters) {
        if (name.contains(c)) return kErrOfficeNameCharacter;
    }
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~'))) return kErrOfficeNameLeading;
    return kOk;
}

QVDOfficeNewWindowController::QVDOfficeNewWindowController(QObject* parent) : QVDExWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDOfficeNewWindowController::~QVDOfficeNewWindowController() = default;

void QVDOfficeNewWindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    dialogs::makeLabel(window, QRectF(24, 178, 392, 24),
                       QStringLiteral("新規作成するファイルの種類と名前を入力してください。"));
    dialogs::makeLabel(window, QRectF(24, 144, 90, 24), QStringLiteral("ファイルの種類"));
    rdoWord = new QRadioButton(QStringLiteral("Word"), window);
    rdoExcel = new QRadioButton(QStringLiteral("Excel"), window);
    rdoPowerpoint = new QRadioButton(QStringLiteral("PowerPoint"), window);
    // The group makes the three types exclude one another. As a child of the window it is deleted
    // along with it.
    auto* types = new QButtonGroup(window);
    double x = 120;
    for (QRadioButton* radio : {rdoWord, rdoExcel, rdoPowerpoint}) {
        types->addButton(radio);
        // The radios start at x 120, 220 and 320, so the last one ends at 420, inside the width of
        // 440.
        setWidgetFrame(radio, QRectF(x, 144, 100, 24));
        x += 100;
    }
    // A switch makes two radios emit toggled, one going off and one coming on. Reacting to the one
    // coming on writes the extension once, for the new type.
    QObject::connect(rdoWord, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rdoWord_CheckedChanged();
    });
    QObject::connect(rdoExcel, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rdoExcel_CheckedChanged();
    });
    QObject::connect(rdoPowerpoint, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rdoPowerpoint_CheckedChanged();
    });

    dialogs::makeLabel(window, QRectF(24, 104, 90, 26), QStringLiteral("ファイル名"));
    txtFileName = new QVDTextField(window);
    setWidgetFrame(txtFileName, QRectF(120, 104, 240, 26));
    QObject::connect(txtFileName, &QLineEdit::textChanged, this, [this] { txtFileName_TextChanged(); });
    // This label must exist before Word is checked at the end of the method, because that check
    // runs rdoWord_CheckedChanged at once, which writes the extension into it.
    lblExtension = dialogs::makeLabel(window, QRectF(364, 104, 60, 26), QString());

    btnCancel = new QVDButton(window);
    btnCancel->setText(QStringLiteral("キャンセル"));
    setWidgetFrame(btnCancel, QRectF(104, 24, 100, 30));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    btnOpenToOffice = new QVDButton(window);
    btnOpenToOffice->setText(QStringLiteral("作成して開く"));
    btnOpenToOffice->setTitleColor(Qt::white);
    setWidgetFrame(btnOpenToOffice, QRectF(216, 24, 120, 30));
    QObject::connect(btnOpenToOffice, &QPushButton::clicked, this, [this] { btnOpenToOffice_Click(); });

    // Word is chosen when the screen opens.
    rdoWord->setChecked(true);
}

void QVDOfficeNewWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    dialogs::setBackground(window(), Qt::white);
    btnCancel->setNormalImage(imageNamed("btnCancel"));
    btnCancel->setHoverImage(imageNamed("btnCancelOver"));
    btnCancel->setHoverChanged(true);
    btnOpenToOffice->setNormalImage(imageNamed("btnOpenToOffice"));
    btnOpenToOffice->setHoverImage(imageNamed("btnOpenToOfficeOver"));
    btnOpenToOffice->setInvalidImage(imageNamed("btnOpenToOfficeInvalid"));
    // No name has been typed yet; txtFileName_TextChanged enables the button as soon as one has.
    btnOpenToOffice->setEnabled(false);
    lblExtension->setText(QString::fromUtf8(kWord.extension));
}

void QVDOfficeNewWindowController::windowWillClose() {
    // Closing does not wait for the worker. A worker that has not yet sent its request gives up
    // when it sees the mark; a request already under way is not interrupted, but the completion
    // handler then does not open the document.
    if (m_bOfficeFileNewIsBusy) m_bOfficeFileNewCancellationPending = true;
    QVDExWindowController::windowWillClose();
}

// Word is the answer when neither of the others is checked, which also covers a call made before
// the radios are built.
QString QVDOfficeNewWindowController::selectedTypeText() const {
    if (rdoExcel != nullptr && rdoExcel->isChecked()) return QString::fromUtf8(kExcel.typeText);
    if (rdoPowerpoint != nullptr && rdoPowerpoint->isChecked()) return QString::fromUtf8(kPowerpoint.typeText);
    return QString::fromUtf8(kWord.typeText);
}

void QVDOfficeNewWindowController::rdoWord_CheckedChanged() {
    lblExtension->setText(QString::fromUtf8(kWord.extension));
}

void QVDOfficeNewWindowController::rdoExcel_CheckedChanged() {
    lblExtension->setText(QString::fromUtf8(kExcel.extension));
}

void QVDOfficeNewWindowController::rdoPowerpoint_CheckedChanged() {
    lblExtension->setText(QString::fromUtf8(kPowerpoint.extension));
}

void QVDOfficeNewWindowController::txtFileName_TextChanged() {
    // The trimmed length counts, as in checkFileName, so a name that trims to nothing leaves the
    // button disabled.
    btnOpenToOffice->setEnabled(lengthTrimmingStringsQvdRule(txtFileName->text()) > 0);
}

void QVDOfficeNewWindowController::btnCancel_Click() {
    m_bOpenFlg = false;
    closeSelf(true);
}

void QVDOfficeNewWindowController::btnOpenToOffice_Click() {
    const QString name = txtFileName->text();
    // Checked before the overlay goes up, so a refused name leaves the screen ready for correction
    // with the text as typed.
    const int check = checkFileName(name);
    if (check != kOk) {
        QVDCommon::displayError(check);
        return;
    }
    dispProcessingScreen("処理中", true);
    // The name goes out trimmed and without its extension; the type text tells the service which
    // kind of document to create.
    asyncOfficeFileNew(m_p_sParentFileId, stringTrimmingStringsQvdRule(name), selectedTypeText());
}

// ---- the worker -----------------------------------------------------------------

int QVDOfficeNewWindowController::asyncOfficeFileNew(const QString& parentFileId, const QString& fileName,
                                                     const QString& extensionType) {
    // A second call while one is running starts nothing and still returns kOk. The return value
    // therefore says nothing about the creation, whose result reaches the completion handler.
    if (m_bOfficeFileNewIsBusy) return kOk;
    m_bOfficeFileNewIsBusy = true;
    m_bOfficeFileNewCancellationPending = false;
    m_iOfficeFileNewErrorCode = kOk;
    // Taken once here and captured by value, so the request and the handling of an ended session
    // work with the same ids. Without login data they are default ones.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The service call takes a single character: "1" for Excel becomes '1'. The empty case is
    // handled apart because at(0) needs at least one character.
    const char extension = extensionType.isEmpty() ? '\0' : extensionType.at(0).toLatin1();
    // Both callbacks hold this pointer, so the result lives until the later of them is released.
    auto created = std::make_shared<Created>();
    // Made while its window has gone, the document is not opened.
    const QString shownName = fileName + lblExtension->text();
    // The strings are converted and captured here, so the worker does not read any widget. For the
    // name "report" with Excel selected, the message names "report.xlsx".
    startChange([this, parent = parentFileId.toStdString(), name = fileName.toStdString(), extension, ids,
                 created] { return bwOfficeFileNew_DoWork(parent, name, extension, ids, created.get()); },
                [this, created] { bwOfficeFileNew_RunWorkerCompleted(*created); },
                {QStringLiteral("ファイル「%1」を作成しました。").arg(shownName)});
    return kOk;
}

int QVDOfficeNewWindowController::bwOfficeFileNew_DoWork(const std::string& parentFileId, const std::string& fileName,
                                                         char extension, const SessionIds& ids, Created* created) {
    // Nothing has been sent yet. The error mark stays kOk here, so the completion handler has to
    // look at the cancel mark as well.
    if (m_bOfficeFileNewCancellationPending) return kChangeUntold;
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    const int code = api::newOfficeFile(&created->fileId, connectSettings, clientData, ids.sessionId.c_str(),
                                        parentFileId.c_str(), fileName.c_str(), extension);
    // A failure goes two ways: the stored code is for the completion handler below, the returned
    // one for startChange.
    if (code != kOk) {
        endSessionAfter(code, connectSettings, clientData, m_p_cLoginData, ids);
        m_iOfficeFileNewErrorCode = code;
    }
    return code;
}

void QVDOfficeNewWindowController::bwOfficeFileNew_RunWorkerCompleted(const Created& created) {
    const int code = m_iOfficeFileNewErrorCode;
    // There are three outcomes: a failure goes to the error rule, a success stores the id and
    // closes, and a cancelled run does neither.
    if (code != kOk) {
        applyErrorRule(this, code);
    } else if (!m_bOfficeFileNewCancellationPending) {
        // The new document opens for editing once the screen has closed.
        m_p_sFileId = QString::fromStdString(created.fileId);
        // The id and this flag must both be in place before closeSelf, since the browser reads
        // them when the screen closes.
        m_bOpenFlg = true;
        closeSelf(false);
    }
    // Reached on each outcome, so the overlay put up by the button does not outlast the work.
    hideProcessingScreen();
    // Reset last: while busy is still set, a windowWillClose caused by the closing above raises
    // the cancel mark, and the lines below clear it again.
    m_bOfficeFileNewIsBusy = false;
    m_bOfficeFileNewCancellationPending = false;
    m_iOfficeFileNewErrorCode = kOk;
}

}  // namespace tenmori
