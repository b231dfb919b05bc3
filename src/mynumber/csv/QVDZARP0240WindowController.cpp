/*
 * Writes the personal number data of the selected employees to a CSV file, in a fixed layout, with
 * columns chosen by the user, or as an encrypted package. The combo box index is the mode that
 * steers the layout, the requests and the enabling of the output button. The encrypted form takes
 * two presses: the first has the service check the data and keeps the request id, the second sends
 * that id with a password. Saved columns are loaded in a worker when the window loads. During an
 * output the window is hidden, and the application's progress window reports the result.
 */
#include "mynumber/csv/QVDZARP0240WindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>

#include "api/ApiMyNumber.h"
#include "core/BinaryData.h"
#include "core/Messages.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/SafeSave.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/csv/CsvOutputRules.h"
#include "mynumber/csv/QVDMyNumberCSVListViewItem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/FolderPicker.h"
#include "ui/ApplicationDelegate.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDSecureTextView.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

using csv_output::kModeColumns;
using csv_output::kModeTatsuzin;

// Saved column ids, copied as strings so that they outlive the list object the worker reads them
// from.
struct QVDZARP0240WindowController::ColumnsAnswer {
    std::vector<std::string> savedIds;
};

// Input and results of the data check. The request is a copy private to the worker. The control
// number is used in the message when the service rejects one.
struct QVDZARP0240WindowController::CheckAnswer {
    std::unique_ptr<MyNumberEmployeeCSVDownloadData> request;
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse response;
    std::string controlNumber;
};

// Input and results of one output. writeCode covers saving the file and is kept apart from the
// download's error code, since the two failures are reported in different ways.
struct QVDZARP0240WindowController::OutputAnswer {
    std::unique_ptr<MyNumberEmployeeCSVDownloadData> request;
    bool tatsuzin = false;
    std::string folder;
    std::string name;
    int writeCode = kOk;
};

namespace {

constexpr double kCsvMargin = 20;
constexpr double kCsvGroupBottom = 70;
constexpr double kCsvGroupHeight = 325;
// The group leaves the same margin of 20 on both sides of the window.
constexpr double kCsvGroupWidth = QVDZARP0240WindowController::kWidth - 2 * kCsvMargin;

const char* const kCsvTatsuzinTip =
    "達人シリーズ用に暗号化したファイルを出力します。\n出力したデータを復号する際に、入力したパスワードが必要となります"
    "。\n"
    "※ OKTヴァルンにお問い合わせ頂いてもパスワードを確認できませんので、\n　お客様で管理をお願いします。";

// A bare container. Hiding it hides its children too, which lets updateLayout switch whole parts
// of the form with one call each.
QWidget* group(QWidget* parent, const QRectF& frame) {
    auto* box = new QWidget(parent);
    setWidgetFrame(box, frame);
    return box;
}

QScrollArea* columnList(QWidget* parent, const QRectF& frame) {
    auto* list = new QScrollArea(parent);
    list->setFrameShape(QFrame::Box);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area does not resize its document, so fillColumnList has to set the size whenever
    // the rows change.
    list->setWidgetResizable(false);
    auto* document = new QWidget();
    // Without this the plain widget would not paint the white window colour set in its palette.
    document->setAutoFillBackground(true);
    QPalette white = document->palette();
    white.setColor(QPalette::Window, Qt::white);
    document->setPalette(white);
    // The scroll area takes ownership of the document here, which is why it is created without a
    // parent.
    list->setWidget(document);
    setWidgetFrame(list, frame);
    return list;
}

// Derives the image names for the other states from the base name: "imgBtnAddLsSm" gives
// "imgBtnAddLsSmIvd" and "imgBtnAddLsSmOv". An image passed in therefore needs both variants under
// these suffixes. The joined strings live until the call returns.
QVDButton* smallButton(QWidget* parent, const QRectF& frame, const char* image, const QString& title) {
    const std::string name = image;
    return mynumber::makeImageButton(parent, frame, image, (name + "Ivd").c_str(), (name + "Ov").c_str(), title);
}

}  // namespace

QVDZARP0240WindowController::QVDZARP0240WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0240WindowController::~QVDZARP0240WindowController() = default;

// Before the combo box is built the answer is 0, the same as for its first entry, which asks the
// user to choose.
int QVDZARP0240WindowController::mode() const { return cbOutputMode != nullptr ? cbOutputMode->currentIndex() : 0; }

// ---- building -------------------------------------------------------------------------

void QVDZARP0240WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    lblTitle = mynumber::makeHeading(window, QRectF(kCsvMargin, 515, 500, 28), QStringLiteral("マイナンバーCSV出力"));
    lblMessage = mynumber::makeLabel(window, QRectF(kCsvMargin, 480, kCsvGroupWidth, 28),
                                     QStringLiteral("出力する形式を選択して「CSV出力」を押してください。"));
    lblTarget = mynumber::makeLabel(window, QRectF(kCsvMargin, 445, 90, 24), QStringLiteral("対象者数"));
    lblTargetCount = mynumber::makeLabel(window, QRectF(kCsvMargin + 100, 445, 200, 24), QString());
    mynumber::makeLabel(window, QRectF(kCsvMargin, 410, 90, 24), QStringLiteral("出力形式"));
    cbOutputMode = new QComboBox(window);
    // The position of an entry is its mode number, because mode() returns the index as it is.
    // Entries must not be moved or inserted without changing the mode constants to match.
    cbOutputMode->addItems({QStringLiteral("選択してください"), QStringLiteral("固定レイアウト（形式1）"),
                            QStringLiteral("固定レイアウト（形式2）"), QStringLiteral("達人シリーズ用（暗号化）"),
                            QStringLiteral("出力する項目を選択")});
    setWidgetFrame(cbOutputMode, QRectF(kCsvMargin + 100, 408, 320, 26));

    // The user's columns.
    vManualOutputView = group(window, QRectF(kCsvMargin, kCsvGroupBottom, kCsvGroupWidth, kCsvGroupHeight));
    btnTitleOutput = new QCheckBox(QStringLiteral("タイトル行を出力する"), vManualOutputView);
    setWidgetFrame(btnTitleOutput, QRectF(0, kCsvGroupHeight - 26, 300, 24));
    mynumber::makeLabel(vManualOutputView, QRectF(0, kCsvGroupHeight - 54, 240, 22), QStringLiteral("出力しない項目"));
    mynumber::makeLabel(vManualOutputView, QRectF(350, kCsvGroupHeight - 54, 250, 22), QStringLiteral("出力する項目"));
    svCsvItemListLeft = columnList(vManualOutputView, QRectF(0, 0, 240, kCsvGroupHeight - 60));
    svCsvItemListRight = columnList(vManualOutputView, QRectF(350, 0, 250, kCsvGroupHeight - 60));
    btnAddCsvItem = smallButton(vManualOutputView, QRectF(250, 190, 90, 26), "imgBtnAddLsSm", QStringLiteral("追加"));
    // At 41 wide from x 274 the button sits in the middle of the 90 wide column of buttons that
    // starts at x 250.
    btnDeleteCsvItem = smallButton(vManualOutputView, QRectF(274, 150, 41, 20), "imgBtnDelSm", QString());
    btnDeleteCsvItem->setToolTip(QStringLiteral("削除"));
    btnUp = smallButton(vManualOutputView, QRectF(250, 90, 90, 26), "imgBtnToTpSm", QStringLiteral("上へ"));
    btnDown = smallButton(vManualOutputView, QRectF(250, 50, 90, 26), "imgBtnToDnSm", QStringLiteral("下へ"));

    // The tax package's data check and password.
    vTatsuzinDataInputBackground = group(window, QRectF(kCsvMargin, kCsvGroupBottom, kCsvGroupWidth, kCsvGroupHeight));
    lblTatsuzinTipMessage = mynumber::makeLabel(vTatsuzinDataInputBackground, QRectF(0, 245, kCsvGroupWidth, 80),
                                                QString::fromUtf8(kCsvTatsuzinTip));
    lblTatsuzinTipMessage->setWordWrap(true);
    // The group is stacked in three bands: the password part at y 0 to 140, the warnings at 145 to
    // 240 and the explanation at 245 to 325.
    vErrorMessageView = group(vTatsuzinDataInputBackground, QRectF(0, 145, kCsvGroupWidth, 95));
    tvErrorMessage = new QTextEdit(vErrorMessageView);
    tvErrorMessage->setReadOnly(true);
    tvErrorMessage->setFont(layoutFont(QStringLiteral("Lucida Grande"), 10));
    tvErrorMessage->setTextColor(Qt::red);
    setWidgetFrame(tvErrorMessage, QRectF(0, 20, kCsvGroupWidth, 75));
    lblTop20TipMessage = mynumber::makeLabel(vErrorMessageView, QRectF(0, 0, kCsvGroupWidth, 18),
                                             QStringLiteral("※ 先頭の20件のみ表示しています。"));
    vInputPasswordView = group(vTatsuzinDataInputBackground, QRectF(0, 0, kCsvGroupWidth, 140));
    mynumber::makeLabel(vInputPasswordView, QRectF(0, 100, 150, 26), QStringLiteral("パスワード"));
    tvPassword = new QVDSecureTextView(vInputPasswordView);
    setWidgetFrame(tvPassword, QRectF(160, 100, 260, 26));
    mynumber::makeLabel(vInputPasswordView, QRectF(0, 62, 150, 26), QStringLiteral("確認用のパスワード"));
    tvRetryPassword = new QVDSecureTextView(vInputPasswordView);
    setWidgetFrame(tvRetryPassword, QRectF(160, 62, 260, 26));
    chkAgrement = new QCheckBox(QStringLiteral("パスワードはお客様で管理することに同意します"), vInputPasswordView);
    setWidgetFrame(chkAgrement, QRectF(0, 20, kCsvGroupWidth, 24));

    btnCsvOutput = mynumber::makeImageButton(window, QRectF((kWidth - 120) / 2.0, 20, 120, 30), "imgBtnCsvOut",
                                             "imgBtnCsvOutIvd", "imgBtnCsvOutOv", QStringLiteral("CSV出力"));
    btnClose = mynumber::makeImageButton(window, QRectF(kWidth - 12 - 24, kHeight - 12 - 24, 24, 24), "imgBtnClSm",
                                         nullptr, "imgBtnClSmOv");
    btnClose->setToolTip(QStringLiteral("閉じる"));

    // Signals are connected after the widgets are built. Adding the first entry to the combo box
    // already changes its index, and the handler for that reads the password fields, the check box
    // and the groups.
    connect(cbOutputMode, &QComboBox::currentIndexChanged, this, [this] { comboBoxSelectionDidChange(); });
    connect(btnCsvOutput, &QVDButton::clicked, this, [this] { btnCsvOutput_Click(); });
    connect(btnClose, &QVDButton::clicked, this, [this] { btnClose_Click(); });
    connect(btnAddCsvItem, &QVDButton::clicked, this, [this] { btnAddCsvItem_Click(); });
    connect(btnDeleteCsvItem, &QVDButton::clicked, this, [this] { btnDeleteCsvItem_Click(); });
    connect(btnUp, &QVDButton::clicked, this, [this] { btnUp_Click(); });
    connect(btnDown, &QVDButton::clicked, this, [this] { btnDown_Click(); });
    connect(chkAgrement, &QCheckBox::toggled, this, [this] { btnAgrement(); });
    connect(tvPassword, &QVDSecureTextView::textDidChange, this, [this](bool tab) {
        textDidChange();
        // Tab moves the focus between the two password fields, in both directions, after the
        // output button has been brought up to date.
        if (tab) tvRetryPassword->textView()->setFocus();
    });
    connect(tvRetryPassword, &QVDSecureTextView::textDidChange, this, [this](bool tab) {
        textDidChange();
        if (tab) tvPassword->textView()->setFocus();
    });
}

void QVDZARP0240WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    cbOutputMode->setCurrentIndex(0);
    for (QVDButton* button : {btnAddCsvItem, btnUp, btnDown, btnDeleteCsvItem, btnCsvOutput}) {
        button->setEnabled(false);
    }
    std::string pasteRefused;
    formatErrorMessage(&pasteRefused, kErrPastedConfirmation, "確認用のパスワード");
    // The confirmation has to be typed. The refusal text is formatted once here and handed to the
    // field.
    tvRetryPassword->disablePasteWithErrorMessage(QString::fromStdString(pasteRefused));
    // The id list decides when it has entries, otherwise targetCnt_ does. The lower bound of 0
    // comes before the cast, because -1 cast to size_t would become a huge number.
    const size_t count = m_p_cMyNumberEmployeeIdList.empty() ? static_cast<size_t>(std::max(targetCnt_, 0))
                                                             : m_p_cMyNumberEmployeeIdList.size();
    lblTargetCount->setText(QString::number(count) + QStringLiteral("件"));
    showNormalLayout();
    // Shows the lists as the chooser holds them now; the saved choice replaces this once the
    // worker has finished.
    refreshColumnLists();
    asyncGetCSVList();
}

// ---- layout and enabling -------------------------------------------------------------

void QVDZARP0240WindowController::updateLayout(bool manual) {
    const int m = mode();
    vManualOutputView->setVisible(manual && m == kModeColumns);
    vTatsuzinDataInputBackground->setVisible(manual && m == kModeTatsuzin);
    vInputPasswordView->setVisible(manual && m == kModeTatsuzin);
    vErrorMessageView->setVisible(manual && m == kModeTatsuzin && !tvErrorMessage->toPlainText().isEmpty());
    checkEnbaleOutpuBtn();
}

// Gathers the whole state the rule depends on, so it has to be called after a change to the mode,
// the check status, a password field, the agreement or the number of chosen columns.
void QVDZARP0240WindowController::checkEnbaleOutpuBtn() {
    btnCsvOutput->setEnabled(csv_output::outputEnabled(
        mode(), m_iOutputCSVTatsuzinDataStatus, !tvPassword->string().isEmpty(), !tvRetryPassword->string().isEmpty(),
        chkAgrement->isChecked(), static_cast<int>(chooser_.columns(CsvColumnChooser::Side::Right).size())));
}

// The column mode has its input from the start. The encrypted form shows its password part only
// after a successful check. The other modes need no input.
void QVDZARP0240WindowController::applyModeLayout() {
    const int m = mode();
    if (m == kModeColumns || (m == kModeTatsuzin && m_iOutputCSVTatsuzinDataStatus == csv_output::kStatusChecked)) {
        showManualLayout();
    } else {
        showNormalLayout();
    }
}

void QVDZARP0240WindowController::comboBoxSelectionDidChange() {
    applyModeLayout();
    // Leaving the encrypted form clears the passwords and the agreement but keeps the check status
    // and request id, so coming back leads straight to the password part.
    if (mode() != kModeTatsuzin) resetTatsuzinDataInputValue();
    // Repeated because applyModeLayout looked at the fields before they were cleared.
    checkEnbaleOutpuBtn();
}

void QVDZARP0240WindowController::resetTatsuzinDataInputValue() {
    tvPassword->reset();
    tvRetryPassword->reset();
    chkAgrement->setChecked(false);
}

void QVDZARP0240WindowController::btnAgrement() { checkEnbaleOutpuBtn(); }

void QVDZARP0240WindowController::textDidChange() { checkEnbaleOutpuBtn(); }

void QVDZARP0240WindowController::btnClose_Click() { closeSelf(true); }

// ---- the column chooser -------------------------------------------------------------

void QVDZARP0240WindowController::fillColumnList(CsvColumnChooser::Side side) {
    using Item = QVDMyNumberCSVListViewItem;
    const bool left = side == CsvColumnChooser::Side::Left;
    QScrollArea* list = left ? svCsvItemListLeft : svCsvItemListRight;
    std::vector<Item*>& rows = left ? leftRows_ : rightRows_;
    // The old rows go once their events are over: the toggle that led here
    // may be one of them.
    for (Item* row : rows) {
        // deleteLater leaves the row a child of the document until the event loop deletes it, so
        // it is hidden at once to keep it from showing along with the new rows.
        row->hide();
        row->deleteLater();
    }
    rows.clear();
    const std::vector<CsvColumnChooser::Column>& columns = chooser_.columns(side);
    const int width = list->viewport()->width();
    const int count = static_cast<int>(columns.size());
    // The document is never lower than the viewport, so a short or empty list still has a white
    // background over its full height.
    list->widget()->resize(width, std::max(Item::kPitch * count + 1, list->viewport()->height()));
    for (int i = 0; i < count; ++i) {
        const CsvColumnChooser::Column& column = columns[static_cast<size_t>(i)];
        auto* row = new Item(list->widget());
        row->setGeometry(0, i * Item::kPitch, width, Item::kHeight);
        char order[16];
        // The order is padded to at least two digits: 3 becomes "03", while 12 stays "12".
        std::snprintf(order, sizeof order, "%02d", column.order);
        row->setCsvItemData({column.key, order, column.text});
        row->setSelected(column.selected);
        row->setTag(left ? Item::kTagNotChosen : Item::kTagChosen);
        // Attached after setSelected, so that filling in the row cannot report a selection and
        // start another refill. The side comes from the row's tag, not from a captured variable.
        row->setDelegate([this](Item& item, bool selected) {
            listViewItemSelected(
                item.tag() == Item::kTagNotChosen ? CsvColumnChooser::Side::Left : CsvColumnChooser::Side::Right,
                item.getOrder(), selected);
        });
        row->show();
        rows.push_back(row);
    }
}

// Redraws both lists from the chooser and takes the state of the four buttons from it. The chooser
// is the one source of truth, so change it first and then call this.
void QVDZARP0240WindowController::refreshColumnLists() {
    fillColumnList(CsvColumnChooser::Side::Left);
    fillColumnList(CsvColumnChooser::Side::Right);
    const CsvColumnChooser::Buttons buttons = chooser_.buttons();
    btnAddCsvItem->setEnabled(buttons.add);
    btnUp->setEnabled(buttons.up);
    btnDown->setEnabled(buttons.down);
    btnDeleteCsvItem->setEnabled(buttons.remove);
}

void QVDZARP0240WindowController::listViewItemSelected(CsvColumnChooser::Side side, int row, bool selected) {
    chooser_.setSelected(side, row, selected);
    // Both lists are rebuilt, including the row that raised this call. The delayed deletion in
    // fillColumnList is what allows it.
    refreshColumnLists();
}

void QVDZARP0240WindowController::disableOperation() {
    chooser_.disableOperation();
    refreshColumnLists();
    // The preceding move may have emptied or filled the right list, and the output rule reads its
    // size.
    checkEnbaleOutpuBtn();
}

void QVDZARP0240WindowController::btnAddCsvItem_Click() {
    chooser_.moveToRight();
    disableOperation();
}

void QVDZARP0240WindowController::btnDeleteCsvItem_Click() {
    chooser_.moveToLeft();
    disableOperation();
}

void QVDZARP0240WindowController::btnUp_Click() {
    // The button is off during the move. The refresh turns it on again if the chooser still allows
    // another step.
    btnUp->setEnabled(false);
    chooser_.moveChosen(-1);
    refreshColumnLists();
}

void QVDZARP0240WindowController::btnDown_Click() {
    btnDown->setEnabled(false);
    chooser_.moveChosen(+1);
    refreshColumnLists();
}

// ---- the saved column choice ---------------------------------------------------------

void QVDZARP0240WindowController::asyncGetCSVList() {
    if (m_bGetCSVItemIsBusy) return;
    m_bGetCSVItemIsBusy = true;
    m_iGetCSVItemErrorCode = kOk;
    dispProcessingScreen("取得中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<ColumnsAnswer>();
    startWorker([this, ids, answer] { bwGetCSVList_DoWork(ids, answer.get()); },
                [this, answer] { bwGetCSVList_RunWorkerCompleted(*answer); });
}

void QVDZARP0240WindowController::bwGetCSVList_DoWork(const SessionIds& ids, ColumnsAnswer* answer) {
    MyNumberEmployeeCsvList list;
    const int code =
        api::getMyNumberEmployeeCSVList(&list, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetCSVItemErrorCode = code;
        // The answer stays empty on failure. The completion tells this from an empty saved choice
        // by the error code.
        return;
    }
    for (int i = 0; i < list.getCount(); ++i) {
        answer->savedIds.emplace_back(list.getMyNumberEmployeeCsvItemData(i)->getDataId());
    }
}

void QVDZARP0240WindowController::bwGetCSVList_RunWorkerCompleted(const ColumnsAnswer& answer) {
    // Taken into a local first, since the member is reset to kOk further down for the next run.
    const int code = m_iGetCSVItemErrorCode;
    if (code == kOk) {
        chooser_.initCsvList(answer.savedIds);
        refreshColumnLists();
    } else {
        // Both lists stay empty after a failure that leaves the screen open.
        chooser_.clear();
        refreshColumnLists();
        applyMyNumberErrorRule(code);
    }
    m_bGetCSVItemIsBusy = false;
    m_iGetCSVItemErrorCode = kOk;
    hideProcessingScreen();
    // The overlay brings every group back: only the mode's stay.
    if (!isClosed()) applyModeLayout();
}

// ---- requests -------------------------------------------------------------------------

void QVDZARP0240WindowController::createCSVDownloadRequestData() {
    auto request = std::make_unique<MyNumberEmployeeCSVDownloadData>();
    const int m = mode();
    request->setOutputType(csv_output::outputTypeOf(m));
    if (m == kModeColumns) {
        request->setTitleOutput(btnTitleOutput->isChecked() ? "1" : "0");
        chooser_.addChosenTo(request.get());
    }
    for (const std::string& id : m_p_cMyNumberEmployeeIdList) request->addUserId(id.c_str());
    m_p_cMyNumberEmployeeCSVDownloadData = std::move(request);
}

// First of the two requests for the encrypted form: the export warning flag is "1" and the
// employees are listed by id. No password is sent at this stage.
void QVDZARP0240WindowController::createCSVDownloadTatsuzinDataCheckRequestData() {
    auto request = std::make_unique<MyNumberEmployeeCSVDownloadData>();
    request->setExportWarning("1");
    for (const std::string& id : m_p_cMyNumberEmployeeIdList) request->addUserId(id.c_str());
    m_p_cMyNumberEmployeeCSVDownloadDataOKT = std::move(request);
}

// Second request: the flag is "0", and the request id kept from the check takes the place of the
// employee list. It must not be built before a check has succeeded.
void QVDZARP0240WindowController::createCSVDownloadTatsuzinDataRequestData() {
    auto request = std::make_unique<MyNumberEmployeeCSVDownloadData>();
    request->setExportWarning("0");
    request->setRequestId(m_p_cTatsuzinDataRequestId.c_str());
    // The typed text goes into the request's SecretText; the copy made here
    // is wiped at once.
    std::string password = tvPassword->string().toStdString();
    request->setPassword(password.c_str());
    wipeString(password);
    m_p_cMyNumberEmployeeCSVDownloadDataOKT = std::move(request);
}

bool QVDZARP0240WindowController::checkInputPassword() {
    std::string message;
    const int code = csv_output::checkInputPassword(tvPassword->string(), tvRetryPassword->string(), &message);
    if (code != kOk) QVDCommon::displayErrorMessage(QString::fromStdString(message));
    return code == kOk;
}

void QVDZARP0240WindowController::btnCsvOutput_Click() {
    // The enabled state is tested here as well, so a direct call obeys the same rule as a click.
    if (isBusy() || !btnCsvOutput->isEnabled()) return;
    const int m = mode();
    // Any status but "checked" leads to the check, so pressing again after a failed check repeats
    // it. Once it has succeeded, a press goes on to the password and the output.
    if (m == kModeTatsuzin && m_iOutputCSVTatsuzinDataStatus != csv_output::kStatusChecked) {
        createCSVDownloadTatsuzinDataCheckRequestData();
        asyncOutputCSVCheckTatsuzinData();
        return;
    }
    if (m == kModeTatsuzin) {
        if (!checkInputPassword()) return;
        createCSVDownloadTatsuzinDataRequestData();
    } else {
        createCSVDownloadRequestData();
    }
    asyncOutputCSV();
}

// ---- the data check -------------------------------------------------------------------

void QVDZARP0240WindowController::asyncOutputCSVCheckTatsuzinData() {
    if (m_bOutputCSVCheckTatsuzinDataIsBusy) return;
    m_bOutputCSVCheckTatsuzinDataIsBusy = true;
    m_iOutputCSVCheckTatsuzinDataErrorCode = kOk;
    dispProcessingScreen("処理中", true);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<CheckAnswer>();
    answer->request = std::make_unique<MyNumberEmployeeCSVDownloadData>();
    // The worker gets its own copy, so the member can be replaced or reset without affecting a
    // running check.
    answer->request->copy(m_p_cMyNumberEmployeeCSVDownloadDataOKT.get());
    startWorker([this, ids, answer] { bwOutputCSVCheckTatsuzinData_DoWork(ids, answer.get()); },
                [this, answer] { bwOutputCSVCheckTatsuzinData_RunWorkerCompleted(*answer); });
}

void QVDZARP0240WindowController::bwOutputCSVCheckTatsuzinData_DoWork(const SessionIds& ids, CheckAnswer* answer) {
    const int code = api::downloadMyNumberEmployeeCsvTatsuzinData(answer->request.get(), m_p_cConnectSettings,
                                                                  m_p_cClientData, ids.sessionId.c_str(),
                                                                  &answer->response, &answer->controlNumber, nullptr);
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iOutputCSVCheckTatsuzinDataErrorCode = code;
    }
}

void QVDZARP0240WindowController::bwOutputCSVCheckTatsuzinData_RunWorkerCompleted(const CheckAnswer& answer) {
    const int code = m_iOutputCSVCheckTatsuzinDataErrorCode;
    m_bOutputCSVCheckTatsuzinDataIsBusy = false;
    m_iOutputCSVCheckTatsuzinDataErrorCode = kOk;
    hideProcessingScreen();
    if (code == kOk) {
        tvErrorMessage->clear();
        // clear() can reset the current character format as well, so the red is set again before
        // the new text goes in.
        tvErrorMessage->setTextColor(Qt::red);
        tvErrorMessage->setPlainText(QString::fromStdString(csv_output::warningsText(answer.response)));
        m_p_cTatsuzinDataRequestId = answer.response.getRequestId();
        // The text, the request id and the status are stored before showManualLayout, because the
        // layout and the output button are worked out from them.
        m_iOutputCSVTatsuzinDataStatus = csv_output::kStatusChecked;
        const int warnings = answer.response.getCount();
        // With a limit of 20, 21 warnings show the note and 20 hide it. With none the note is left
        // alone, as it sits inside the warnings group.
        if (warnings > csv_output::kMaxWarningLines) {
            lblTop20TipMessage->show();
        } else if (warnings > 0) {
            lblTop20TipMessage->hide();
        }
        showManualLayout();
        return;
    }
    m_iOutputCSVTatsuzinDataStatus = csv_output::kStatusCheckFailed;
    if (code == kErrCsvBadControlNumber) {
        std::string text;
        formatErrorMessage(&text, code, answer.controlNumber.c_str());
        QVDCommon::displayErrorMessage(QString::fromStdString(text));
        // A rejected control number cannot be corrected on this screen, so it closes to the
        // employee list after the message that names the number.
        closeSelf(true, mynumber::kFormEmployeeList);
        return;
    }
    if (code == kErrPathMissing || code == kErrCsvTooLarge) {
        QVDCommon::displayError(code);
        closeSelf(true, mynumber::kFormEmployeeList);
        return;
    }
    if (!applyMyNumberErrorRule(code)) showNormalLayout();
}

// ---- the output -------------------------------------------------------------------------

void QVDZARP0240WindowController::asyncOutputCSV() {
    if (m_bOutputCSVIsBusy) return;
    const int m = mode();
    const QString proposed = csv_output::csvFileName(m, Clock::current().now());
    const QString filter = m == kModeTatsuzin ? QStringLiteral("CSV (*.tze)") : QStringLiteral("CSV (*.csv)");
    const QString chosen =
        FolderPicker::current().chooseSaveFile(window(), QStringLiteral("CSV出力"), QString(), proposed, filter);
    // A cancelled dialog returns before the busy flag is set and before the fields are cleared, so
    // the user can simply press the button again.
    if (chosen.isEmpty()) return;
    m_bOutputCSVIsBusy = true;
    m_iOutputCSVErrorCode = kOk;
    auto answer = std::make_shared<OutputAnswer>();
    answer->tatsuzin = m == kModeTatsuzin;
    answer->request = std::make_unique<MyNumberEmployeeCSVDownloadData>();
    // Copied before the member is reset below, since for the encrypted form that member holds the
    // password and request id.
    answer->request->copy(answer->tatsuzin ? m_p_cMyNumberEmployeeCSVDownloadDataOKT.get()
                                           : m_p_cMyNumberEmployeeCSVDownloadData.get());
    const QFileInfo target(chosen);
    answer->folder = target.absolutePath().toStdString();
    answer->name = target.fileName().toStdString();
    // The password lives in the request only from here on.
    resetTatsuzinDataInputValue();
    m_p_cMyNumberEmployeeCSVDownloadDataOKT.reset();
    // Called before the worker starts, so the progress window is already open when the completion
    // wants to change it.
    bwOutputCSV_ProgressChanged(-1);
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    startWorker([this, ids, answer] { bwOutputCSV_DoWork(ids, answer.get()); },
                [this, answer] { bwOutputCSV_RunWorkerCompleted(*answer); });
}

void QVDZARP0240WindowController::bwOutputCSV_ProgressChanged(int progress) {
    if (progress != -1) return;
    // The application's progress window takes over; the rest of the
    // application is usable while the service works.
    if (ApplicationDelegate* app = applicationDelegate()) app->openCsvDownloadingScreen();
    // The window is hidden and its modal state ended, but it is not closed yet. The completion
    // still runs on this object and closes it at the end.
    hideSelf();
    endModal();
}

void QVDZARP0240WindowController::bwOutputCSV_DoWork(const SessionIds& ids, OutputAnswer* answer) {
    BinaryData data;
    const char* sessionId = ids.sessionId.c_str();
    const int code =
        answer->tatsuzin
            ? api::downloadMyNumberEmployeeCsvTatsuzinData(answer->request.get(), m_p_cConnectSettings, m_p_cClientData,
                                                           sessionId, nullptr, nullptr, &data)
            : api::downloadMyNumberEmployeeCsv(&data, answer->request.get(), m_p_cConnectSettings, m_p_cClientData,
                                               sessionId);
    // The request, with any password in it, is dropped as soon as the call returns, before the
    // result is looked at or a file is written.
    answer->request.reset();
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iOutputCSVErrorCode = code;
        return;
    }
    downloadCsvCompleted(data, answer);
}

void QVDZARP0240WindowController::downloadCsvCompleted(BinaryData& data, OutputAnswer* answer) {
    // Into a temporary file beside the target, renamed over it once complete.
    const auto size = static_cast<size_t>(data.getSize());
    std::string bytes;
    data.exchangeBinary(&bytes);
    answer->writeCode = saveIntoFolder(answer->folder, answer->name, [&bytes, size](FILE* out) {
        // Never reads past the buffer if the two lengths differ: a size of 100 with 80 bytes held
        // writes 80. Empty data writes nothing and still answers kOk.
        if (size > 0) std::fwrite(bytes.data(), 1, std::min(size, bytes.size()), out);
        return kOk;
    });
    // The buffer holds the exported content, so it is wiped once the file has been handled,
    // whatever writeCode says.
    wipeString(bytes);
}

// Has two codes to weigh: the download's, and the file's only if the download succeeded. The
// progress window is given 5 for success and 4 for either failure.
void QVDZARP0240WindowController::bwOutputCSV_RunWorkerCompleted(const OutputAnswer& answer) {
    const int code = m_iOutputCSVErrorCode;
    ApplicationDelegate* app = applicationDelegate();
    m_bOutputCSVIsBusy = false;
    m_iOutputCSVErrorCode = kOk;
    if (code == kOk && answer.writeCode == kOk) {
        if (app != nullptr) app->changeCsvDownloadingScreen(5);
    } else if (code == kOk) {
        // The file could not be written: no partial file is left, and the
        // progress window says the output failed.
        QVDCommon::displayError(answer.writeCode);
        if (app != nullptr) app->changeCsvDownloadingScreen(4);
    } else {
        // During a forced logout a maintenance error leaves the progress window unchanged. The
        // error rule below is still applied to it.
        const bool silent = code == kErrMaintenance && m_p_bForceLogout != nullptr && m_p_bForceLogout->load();
        if (!silent && app != nullptr) app->changeCsvDownloadingScreen(4);
        if (applyMyNumberErrorRule(code)) return;
    }
    // Reached after success, after a failed save and after an error the rule did not take over.
    // The window is hidden by now, so without this it would stay open unseen.
    if (!isClosed()) closeSelf(true);
}

}  // namespace tenmori
