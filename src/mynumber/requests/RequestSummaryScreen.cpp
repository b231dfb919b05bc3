/*
 * Shows a request read-only with its paged targets and runs one request at a time for the screens
 * derived from it. buildSummary() creates the widgets and targets_, which windowDidLoad() then
 * fills, so it has to run first. A request goes from startRequest() to the worker and comes back
 * through requestCompleted(); the busy flag and the error code carry its state between the two.
 * The derived screens supply the button actions and may turn a refused period into a text of their
 * own.
 */
#include "mynumber/requests/RequestSummaryScreen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <utility>

#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestTable.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr double kMargin = 20;
constexpr double kCaptionWidth = 90;

QPlainTextEdit* makeReadOnlyText(QWidget* parent, const QRectF& frame) {
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(view, frame);
    return view;
}

}  // namespace

RequestSummaryScreen::RequestSummaryScreen(QObject* parent) : QVDMyNumberWindowController(parent) { m_iFormGroup = 1; }

RequestSummaryScreen::~RequestSummaryScreen() = default;

void RequestSummaryScreen::buildSummary(QVDWindow* window, const Look& look) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // y counts up from the bottom edge, so the heading lies at 640 - 46 = 594 and every further
    // row subtracts from y.
    double y = kHeight - 46;
    mynumber::makeHeading(window, QRectF(kMargin, y, 500, 30), QString::fromUtf8(look.heading));
    const double valueX = kMargin + kCaptionWidth;
    const double valueWidth = kWidth - valueX - kMargin;
    // Takes y by reference and draws at the current row, so y has to be lowered before each call.
    auto caption = [&](const char* text) {
        mynumber::makeLabel(window, QRectF(kMargin, y, kCaptionWidth, 24), QString::fromUtf8(text))
            ->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    };
    y -= 36;
    caption("タイトル");
    lblTitle = mynumber::makeLabel(window, QRectF(valueX, y, valueWidth, 24), {});
    y -= 28;
    caption("利用の目的");
    txtPurpose = mynumber::makeLabel(window, QRectF(valueX, y, valueWidth - 130, 24), {});
    btnDispPurpose = mynumber::makeImageButton(window, QRectF(kWidth - kMargin - 120, y, 120, 24), "imgBtnSrchBxOp",
                                               nullptr, "imgBtnSrchBxOpOv", QStringLiteral("全文を表示"));
    y -= 28;
    caption("収集期間");
    lblStartDate = mynumber::makeLabel(window, QRectF(valueX, y, 100, 24), {});
    mynumber::makeLabel(window, QRectF(valueX + 100, y, 30, 24), QStringLiteral("〜"));
    lblEndDate = mynumber::makeLabel(window, QRectF(valueX + 130, y, 100, 24), {});
    // A larger step than the other rows because the comment is 46 high: it fills 452 to 498, just
    // under the period row at 502.
    y -= 50;
    caption("コメント");
    txtComment = makeReadOnlyText(window, QRectF(valueX, y, valueWidth, 46));

    const double listBottom = 56;
    // With y at 452 the list is 352 high and runs from 88 to 440. That leaves 12 under the comment
    // and room for the paging bar below.
    const QRectF list(kMargin, listBottom + 32, kWidth - 2 * kMargin, y - 12 - listBottom - 32);
    targets_ = new RequestTargetTable(window, list,
                                      QRectF(kWidth - kMargin - QVDPagingControls::kWidth, listBottom + 4,
                                             QVDPagingControls::kWidth, QVDPagingControls::kHeight),
                                      {false, look.status});
    // The whole purpose, in the list's place while it is shown.
    txtDispPurpose = makeReadOnlyText(window, list);
    txtDispPurpose->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(255, 255, 240); }"));
    // The table gets the panel because it does the switching between list and purpose, in
    // togglePurpose() and showList().
    targets_->purpose = txtDispPurpose;

    btnBack = mynumber::makeImageButton(window, QRectF(kMargin, 14, 110, 30), "imgButtonBack", nullptr,
                                        "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));  // dark on the grey picture
    btnAction = mynumber::makeImageButton(window, QRectF(kWidth - kMargin - 220, 12, 220, 32), look.actionImage,
                                          nullptr, look.actionHover, QString::fromUtf8(look.actionCaption));
    // The lambdas call the handlers through this object, so the overrides of the derived screen
    // run for Back and the action.
    connect(btnDispPurpose, &QVDButton::clicked, this, [this] { btnDispPurpose_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnAction, &QVDButton::clicked, this, [this] { btnAction_Click(); });
}

void RequestSummaryScreen::windowDidLoad() {
    // The base class loads first; then the header is filled from summary_, which may have been set
    // before the widgets existed.
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    showSummary();
    showTargetList();
    targets_->showPage(1);
}

void RequestSummaryScreen::setSummary(Summary summary) {
    summary_ = std::move(summary);
    // Before buildSummary() the labels are null. The texts are then just kept, and windowDidLoad()
    // shows them.
    if (lblTitle != nullptr) showSummary();
}

void RequestSummaryScreen::showSummary() {
    lblTitle->setText(QString::fromStdString(summary_.title));
    // The label has room for one line; the panel below holds the full text for the button that
    // shows it.
    txtPurpose->setText(QString::fromStdString(request_rules::firstLine(summary_.purpose)));
    txtDispPurpose->setPlainText(QString::fromStdString(summary_.purpose));
    lblStartDate->setText(QString::fromStdString(summary_.start));
    lblEndDate->setText(QString::fromStdString(summary_.end));
    txtComment->setPlainText(QString::fromStdString(summary_.comment));
}

void RequestSummaryScreen::btnDispPurpose_Click() { targets_->togglePurpose(); }

void RequestSummaryScreen::showTargetList() { targets_->showList(); }

// ---- the request -------------------------------------------------------------------------

void RequestSummaryScreen::startRequest(std::function<int(const SessionIds&)> doWork,
                                        std::function<void()> runWorkerCompleted, const char* done) {
    // A second click while a request runs ends here, before the overlay or the stored error code
    // is touched.
    if (m_bRequestIsBusy) return;
    // Pairs with putBackShown() in requestCompleted(): kept before the overlay comes, put back
    // after it has gone.
    targets_->keepShown();
    dispProcessingScreen("処理中", true);
    // Set before the worker starts and cleared in requestCompleted() alone. A `runWorkerCompleted`
    // that does not call it leaves the screen busy, and later requests are ignored.
    m_bRequestIsBusy = true;
    m_iRequestErrorCode = kOk;
    // Copied before the work starts, so the request and the session handling after it use the same
    // ids. Without login data the ids are default ones.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startChange(
        [this, ids, doWork = std::move(doWork)] {
            const int code = doWork(ids);
            // Runs on the worker for every result, success included, before the code is stored for
            // the GUI thread.
            endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
            m_iRequestErrorCode = code;
            return code;
        },
        std::move(runWorkerCompleted), {QString::fromUtf8(done), [this](int code) {
                                            // An empty text tells that the code is not a refused
                                            // period.
                                            const std::optional<std::string> period = periodMessage(code);
                                            return period.has_value() ? QString::fromStdString(*period) : QString();
                                        }});
}

bool RequestSummaryScreen::requestCompleted() {
    // Read before the reset below, which prepares the screen for the next request.
    const int code = m_iRequestErrorCode;
    m_bRequestIsBusy = false;
    m_iRequestErrorCode = kOk;
    // The overlay goes and the panels come back before any message shows, on success and on
    // failure alike.
    hideProcessingScreen();
    targets_->putBackShown();
    if (code == kOk) return true;
    // Asked before the general rule, so a derived screen's text for a refused period takes the
    // place of the standard handling.
    if (const std::optional<std::string> period = periodMessage(code)) {
        QVDCommon::displayErrorMessage(QString::fromStdString(*period));
        return false;
    }
    applyMyNumberErrorRule(code);
    return false;
}

// Without an override every failure goes through the general error rule.
std::optional<std::string> RequestSummaryScreen::periodMessage(int) const { return std::nullopt; }

}  // namespace tenmori
