/*
 * Shows an auto-delete rule for confirmation and sends it to the service when Set is pressed.
 * createAutoDeleteSet fills both the record to send and the values to show; windowDidLoad then
 * writes those values into the labels made by buildWindow, so the dictionary has to be handed over
 * before the window loads. Set sends a copy of the record through startChange, and
 * bwAutoDeleteSet_RunWorkerCompleted either closes the screen or leaves it open, depending on the
 * answer. setBusy_ is held from the press to that completion and keeps a second request from
 * starting.
 */
#include "autodelete/AutoDeleteConfirmForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteRules.h"
#include "core/AutoDeleteSetData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

namespace {

constexpr int kConfirmButtonWidth = 120;
constexpr int kConfirmButtonHeight = 32;
// The least height of the window on a low screen.
constexpr int kLeastHeight = 420;

// A missing key gives an empty string, so callers can't tell it from an empty value; where that
// matters they ask contains() first.
QString textOf(const QVariantMap& dictionary, const char* key) {
    return dictionary.value(QString::fromUtf8(key)).toString();
}

// A block of the caution area: a note on a tinted ground.
QWidget* cautionBlock(const QString& note, const char* colours, QWidget* parent) {
    auto* block = new QLabel(note, parent);
    block->setWordWrap(true);
    block->setContentsMargins(10, 6, 10, 6);
    block->setStyleSheet(QString::fromUtf8(colours));
    return block;
}

// Adds a caption and an empty value label to the grid row and returns the value label for
// windowDidLoad to fill. nameLabel hands out the caption as well, for a row that has to be hidden
// whole.
QLabel* valueRow(QGridLayout* grid, int row, const QString& caption, QWidget* parent, QLabel** nameLabel = nullptr) {
    auto* name = new QLabel(caption, parent);
    if (nameLabel != nullptr) *nameLabel = name;
    name->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    auto* value = new QLabel(parent);
    value->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
    return value;
}

}  // namespace

AutoDeleteConfirmForm::AutoDeleteConfirmForm(const Variant& variant, QObject* parent)
    : QVDExWindowController(parent), variant_(variant) {}

// Defined here because the unique_ptr member needs the complete AutoDeleteSetData to delete it,
// and the header only declares that class.
AutoDeleteConfirmForm::~AutoDeleteConfirmForm() = default;

// Takes over the whole dictionary and replaces the record and values of an earlier call. The
// labels aren't touched, so a call after windowDidLoad doesn't show by itself.
void AutoDeleteConfirmForm::createAutoDeleteSet(const QVariantMap& d) {
    type_ = textOf(d, "autoDeleteType").toStdString();
    countStartType_ = textOf(d, "countStartType").toStdString();
    countStartDate_ = textOf(d, "countStartDate");
    savePeriodType_ = textOf(d, "savePeriodType").toStdString();
    savePeriod_ = textOf(d, "savePeriod");
    // Trimmed before the record is filled, so the shown period and the sent one agree: " 30 "
    // becomes "30" in both.
    if (variant_.trimPeriod) savePeriod_ = savePeriod_.trimmed();

    auto record = std::make_unique<AutoDeleteSetData>();
    record->setAutoDeleteType(type_.c_str());
    record->setAutoDeleteCaution(textOf(d, "autoDeleteCaution").toStdString().c_str());
    record->setCountStartType(countStartType_.c_str());
    record->setCountStartDate(countStartDate_.toStdString().c_str());
    record->setSavePeriodType(savePeriodType_.c_str());
    record->setSavePeriod(savePeriod_.toStdString().c_str());
    // The derived screen picks the ids; with an empty list no id is set on the record.
    for (const std::string& id : recordFileIds(d)) record->setFileId(id.c_str());
    // Handed to the member only once filled, so record() doesn't expose a half-built rule.
    m_p_cAutoDeleteSetData = std::move(record);

    // Only the text "1" raises a flag; a missing key or any other text clears it.
    isSavePeriodError_ = textOf(d, "savePeriodError") == QLatin1String("1");
    isDeleteDateError_ = textOf(d, "deleteDateError") == QLatin1String("1");
    // Cleared first so that the date of an earlier call can't remain. The optional keeps a missing
    // key apart from an empty date: windowDidLoad writes the label only when the key was there.
    deleteRunDate_.reset();
    if (d.contains(QStringLiteral("deleteRunDate"))) deleteRunDate_ = textOf(d, "deleteRunDate");
    folderPath_ = textOf(d, "folderPath");
    dispDeleteDate_ = textOf(d, "dispDeleteDate");
}

// Builds the title, the caution area, the scrolling values and the buttons from top to bottom. The
// widgets belong to their Qt parents, so the outlet pointers must not be deleted. Texts that
// depend on the rule are left to windowDidLoad.
void AutoDeleteConfirmForm::buildWindow(QVDWindow* window) {
    const QSize size = windowSize();
    window->setFixedSize(size);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    formRoot = new QWidget(window);
    formRoot->setGeometry(0, 0, size.width(), size.height());
    auto* column = new QVBoxLayout(formRoot);
    column->setContentsMargins(17, 12, 17, 18);
    column->setSpacing(8);

    deleteConfirmTitleView = new QWidget(formRoot);
    auto* titleRows = new QVBoxLayout(deleteConfirmTitleView);
    titleRows->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("自動削除設定の確認"), deleteConfirmTitleView);
    title->setFont(layoutFont(QStringLiteral("Lucida Grande"), 16, true));
    titleRows->addWidget(title);
    titleRows->addWidget(
        new QLabel(QStringLiteral("以下の内容で自動削除を設定します。よろしければ「設定」を押してください。"),
                   deleteConfirmTitleView));
    column->addWidget(deleteConfirmTitleView);

    deleteErrorView = new QWidget(formRoot);
    auto* cautions = new QVBoxLayout(deleteErrorView);
    cautions->setContentsMargins(0, 0, 0, 0);
    cautions->setSpacing(4);
    const char* warning = "background: #fff0f0; color: #b00000; border: 1px solid #e0a0a0;";
    savePeriodErrorView = cautionBlock(QStringLiteral("※設定された保存期間についてサービスから注意がありました。\n"
                                                      "  保存期間が意図したとおりかご確認のうえ、設定してください。"),
                                       warning, deleteErrorView);
    deleteDateErrorView = cautionBlock(QStringLiteral("※自動削除予定日についてサービスから注意がありました。\n"
                                                      "  削除予定日が意図したとおりかご確認のうえ、設定してください。"),
                                       warning, deleteErrorView);
    deleteDefaultErrorView =
        cautionBlock(QStringLiteral("※設定した期間を経過したファイルは自動的に削除され、元に戻せません。"),
                     "background: #f4f7fa; color: #333333; border: 1px solid #c8d0d8;", deleteErrorView);
    cautions->addWidget(savePeriodErrorView);
    cautions->addWidget(deleteDateErrorView);
    cautions->addWidget(deleteDefaultErrorView);
    column->addWidget(deleteErrorView);

    svSettingScrollView = new QScrollArea(formRoot);
    // The content follows the width of the scroll area, which is why no horizontal bar is needed.
    svSettingScrollView->setWidgetResizable(true);
    svSettingScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget below gives it to the scroll area.
    auto* values = new QWidget;
    // A plain child widget doesn't paint its palette's background unless this is on.
    values->setAutoFillBackground(true);
    values->setPalette(QPalette(Qt::white));
    auto* valueRows = new QVBoxLayout(values);
    // Holds the content at least at its minimum size, so in a low window the rows scroll instead
    // of being squeezed.
    valueRows->setSizeConstraint(QLayout::SetMinimumSize);
    valueRows->setContentsMargins(16, 12, 16, 12);
    autoDeleteSetView = new QWidget(values);
    auto* setGrid = new QGridLayout(autoDeleteSetView);
    setGrid->setContentsMargins(0, 0, 0, 0);
    setGrid->setColumnMinimumWidth(0, 150);
    setGrid->setColumnStretch(1, 1);
    txtAutoDeleteSetting = valueRow(setGrid, 0, QStringLiteral("自動削除"), autoDeleteSetView);
    txtDeleteMailNotice = valueRow(setGrid, 1, QStringLiteral("自動削除のメール通知"), autoDeleteSetView);
    // Keeps the caption too, because windowDidLoad hides caption and value together on a screen
    // without a folder line.
    txtSetTargetFolder = valueRow(setGrid, 2, QStringLiteral("設定対象フォルダ"), autoDeleteSetView, &folderCaption_);
    valueRows->addWidget(autoDeleteSetView);
    deleteConfirmView = new QWidget(values);
    auto* confirmGrid = new QGridLayout(deleteConfirmView);
    confirmGrid->setContentsMargins(0, 0, 0, 0);
    confirmGrid->setColumnMinimumWidth(0, 150);
    confirmGrid->setColumnStretch(1, 1);
    txtCountStartDate = valueRow(confirmGrid, 0, QStringLiteral("カウント開始日"), deleteConfirmView);
    txtCountSetDate = valueRow(confirmGrid, 1, QStringLiteral("保存期間"), deleteConfirmView);
    txtDeleteRunDate = valueRow(confirmGrid, 2, QStringLiteral("削除予定日"), deleteConfirmView);
    valueRows->addWidget(deleteConfirmView);
    // Must come after the common rows and before the stretch, so the derived screen's rows land
    // below the common ones and the free space stays at the bottom.
    buildOwnRows(values);
    valueRows->addStretch(1);
    svSettingScrollView->setWidget(values);
    // The only part of the column with a stretch factor: spare height goes to the values, while
    // title, cautions and buttons keep theirs.
    column->addWidget(svSettingScrollView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = new QVDButton(formRoot);
    btnBack->setText(QStringLiteral("戻る"));
    btnBack->setFixedSize(kConfirmButtonWidth, kConfirmButtonHeight);
    btnSet = new QVDButton(formRoot);
    btnSet->setText(QStringLiteral("設定"));
    btnSet->setTitleColor(Qt::white);
    btnSet->setFixedSize(kConfirmButtonWidth, kConfirmButtonHeight);
    buttons->addWidget(btnBack);
    buttons->addSpacing(20);
    buttons->addWidget(btnSet);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The form is the context object, so the connection ends with the form and the lambda can't
    // run on a destroyed one.
    QObject::connect(btnSet, &QPushButton::clicked, this, [this] { btnSet_Click(); });
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    txtAutoDeleteSetting->setObjectName(QStringLiteral("txtAutoDeleteSetting"));
    // On a low screen the values scroll in less room; the buttons stay in view.
    allowLowerHeight(window, kLeastHeight, [this](int height) { formRoot->resize(formRoot->width(), height); });
}

// Fills the window from the values createAutoDeleteSet kept. The labels and buttons used here are
// made by buildWindow, which must have run before.
void AutoDeleteConfirmForm::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QPalette background = window()->palette();
    background.setBrush(QPalette::Window, QBrush(imageNamed("bgForm")));
    window()->setPalette(background);
    window()->setAutoFillBackground(true);
    btnSet->setNormalImage(imageNamed("imgBtnSet"));
    btnSet->setHoverImage(imageNamed("imgBtnSetOv"));
    btnSet->setInvalidImage(imageNamed("imgBtnSetIvd"));
    btnBack->setNormalImage(imageNamed("imgButtonBack"));
    btnBack->setHoverImage(imageNamed("imgButtonBackOver"));
    btnSet->setHoverChanged(true);
    btnBack->setHoverChanged(true);
    // A window loaded again must not report the success of an earlier round to its opener.
    isAutoDeleteSet_ = false;

    txtAutoDeleteSetting->setText(type_ == "0" ? QStringLiteral("しない") : QStringLiteral("する"));
    txtDeleteMailNotice->setText(autoDeleteMailNotice_ ? QStringLiteral("通知する") : QStringLiteral("通知しない"));
    txtSetTargetFolder->setText(shownServicePath(folderPath_));
    txtSetTargetFolder->setVisible(hasFolderLine());
    folderCaption_->setVisible(hasFolderLine());
    // When the rule isn't on, the start, period and run date and all cautions are hidden, and
    // their labels aren't written below.
    deleteConfirmView->setVisible(isOn());
    deleteErrorView->setVisible(isOn());
    if (isOn()) {
        // Start type "0" counts from each file's save date, so a fixed text stands in for a date;
        // other types show the date from the dictionary.
        txtCountStartDate->setText(countStartType_ == "0" ? QStringLiteral("ファイルの保存日（最終保存日）")
                                                          : countStartDate_);
        // A period of "3" reads "3年後" with period type "0" and "3日後" with any other.
        txtCountSetDate->setText(savePeriod_ +
                                 (savePeriodType_ == "0" ? QStringLiteral("年後") : QStringLiteral("日後")));
        if (deleteRunDate_) txtDeleteRunDate->setText(*deleteRunDate_);
        // The two warnings follow their flags one by one; the general caution between them and the
        // values shows whenever the rule is on.
        savePeriodErrorView->setVisible(isSavePeriodError_);
        deleteDateErrorView->setVisible(isDeleteDateError_);
    }
    svSettingScrollView->verticalScrollBar()->setValue(0);
}

void AutoDeleteConfirmForm::btnSet_Click() { asyncAutoDeleteSet(); }

void AutoDeleteConfirmForm::btnBack_Click() { closeSelf(true, variant_.backFormId); }

// Starts the request and returns; the outcome is handled in bwAutoDeleteSet_RunWorkerCompleted.
void AutoDeleteConfirmForm::asyncAutoDeleteSet() {
    // Ignores a press while a request is running, and one made before createAutoDeleteSet has
    // built a record.
    if (setBusy_ || m_p_cAutoDeleteSetData == nullptr) return;
    // Only the completion clears this again, so a return added between here and startChange would
    // leave Set without effect.
    setBusy_ = true;
    dispProcessingScreen("処理中", true);
    // The request works on its own copy, so a later createAutoDeleteSet may replace the member
    // meanwhile. The shared pointer keeps the copy alive as long as the lambda that uses it.
    auto record = std::make_shared<AutoDeleteSetData>();
    record->copy(m_p_cAutoDeleteSetData.get());
    // Shared by the two lambdas below: the work stores its result here and the completion, which
    // takes no argument, reads it.
    auto code = std::make_shared<int>(kOk);
    // Read once before the start, so the request and the session handling after it use the same
    // ids; without login data they are default ones.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // The limit's refusal is told with its number, as the screen tells it.
    const auto limit = [this](int failed) { return failed == kErrAutoDeleteLimit ? limitMessage() : QString(); };
    // The assignment both keeps the code for the completion and returns it to startChange.
    startChange([this, record, code, ids] { return *code = bwAutoDeleteSet_DoWork(*record, ids); },
                [this, code] { bwAutoDeleteSet_RunWorkerCompleted(*code); },
                {QStringLiteral("自動削除を設定しました。"), limit});
}

QString AutoDeleteConfirmForm::limitMessage() const {
    // Puts the variant's limit into the message template, so the two screens share one text with
    // different numbers.
    return QString::fromStdString(substituteMessage(getErrorMessage(kErrAutoDeleteLimit), {variant_.limitText}));
}

int AutoDeleteConfirmForm::bwAutoDeleteSet_DoWork(const AutoDeleteSetData& record, const SessionIds& ids) {
    const int code = api::setAutoDeleteData(&record, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    // The value returned here, not the service's raw code, is what the completion judges.
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

void AutoDeleteConfirmForm::bwAutoDeleteSet_RunWorkerCompleted(int code) {
    // Undone before any branch, so after a refusal or a warning the user can press Set again or go
    // back.
    hideProcessingScreen();
    setBusy_ = false;
    if (code == kOk) {
        // Set before closing, because the opener reads isAutoDeleteSet once the screen has closed.
        isAutoDeleteSet_ = true;
        closeSelf(false);
        return;
    }
    if (code == kErrAutoDeleteLimit) {
        // The same text is shown and logged, and the screen stays open so the user can go back and
        // change the rule.
        const QString message = limitMessage();
        QVDCommon::displayErrorMessage(message);
        writeErrorLog(variant_.logSource, variant_.setFunction, __LINE__, message.toUtf8().constData());
        return;
    }
    if (code == kWarnAutoDeletePeriod || code == kWarnAutoDeleteDate || code == kWarnAutoDeleteBoth) {
        // The service's warnings have no text: nothing is shown, the screen
        // stays, and the answer is kept in the log.
        writeErrorLogWithInteger(variant_.logSource, variant_.setFunction, __LINE__, "auto-delete warning",
                                 m_p_cLoginData != nullptr ? m_p_cLoginData->getLoginId() : "", "code", code);
        return;
    }
    // Codes not handled above go to the common error rule; isAutoDeleteSet_ stays false for them,
    // as it does for the limit and the warnings.
    applyErrorRule(this, code);
}

}  // namespace tenmori
