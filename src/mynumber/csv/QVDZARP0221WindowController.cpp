/*
 * Shows how many lines the checked CSV file has and uploads it in a worker on Execute. The path
 * and count come in through setCSVFilePath before the window loads. The worker reduces the
 * service's reply to a code, an error count and a text, which the completion turns into one of
 * three outcomes: the completion screen, the panel of refused rows, or the general error rule.
 * After a failure that leaves the screen open, Execute stays disabled, so another attempt goes
 * through the file choice.
 */
#include "mynumber/csv/QVDZARP0221WindowController.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "api/ApiMyNumber.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/csv/EmployeeCsvErrorMessages.h"
#include "mynumber/csv/QVDZARP0222WindowController.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {
// The lead above the rows the service refused.
const char* const kRefusedLead =
    "以下のエラーのため取り込みできませんでした。CSVファイルを修正して選択し直してください。";
}  // namespace

// Result of one upload, shared by the worker and the completion. It holds plain values, so the
// service's error list can end with the worker function.
struct QVDZARP0221WindowController::Answer {
    int code = kOk;
    // Refused rows: how many the service reported and the listed text.
    int64_t errorCount = 0;
    std::string errorDetail;
};

QVDZARP0221WindowController::QVDZARP0221WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0221WindowController::~QVDZARP0221WindowController() = default;

void QVDZARP0221WindowController::setCSVFilePath(const QString& path, int lineCount) {
    m_p_cFilePath = path;
    lineCount_ = lineCount;
}

void QVDZARP0221WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 40, 30), QStringLiteral("CSVファイルの取り込み"));
    lblMsgConfirm =
        mynumber::makeLabel(window, QRectF(20, kHeight - 90, kWidth - 40, 24),
                            QStringLiteral("以下のデータを取り込みます。よろしければ「実行」を押してください。"));
    mynumber::makeLabel(window, QRectF(20, kHeight - 124, 110, 24), QStringLiteral("取り込み件数"));
    lblImportDataCount = mynumber::makeLabel(window, QRectF(130, kHeight - 124, 200, 24), QStringLiteral("0"));
    lblImportDataCount->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    lblErrorDetail = new QPlainTextEdit(window);
    lblErrorDetail->setReadOnly(true);
    lblErrorDetail->setFont(layoutFont(QStringLiteral("Lucida Grande"), 10));
    lblErrorDetail->setStyleSheet(QStringLiteral("color: rgb(220, 0, 0); background: white;"));
    // The panel covers y 100 to 320 (460 - 240 = 220 high), between the note that ends at y 94 and
    // the count row that starts at y 336.
    setWidgetFrame(lblErrorDetail, QRectF(20, 100, kWidth - 40, kHeight - 240));
    lblMsgErrShowTop20 =
        mynumber::makeLabel(window, QRectF(20, 72, kWidth - 40, 22),
                            QStringLiteral("※ エラーが21件以上あります。先頭の20件を表示しています。"));
    lblMsgErrShowTop20->setStyleSheet(QStringLiteral("color: rgb(220, 0, 0);"));
    btnBack = mynumber::makeImageButton(window, QRectF(20, 20, 120, 32), "imgButtonBack", nullptr, "imgButtonBackOv",
                                        QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnExecute = mynumber::makeImageButton(window, QRectF(kWidth - 20 - 120, 20, 120, 32), "imgBtnExec",
                                           "imgBtnExecIvd", "imgBtnExecOv", QStringLiteral("実行"));
    QObject::connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    QObject::connect(btnExecute, &QVDButton::clicked, this, [this] { btnExecute_Click(); });
}

void QVDZARP0221WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // Sets the panel, the note, Execute and the count in one go, and therefore needs lineCount_ to
    // be set already.
    updateLayout(false);
}

void QVDZARP0221WindowController::updateLayout(bool errors) {
    // After refused rows the lead says why nothing was imported.
    lblMsgConfirm->setText(errors
                               ? QString::fromUtf8(kRefusedLead)
                               : QStringLiteral("以下のデータを取り込みます。よろしければ「実行」を押してください。"));
    lblErrorDetail->setVisible(errors);
    // Follows the panel here. The completion narrows it afterwards by the real number of errors.
    lblMsgErrShowTop20->setVisible(errors);
    btnExecute->setEnabled(!errors);
    lblImportDataCount->setText(QString::number(lineCount_));
}

void QVDZARP0221WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormCsvFileChoice); }

// ---- the upload ------------------------------------------------------------------------

void QVDZARP0221WindowController::asyncImportCSV() {
    if (m_bImportCSVIsBusy) return;
    dispProcessingScreen("処理中", true);
    m_bImportCSVIsBusy = true;
    // Session ids are copied before the worker starts. Without login data they are left
    // default-constructed.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<Answer>();
    // Refused rows are told with the reasons the screen lists; refused
    // without a row named, as a system error.
    const auto refused = [answer](int code) -> QString {
        if (code != kErrCsvRowsRefused) return QString();
        if (answer->errorCount == 0) return QString::fromUtf8(getErrorMessage(kErrSystem));
        return QString::fromUtf8(kRefusedLead) + QLatin1Char('\n') + QString::fromStdString(answer->errorDetail);
    };
    // Unlike a plain worker, the first function returns its code, and the last argument carries
    // the success message along with the refusal text.
    startChange(
        [this, path = std::string(m_p_cFilePath.toUtf8().constData()), ids, answer] {
            bwImportCSV_DoWork(path, ids, answer.get());
            return answer->code;
        },
        [this, answer] { bwImportCSV_RunWorkerCompleted(*answer); },
        {QString::fromUtf8(QVDZARP0222WindowController::kMessage), refused});
}

// Runs in the worker and writes to the answer alone, leaving widgets to the completion. Refused
// rows are a fault of the file, so they do not go through endSessionAfter; other failures do.
void QVDZARP0221WindowController::bwImportCSV_DoWork(const std::string& path, const SessionIds& ids, Answer* answer) {
    MyNumberEmployeeImportCSVErrorList errors;
    answer->code = api::importMyNumberEmployeeCSV(path.c_str(), m_p_cConnectSettings, m_p_cClientData,
                                                  ids.sessionId.c_str(), &errors);
    if (answer->code == kErrCsvRowsRefused) {
        // Only texts and numbers cross to the screen.
        answer->errorCount = errors.getCount();
        answer->errorDetail = employee_csv::createErrorMessage(errors);
    } else if (answer->code != kOk) {
        endSessionAfter(answer->code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
    }
}

// Success opens the next screen and returns. A refusal with rows named fills the panel. Everything
// else goes on to the error rule, with a refusal that names no row first changed into a system
// error.
void QVDZARP0221WindowController::bwImportCSV_RunWorkerCompleted(const Answer& answer) {
    m_bImportCSVIsBusy = false;
    hideProcessingScreen();
    if (answer.code == kOk) {
        openZARP0222Window();
        return;
    }
    if (answer.code == kErrCsvRowsRefused && answer.errorCount > 0) {
        lblErrorDetail->setPlainText(QString::fromStdString(answer.errorDetail));
        // The count is the number the service reported, not the number of lines listed. With a
        // limit of 20, 20 errors keep the note hidden and 21 show it.
        const bool more = answer.errorCount > employee_csv::kListedErrors;
        QPointer<QVDZARP0221WindowController> self(this);
        // The layout change waits for the next turn of the event loop, after this handler has
        // returned. The window may be closed or the controller destroyed by then, hence the
        // guarded pointer and the isClosed test.
        QTimer::singleShot(0, this, [self, more] {
            if (self == nullptr || self->isClosed()) return;
            self->updateLayout(true);
            // Must follow updateLayout(true), which shows the note whatever the count is.
            self->lblMsgErrShowTop20->setVisible(more);
        });
        return;
    }
    int shown = answer.code;
    if (answer.code == kErrCsvRowsRefused) {
        // Refused without a single row named: the user learns neither success
        // nor the reason, so it counts as a system error.
        writeLogWithValues(kLogLevelError, __FILE__, __func__, __LINE__, "csv import refused without rows", nullptr,
                           "code", std::to_string(answer.code).c_str(), "error_count", "0");
        shown = kErrSystem;
    }
    // When the rule answers true nothing more is done here. Otherwise the screen stays open and is
    // laid out again below.
    if (applyMyNumberErrorRule(shown)) return;
    QPointer<QVDZARP0221WindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self == nullptr || self->isClosed()) return;
        self->updateLayout(false);
        // Must follow updateLayout(false), which enables Execute as part of the normal layout.
        self->btnExecute->setEnabled(false);
    });
}

void QVDZARP0221WindowController::openZARP0222Window() {
    auto child = makeChild(MyNumberScreen::ZARP0222, m_p_cZARP0222Window, [this] { closedZARP0222Window(); });
    if (child == nullptr) return;
    if (auto* completion = dynamic_cast<QVDZARP0222WindowController*>(child.get())) {
        // Passes on the label's text, so the completion screen shows the line count from the file
        // check and not a number returned by the service. It has to be set before the child's
        // window loads.
        completion->setImportedDataCount(lblImportDataCount->text());
    }
    showChild(*child);
}

void QVDZARP0221WindowController::closedZARP0222Window() { childClosed(m_p_cZARP0222Window, mynumber::kFormCsvImport); }

}  // namespace tenmori
