/*
 * Runs the form on which an auto-delete rule is entered, shared by screens that differ in their
 * variant_ and in the hooks they supply. On opening, the form either restores a rule collected
 * earlier from autoDeleteSetData_ or loads the stored one from the service on a worker. The
 * controls are mirrored in on_, uniform_ and days_; user actions change these, refresh the
 * projected date and decide whether Next is enabled. Next collects the rule, has the service check
 * it when auto-delete is on, and closes the form with the id of the following screen.
 */
#include "autodelete/AutoDeleteSettingForm.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "api/ApiAutoDelete.h"
#include "autodelete/AutoDeleteScreens.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteSetData.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

using autodelete::RuleInput;

namespace {

// The notes of the two switches (fixed texts).
const char* const kOnCautionFirst =
    "下記の注意事項をすべて確認のうえ、チェックボックスにチェックを入れてください。\n"
    "※上記設定期間を経過したファイルが自動削除され、元に戻せません。\n"
    "※ファイルの削除に時間がかかる場合がございます。\n";
const char* const kOnCautionSecond =
    "※共有ファイル、スケジューラーならびに掲示板の添付ファイル、契約者間高速転送の転送ファイル、\n"
    "  コンテストの画像ファイルが自動削除された場合、設定対象からはずれ、元に戻せません。";

const char* const kMailNoticeOn = "通知する";
const char* const kMailNoticeOff = "通知しない";

// The form's frame inside the window, and the width of its white column.
constexpr int kFormX = 17;
constexpr int kFormWidth = 706;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 32;
// Below the form: the gap, the buttons and the margin under them.
constexpr int kButtonsBand = 14 + kButtonHeight + 18;
// The least height of the form's scrolled part on a low screen.
constexpr int kLeastFormHeight = 160;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QLabel* noteLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(false);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLabel* headingLabel(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    return label;
}

QVDComboBox* listOf(const QStringList& entries, const char* identifier, QWidget* parent) {
    auto* list = new QVDComboBox(parent);
    list->addItems(entries);
    list->setObjectName(QString::fromUtf8(identifier));
    return list;
}

// Places the scroll area between the top part (ending at `top`) and the
// buttons; the white column stands behind it.
void placeForm(QScrollArea* form, QVDImageView* column, int top, int bottom) {
    form->setGeometry(kFormX, top, kFormWidth, bottom - top);
    column->setGeometry(kFormX, top, kFormWidth, bottom - top);
    // Lowering the column puts it under its siblings, so the transparent scroll area is drawn over
    // it.
    column->lower();
}

// Puts a note into its label, as tall as its lines.
void setNote(QLabel* label, const QString& note) {
    label->setText(note);
    // Word wrap is off in the note labels, so counting line breaks gives the true height. The two
    // caution texts for "on" hold 4 breaks together and therefore need 5 lines; an empty note
    // leaves just the 4 units of padding.
    const int lines = note.isEmpty() ? 0 : static_cast<int>(note.count(QLatin1Char('\n'))) + 1;
    label->setFixedHeight(label->fontMetrics().lineSpacing() * lines + 4);
}

// Changes a list without running comboBoxSelectionDidChange. Year, month and day are set one after
// another, and a signal in between would project a date from a half-changed selection and could
// alter the stored deleteRunDate. A caller that wants the projection updated has to call
// checkInputAutoDaleteDate itself.
void selectQuietly(QVDComboBox* list, int index) {
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

}  // namespace

// Carries the answer and the result code from the worker to the completion step. Both hold it
// through one shared pointer, so it lives until the later of them is done.
struct AutoDeleteSettingForm::DetailResult {
    AutoDeleteFileList answer;
    int code = kOk;
};

AutoDeleteSettingForm::AutoDeleteSettingForm(const Variant& variant, QObject* parent)
    : QVDExWindowController(parent), variant_(variant) {}

AutoDeleteSettingForm::~AutoDeleteSettingForm() = default;

// ---- the window ------------------------------------------------------------------------

void AutoDeleteSettingForm::buildWindow(QVDWindow* window) {
    const QSize size = windowSize();
    window->setFixedSize(size);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    formRoot = new QWidget(window);
    formRoot->setGeometry(0, 0, size.width(), size.height());

    bgWhiteColumn = new QVDImageView(formRoot);
    svSettingScrollView = new QScrollArea(formRoot);
    svSettingScrollView->setFrameShape(QFrame::NoFrame);
    svSettingScrollView->setWidgetResizable(true);
    svSettingScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    svSettingScrollView->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // The layout has to be in place before setWidget, because a scroll area does not pick up a
    // layout that is added to its widget afterwards.
    buildForm(content);
    // setWidget switches the content's background filling on by itself, which is why it is turned
    // off once more below; otherwise the content would cover the white column.
    svSettingScrollView->setWidget(content);
    // The form keeps the height its parts need and scrolls; the white
    // column behind it shows through.
    content->setAutoFillBackground(false);
    formTop_ = buildTop(formRoot);

    btnCancel = new QVDButton(formRoot);
    btnCancel->setText(QStringLiteral("キャンセル"));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    btnNext = new QVDButton(formRoot);
    btnNext->setText(QStringLiteral("次へ"));
    btnNext->setTitleColor(Qt::white);
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    // This needs formTop_ from buildTop and both buttons, so it comes after they are made.
    layOutToHeight(size.height());
    // On a low screen the form scrolls in less room; the buttons stay in view.
    allowLowerHeight(window, formTop_ + kLeastFormHeight + kButtonsBand, [this](int height) {
        // Placing the form stretches the white column to the full form height, so the column must
        // be cut back to its picture afterwards. The least height handed over is formTop_ + 160 +
        // 64, the 64 being gap, button and margin.
        layOutToHeight(height);
        sizeWhiteColumn();
    });

    // The outlets go by their names, so that a window can be found and
    // used from outside as a person uses it.
    const std::pair<QObject*, const char*> named[] = {{rdoAutoDeleteOff, "rdoAutoDeleteOff"},
                                                      {rdoAutoDeleteOn, "rdoAutoDeleteOn"},
                                                      {rdoIndividualSet, "rdoIndividualSet"},
                                                      {rdoEvenlySet, "rdoEvenlySet"},
                                                      {rdoAutoDeleteYear, "rdoAutoDeleteYear"},
                                                      {rdoAutoDeleteDay, "rdoAutoDeleteDay"},
                                                      {btnChangeNotice, "btnChangeNotice"},
                                                      {btnCalender, "btnCalender"},
                                                      {btnContentCheck, "btnContentCheck"},
                                                      {btnNext, "btnNext"},
                                                      {btnCancel, "btnCancel"},
                                                      {lblMailNotice, "lblMailNotice"},
                                                      {txtDeleteRunDate, "txtDeleteRunDate"}};
    for (const auto& [outlet, name] : named) outlet->setObjectName(QString::fromUtf8(name));
}

void AutoDeleteSettingForm::layOutToHeight(int height) {
    const int width = formRoot->width();
    formRoot->resize(width, height);
    // Positions are worked out from the bottom edge upwards: at a height of 600 the buttons start
    // at 600 - 32 - 18 = 550 and the form ends 14 above them, at 536.
    const int buttonsY = height - kButtonHeight - 18;
    placeForm(svSettingScrollView, bgWhiteColumn, formTop_, buttonsY - 14);
    btnCancel->setGeometry(width / 2 - kButtonWidth - 10, buttonsY, kButtonWidth, kButtonHeight);
    btnNext->setGeometry(width / 2 + 10, buttonsY, kButtonWidth, kButtonHeight);
}

// The white column stands from the top of the form, as tall as its picture.
void AutoDeleteSettingForm::sizeWhiteColumn() {
    const QPixmap column = bgWhiteColumn->image();
    // No picture is set until applyOn has run, so during building the column keeps the size
    // placeForm gave it. Later the smaller of picture and form height is used, so that the column
    // does not reach down behind the buttons.
    if (!column.isNull()) {
        bgWhiteColumn->resize(kFormWidth, std::min(column.height(), svSettingScrollView->height()));
    }
}

void AutoDeleteSettingForm::buildForm(QWidget* content) {
    auto* column = new QVBoxLayout(content);
    // The content is kept from shrinking below what its parts need; when the form is lower than
    // that, the scroll area scrolls instead of squeezing the rows.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(18, 12, 18, 12);
    column->setSpacing(10);

    // On or off, and the mail notice.
    autoDeleteSetView = new QWidget(content);
    auto* setRows = new QVBoxLayout(autoDeleteSetView);
    setRows->setContentsMargins(0, 0, 0, 0);
    setRows->addWidget(headingLabel(QStringLiteral("自動削除の設定"), autoDeleteSetView));
    auto* switchRow = new QHBoxLayout;
    rdoAutoDeleteOff = new QRadioButton(QStringLiteral("自動削除しない"), autoDeleteSetView);
    rdoAutoDeleteOn = new QRadioButton(QStringLiteral("自動削除する"), autoDeleteSetView);
    auto* onOff = new QButtonGroup(autoDeleteSetView);
    onOff->addButton(rdoAutoDeleteOff);
    onOff->addButton(rdoAutoDeleteOn);
    rdoAutoDeleteOff->setChecked(true);
    switchRow->addWidget(rdoAutoDeleteOff);
    switchRow->addWidget(rdoAutoDeleteOn);
    switchRow->addStretch(1);
    setRows->addLayout(switchRow);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->addWidget(new QLabel(QStringLiteral("自動削除のメール通知："), autoDeleteSetView));
    lblMailNotice = new QLabel(autoDeleteSetView);
    lblMailNotice->setMinimumWidth(80);
    noticeRow->addWidget(lblMailNotice);
    btnChangeNotice = new QVDButton(autoDeleteSetView);
    btnChangeNotice->setText(QStringLiteral("変更"));
    btnChangeNotice->setTitleColor(Qt::white);
    btnChangeNotice->setFixedSize(60, 22);
    noticeRow->addWidget(btnChangeNotice);
    noticeRow->addStretch(1);
    setRows->addLayout(noticeRow);
    column->addWidget(autoDeleteSetView);
    // The handlers hang on clicked and not on toggled: setChecked, which the apply functions use,
    // emits no clicked, so setting the buttons from code does not come back into the handlers.
    QObject::connect(rdoAutoDeleteOn, &QRadioButton::clicked, this, [this] { rdoAutoDeleteSet_OnClick(); });
    QObject::connect(rdoAutoDeleteOff, &QRadioButton::clicked, this, [this] { rdoAutoDeleteSet_OffClick(); });
    QObject::connect(btnChangeNotice, &QPushButton::clicked, this, [this] { btnChangeNotice_Click(); });

    // The count start and the retention, while auto-delete is on.
    dateSetView = new QWidget(content);
    auto* dateRows = new QVBoxLayout(dateSetView);
    dateRows->setContentsMargins(0, 0, 0, 0);
    dateRows->addWidget(headingLabel(QStringLiteral("カウント開始日"), dateSetView));
    auto* startRow = new QHBoxLayout;
    rdoIndividualSet = new QRadioButton(QStringLiteral("個々のファイルの保存日にする"), dateSetView);
    rdoEvenlySet = new QRadioButton(QStringLiteral("一律で設定する"), dateSetView);
    auto* start = new QButtonGroup(dateSetView);
    start->addButton(rdoIndividualSet);
    start->addButton(rdoEvenlySet);
    rdoIndividualSet->setChecked(true);
    startRow->addWidget(rdoIndividualSet);
    startRow->addWidget(rdoEvenlySet);
    startRow->addStretch(1);
    dateRows->addLayout(startRow);
    QObject::connect(rdoIndividualSet, &QRadioButton::clicked, this, [this] { rdoIndividualSet_OnClick(); });
    QObject::connect(rdoEvenlySet, &QRadioButton::clicked, this, [this] { rdoEvenlySet_OnClick(); });

    evenlyDateView = new QWidget(dateSetView);
    auto* dateRow = new QHBoxLayout(evenlyDateView);
    dateRow->setContentsMargins(24, 0, 0, 0);
    // The year list is built once from the current year and ends one year later, so the index of
    // today's year, which windowDidLoad selects, lies inside it.
    const int year = Clock::current().now().date().year();
    cmbCountStartDateYear = listOf(autodelete::countYearEntries(year), "CountYear", evenlyDateView);
    cmbCountStartDateMonth = listOf(autodelete::countMonthEntries(), "CountMonth", evenlyDateView);
    cmbCountStartDateDay = listOf(autodelete::countDayEntries(), "CountDay", evenlyDateView);
    dateRow->addWidget(cmbCountStartDateYear);
    dateRow->addWidget(new QLabel(QStringLiteral("年"), evenlyDateView));
    dateRow->addWidget(cmbCountStartDateMonth);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), evenlyDateView));
    dateRow->addWidget(cmbCountStartDateDay);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), evenlyDateView));
    btnCalender = new QVDButton(evenlyDateView);
    btnCalender->setFixedSize(26, 24);
    dateRow->addWidget(btnCalender);
    dateRow->addStretch(1);
    dateRows->addWidget(evenlyDateView);
    QObject::connect(btnCalender, &QPushButton::clicked, this, [this] { btnCalender_Click(); });
    txtDateSetCaution = noteLabel(dateSetView);
    dateRows->addWidget(txtDateSetCaution);

    autoDeleteDateView = new QWidget(dateSetView);
    auto* periodRows = new QVBoxLayout(autoDeleteDateView);
    periodRows->setContentsMargins(0, 6, 0, 0);
    periodRows->addWidget(headingLabel(QStringLiteral("保存期間"), autoDeleteDateView));
    auto* periodRow = new QHBoxLayout;
    rdoAutoDeleteYear = new QRadioButton(QStringLiteral("年数指定"), autoDeleteDateView);
    rdoAutoDeleteDay = new QRadioButton(QStringLiteral("日数指定"), autoDeleteDateView);
    auto* unit = new QButtonGroup(autoDeleteDateView);
    unit->addButton(rdoAutoDeleteYear);
    unit->addButton(rdoAutoDeleteDay);
    rdoAutoDeleteYear->setChecked(true);
    cmbAutoDeleteYear = listOf(autodelete::retentionYearEntries(), "AutoDeleteYear", autoDeleteDateView);
    txtAutoDeleteDate = new QVDTextField(autoDeleteDateView);
    txtAutoDeleteDate->setObjectName(QStringLiteral("AutoDeleteDate"));
    txtAutoDeleteDate->setFixedWidth(60);
    periodRow->addWidget(rdoAutoDeleteYear);
    periodRow->addWidget(cmbAutoDeleteYear);
    periodRow->addWidget(new QLabel(QStringLiteral("年後"), autoDeleteDateView));
    periodRow->addSpacing(24);
    periodRow->addWidget(rdoAutoDeleteDay);
    periodRow->addWidget(txtAutoDeleteDate);
    periodRow->addWidget(new QLabel(QStringLiteral("日後"), autoDeleteDateView));
    periodRow->addStretch(1);
    periodRows->addLayout(periodRow);
    txtDeleteRunDate = new QLabel(autoDeleteDateView);
    txtDeleteRunDate->setStyleSheet(QStringLiteral("color: #c00000;"));
    txtDeleteRunDate->hide();
    periodRows->addWidget(txtDeleteRunDate);
    dateRows->addWidget(autoDeleteDateView);
    column->addWidget(dateSetView);
    QObject::connect(rdoAutoDeleteYear, &QRadioButton::clicked, this, [this] { rdoAutoDeleteYear_Click(); });
    QObject::connect(rdoAutoDeleteDay, &QRadioButton::clicked, this, [this] { rdoAutoDeleteDay_Click(); });
    for (QVDComboBox* list : {cmbAutoDeleteYear, cmbCountStartDateYear, cmbCountStartDateMonth, cmbCountStartDateDay}) {
        // One handler serves the four lists and tells them apart by the object names given in
        // listOf; renaming "AutoDeleteYear" there would break the comparison in
        // comboBoxSelectionDidChange.
        QObject::connect(list, &QComboBox::currentIndexChanged, this,
                         [this, list] { comboBoxSelectionDidChange(list->objectName()); });
    }
    QObject::connect(txtAutoDeleteDate, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });

    // The notes and the check box.
    cautionView = new QWidget(content);
    auto* cautionRows = new QVBoxLayout(cautionView);
    cautionRows->setContentsMargins(0, 6, 0, 0);
    txtCaution = noteLabel(cautionView);
    cautionRows->addWidget(txtCaution);
    btnContentCheck = new QCheckBox(QStringLiteral("上記の注意事項を確認しました"), cautionView);
    cautionRows->addWidget(btnContentCheck);
    column->addWidget(cautionView);
    column->addStretch(1);
    QObject::connect(btnContentCheck, &QCheckBox::clicked, this, [this] { btnContentCheck_Click(); });
}

void AutoDeleteSettingForm::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QPalette background = window()->palette();
    background.setBrush(QPalette::Window, QBrush(imageNamed("bgForm")));
    window()->setPalette(background);
    window()->setAutoFillBackground(true);
    btnChangeNotice->setNormalImage(imageNamed("imgBtnChngSm"));
    btnChangeNotice->setHoverImage(imageNamed("imgBtnChngSmOv"));
    btnChangeNotice->setInvalidImage(imageNamed("imgBtnChngSmIvd"));
    btnNext->setNormalImage(imageNamed("imgButtonNext"));
    btnNext->setHoverImage(imageNamed("imgButtonNextOver"));
    btnNext->setInvalidImage(imageNamed("imgButtonNext2"));
    btnCancel->setNormalImage(imageNamed("btnCancel"));
    btnCancel->setHoverImage(imageNamed("btnCancelOver"));
    btnCalender->setNormalImage(imageNamed("imgBtnCal"));
    btnCalender->setHoverImage(imageNamed("imgBtnCalOv"));
    for (QVDButton* button : {btnChangeNotice, btnNext, btnCancel, btnCalender}) button->setHoverChanged(true);

    // The lists start at "−" and today; the form at auto-delete off.
    const QDate today = Clock::current().now().date();
    // The lists are set quietly, so nothing is written to autoDeleteSetData_ before it is tested
    // below. An entry made here would look like a rule collected earlier.
    selectQuietly(cmbAutoDeleteYear, 0);
    selectCountDate(today);
    on_ = true;
    applyOn(false);
    uniform_ = true;
    applyUniform(false);
    days_ = true;
    applyDays(false);
    btnNext->setEnabled(false);
    // A filled map means the user is coming back to a rule already collected. showSelf makes no
    // detail request in that case, so loaded_ has to be set here, or checkNext would keep Next
    // disabled for good.
    if (!autoDeleteSetData_.isEmpty()) {
        loaded_ = true;
        restoreFromDictionary();
    }
    scrollToTop();
}

void AutoDeleteSettingForm::windowWillClose() {
    // The mail-notice window may still be open; releasing its closed event first keeps it from
    // reporting to a form that is closing.
    if (m_p_cZARN0200Window != nullptr) m_p_cZARN0200Window->releaseClosedEvent();
    QVDExWindowController::windowWillClose();
}

void AutoDeleteSettingForm::showSelf() {
    QVDExWindowController::showSelf();
    // Without a collected rule the stored one is fetched. With one, a fetch would overwrite the
    // user's entries with the service's values through setStatus.
    if (autoDeleteSetData_.isEmpty()) asyncAutoDeleteDetailList();
}

void AutoDeleteSettingForm::scrollToTop() { svSettingScrollView->verticalScrollBar()->setValue(0); }

void AutoDeleteSettingForm::selectCountDate(const QDate& date) {
    // The list positions follow from the list starts: 2024/05/10 selects year index 2024 - 2015 =
    // 9, month index 4 and day index 9.
    selectQuietly(cmbCountStartDateYear, date.year() - autodelete::kFirstCountYear);
    selectQuietly(cmbCountStartDateMonth, date.month() - 1);
    selectQuietly(cmbCountStartDateDay, date.day() - 1);
}

// ---- the switches ----------------------------------------------------------------------

void AutoDeleteSettingForm::applyOn(bool on) {
    // Brings the flag, the two buttons, the date part, the background and the note to the same
    // state. Next is not re-evaluated here, so the click handlers and setStatus call checkNext
    // afterwards.
    on_ = on;
    rdoAutoDeleteOn->setChecked(on);
    rdoAutoDeleteOff->setChecked(!on);
    dateSetView->setVisible(on);
    bgWhiteColumn->setImage(imageNamed(on ? "bg706x420" : "bg706x210"));
    // Must follow setImage, since the height is taken from the picture just set; the "on" and
    // "off" pictures are different ones.
    sizeWhiteColumn();
    setNote(txtCaution, on ? text(kOnCautionFirst) + text(kOnCautionSecond) : text(variant_.offCaution));
}

void AutoDeleteSettingForm::applyUniform(bool uniform) {
    uniform_ = uniform;
    rdoEvenlySet->setChecked(uniform);
    rdoIndividualSet->setChecked(!uniform);
    const char* note = uniform ? variant_.uniformNote : variant_.individualNote;
    setNote(txtDateSetCaution, note != nullptr ? text(note) : QString());
    // A variant may have no note for a choice. The label is then hidden altogether, so the layout
    // gives it no row.
    txtDateSetCaution->setVisible(note != nullptr);
    evenlyDateView->setVisible(uniform);
}

void AutoDeleteSettingForm::applyDays(bool days) {
    days_ = days;
    rdoAutoDeleteDay->setChecked(days);
    rdoAutoDeleteYear->setChecked(!days);
}

void AutoDeleteSettingForm::rdoAutoDeleteSet_OnClick() {
    // on_ still holds the state from before the click. A click on the button already chosen
    // therefore changes nothing, and the form does not jump back to the top.
    if (on_) {
        rdoAutoDeleteOn->setChecked(true);
        return;
    }
    applyOn(true);
    scrollToTop();
    checkNext();
}

void AutoDeleteSettingForm::rdoAutoDeleteSet_OffClick() {
    if (!on_) {
        rdoAutoDeleteOff->setChecked(true);
        return;
    }
    applyOn(false);
    checkNext();
}

void AutoDeleteSettingForm::rdoIndividualSet_OnClick() {
    if (!uniform_) {
        rdoIndividualSet->setChecked(true);
        return;
    }
    applyUniform(false);
    // The count start plays no part in checkNext, so refreshing the projected date is enough here
    // and in rdoEvenlySet_OnClick.
    checkInputAutoDaleteDate();
}

void AutoDeleteSettingForm::rdoEvenlySet_OnClick() {
    if (uniform_) {
        rdoEvenlySet->setChecked(true);
        return;
    }
    applyUniform(true);
    checkInputAutoDaleteDate();
}

void AutoDeleteSettingForm::rdoAutoDeleteYear_Click() {
    if (!days_) {
        rdoAutoDeleteYear->setChecked(true);
        return;
    }
    applyDays(false);
    checkInputAutoDaleteDate();
    // The unit matters to Next as well: in years the list must have left the dash, while in days
    // the button may be enabled before a number is typed.
    checkNext();
}

void AutoDeleteSettingForm::rdoAutoDeleteDay_Click() {
    if (days_) {
        rdoAutoDeleteDay->setChecked(true);
        return;
    }
    applyDays(true);
    checkInputAutoDaleteDate();
    checkNext();
}

void AutoDeleteSettingForm::comboBoxSelectionDidChange(const QString& identifier) {
    if (identifier == QLatin1String("AutoDeleteYear")) {
        // While days are chosen the year list has no effect on the rule, so neither the date nor
        // Next can change.
        if (days_) return;
        checkInputAutoDaleteDate();
        checkNext();
        return;
    }
    checkInputAutoDaleteDate();
}

void AutoDeleteSettingForm::controlTextDidChange() {
    const QString typed = txtAutoDeleteDate->text();
    // Cutting the text sends textChanged again and so re-enters this method: "12345" becomes
    // "1234", and the second pass, now at 4 characters, goes on to the projection. Returning after
    // setText avoids computing twice.
    if (typed.size() > autodelete::kMaxDayFieldLength) {
        txtAutoDeleteDate->setText(typed.left(autodelete::kMaxDayFieldLength));
        return;  // the change of the cut text recomputes
    }
    // Next is left as it is, because in days mode it does not depend on the text; checkInputValue
    // judges the number when Next is pressed.
    checkInputAutoDaleteDate();
}

void AutoDeleteSettingForm::btnContentCheck_Click() { checkNext(); }

void AutoDeleteSettingForm::btnCancel_Click() { closeSelf(true, variant_.cancelFormId); }

// ---- the rule --------------------------------------------------------------------------

RuleInput AutoDeleteSettingForm::ruleInput() const {
    // Takes a snapshot of the controls, so that the projection, the checks and the collected data
    // work from the same reading. Both the year index and the day text are filled in, and the days
    // flag tells which one counts.
    RuleInput input;
    input.uniform = uniform_;
    input.year = cmbCountStartDateYear->currentText();
    input.month = cmbCountStartDateMonth->currentText();
    input.day = cmbCountStartDateDay->currentText();
    input.days = days_;
    input.yearsIndex = cmbAutoDeleteYear->currentIndex();
    input.dayText = txtAutoDeleteDate->text();
    return input;
}

void AutoDeleteSettingForm::checkNext() {
    btnNext->setEnabled(false);
    // Until the stored settings have arrived or been restored, Next stays off; otherwise the
    // form's defaults could be sent on as if the user had chosen them. The notes must be confirmed
    // for "off" too.
    if (!loaded_ || !btnContentCheck->isChecked()) return;
    // With auto-delete off there is nothing more to choose. With it on and in years, index 3 is
    // ready and index 0, the dash, is not.
    const bool ready = !on_ || days_ || cmbAutoDeleteYear->currentIndex() > 0;
    btnNext->setEnabled(ready);
}

void AutoDeleteSettingForm::checkInputAutoDaleteDate() {
    // Hidden first, so that a rule without a projection, such as an individual count start or an
    // empty day field, shows no date from before.
    txtDeleteRunDate->hide();
    const std::optional<QDate> date = autodelete::projectedDeleteDate(ruleInput());
    if (date) {
        const QString runDate = autodelete::deleteRunDateText(*date);
        // The finished sentence is stored, not the date, since restoreFromDictionary puts it back
        // into the label unchanged.
        autoDeleteSetData_.insert(QStringLiteral("deleteRunDate"), runDate);
        txtDeleteRunDate->setText(runDate);
        txtDeleteRunDate->show();
    } else if (!uniform_) {
        autoDeleteSetData_.remove(QStringLiteral("deleteRunDate"));
    }
    // Called with an empty date as well, so the derived screen also learns when a projection has
    // gone away.
    projectedDateChanged(date);
}

bool AutoDeleteSettingForm::checkInputValue() {
    // With auto-delete off the date and period controls are hidden and their contents do not
    // matter, so they cannot hold the user back.
    if (!on_) return true;
    QString message;
    if (autodelete::checkRuleInput(ruleInput(), Clock::current().now().date(), &message) == kOk) return true;
    QVDCommon::displayErrorMessage(message);
    return false;
}

// Collects the rule twice: as text entries in autoDeleteSetData_, from which the form can be
// restored, and as the record sent to the service. The count-start date goes into both even when
// the individual start is chosen; countStartType says whether it applies.
void AutoDeleteSettingForm::createAutoDeleteSetData() {
    const RuleInput input = ruleInput();
    const QString period = days_ ? input.dayText : cmbAutoDeleteYear->currentText();
    QVariantMap& d = autoDeleteSetData_;
    d.insert(QStringLiteral("autoDeleteType"), on_ ? QStringLiteral("1") : QStringLiteral("0"));
    d.insert(QStringLiteral("autoDeleteCaution"), QStringLiteral("0"));
    d.insert(QStringLiteral("countStartType"), uniform_ ? QStringLiteral("1") : QStringLiteral("0"));
    d.insert(QStringLiteral("countStartDate"),
             input.year + QLatin1Char('/') + input.month + QLatin1Char('/') + input.day);
    d.insert(QStringLiteral("savePeriodType"), days_ ? QStringLiteral("1") : QStringLiteral("0"));
    d.insert(QStringLiteral("savePeriod"), period);
    // Runs after the common entries, so a derived screen can add to them or replace them.
    writeOwnKeys(&d);

    auto record = std::make_unique<AutoDeleteSetData>();
    record->setAutoDeleteType(on_ ? "1" : "0");
    record->setAutoDeleteCaution("1");
    record->setCountStartType(uniform_ ? "1" : "0");
    record->setCountStartDate(d.value(QStringLiteral("countStartDate")).toString().toStdString().c_str());
    record->setSavePeriodType(days_ ? "1" : "0");
    // The map keeps the day text as typed so that the field can be restored exactly, while the
    // record gets it without outer blanks and, if the variant asks for it, in half-width
    // characters.
    QString recordPeriod = days_ ? period.trimmed() : period;
    if (variant_.periodToHalfWidth) recordPeriod = autodelete::toHalfWidth(recordPeriod);
    record->setSavePeriod(recordPeriod.toStdString().c_str());
    for (const std::string& id : recordFileIds()) record->setFileId(id.c_str());
    m_p_cAutoDeleteSetData = std::move(record);
}

void AutoDeleteSettingForm::btnNext_Click() {
    // The enabled state is tested here as well, because a direct call of this method does not pass
    // through the button, which would ignore clicks while disabled.
    if (!btnNext->isEnabled() || !checkInputValue()) return;
    // Has to come before asyncAutoDeleteSet, which returns without doing anything when there is no
    // record.
    createAutoDeleteSetData();
    if (on_) {
        asyncAutoDeleteSet();
    } else {
        // Switching off is not sent for checking at this point, so neither warning can arise and
        // both flags are "0".
        openNextScreen("0", "0");
    }
}

void AutoDeleteSettingForm::openNextScreen(const char* savePeriodError, const char* deleteDateError) {
    // The two flags are stored before the form closes, because the map is what carries the
    // warnings onward: "1" marks the one the service raised.
    autoDeleteSetData_.insert(QStringLiteral("savePeriodError"), QString::fromUtf8(savePeriodError));
    autoDeleteSetData_.insert(QStringLiteral("deleteDateError"), QString::fromUtf8(deleteDateError));
    closeSelf(true, variant_.nextFormId);
}

// ---- restoring ---------------------------------------------------------------------------

void AutoDeleteSettingForm::restoreFromDictionary() {
    const QVariantMap& d = autoDeleteSetData_;
    auto value = [&d](const char* key) { return d.value(QString::fromUtf8(key)).toString(); };
    // For a rule that is off, the controls keep the defaults set by windowDidLoad, and just the
    // mail-notice label and the derived part are restored.
    if (value("autoDeleteType") == QLatin1String("1")) {
        applyOn(true);
        // A stored date outside the lists gives no indexes; the selection then stays at today. The
        // count of the year list is passed because its length depends on the current year.
        if (const auto indexes =
                autodelete::countDateIndexes(value("countStartDate"), cmbCountStartDateYear->count())) {
            selectQuietly(cmbCountStartDateYear, indexes->year);
            selectQuietly(cmbCountStartDateMonth, indexes->month);
            selectQuietly(cmbCountStartDateDay, indexes->day);
        }
        if (value("countStartType") == QLatin1String("1")) applyUniform(true);
        if (value("savePeriodType") == QLatin1String("0")) {
            if (const auto years = autodelete::retentionYearsIndex(value("savePeriod"))) {
                selectQuietly(cmbAutoDeleteYear, *years);
            }
            applyDays(false);
        } else {
            selectQuietly(cmbAutoDeleteYear, 0);
            // days_ is still false at this moment, so an unblocked text change would compute the
            // projection for years instead of days and could touch the stored deleteRunDate before
            // it is read below.
            const QSignalBlocker quiet(txtAutoDeleteDate);
            txtAutoDeleteDate->setText(value("savePeriod"));
            applyDays(true);
        }
        // The deletion date of the collected rule is shown again.
        if (uniform_) {
            // The stored sentence is shown as it is, without projecting again. The label appears
            // only if the entry exists, so a rule that had no projection leaves no empty line.
            const QString runDate = value("deleteRunDate");
            txtDeleteRunDate->setText(runDate);
            txtDeleteRunDate->setVisible(d.contains(QStringLiteral("deleteRunDate")));
        }
    }
    // No detail request is made on this path, so the label is set from autoDeleteMailNotice_ as it
    // stands.
    lblMailNotice->setText(text(autoDeleteMailNotice_ ? kMailNoticeOn : kMailNoticeOff));
    restoredFromDictionary();
}

// Shows the rule stored at the service. It is called from the detail completion once loaded_ is
// set, and unlike restoreFromDictionary it projects the deletion date afresh, because the item
// brings no finished text for it.
void AutoDeleteSettingForm::setStatus(const AutoDeleteItemData& item) {
    applyOn(true);
    // "0" means that the files' own save dates count; other values are taken as a common date.
    if (QString::fromUtf8(item.getCountStartDateSet()) == QLatin1String("0")) {
        applyUniform(false);
    } else {
        if (const auto indexes = autodelete::countDateIndexes(QString::fromUtf8(item.getCountStartDate()),
                                                              cmbCountStartDateYear->count())) {
            selectQuietly(cmbCountStartDateYear, indexes->year);
            selectQuietly(cmbCountStartDateMonth, indexes->month);
            selectQuietly(cmbCountStartDateDay, indexes->day);
        }
        applyUniform(true);
    }
    // "0" means years and other values mean days. A number of years outside the list leaves the
    // selection unchanged.
    if (QString::fromUtf8(item.getRetentionPeriodUnit()) == QLatin1String("0")) {
        if (const auto years = autodelete::retentionYearsIndex(QString::fromUtf8(item.getRetentionPeriod()))) {
            selectQuietly(cmbAutoDeleteYear, *years);
        }
        applyDays(false);
    } else {
        // Blocked because days_ changes only two lines below; the projection runs once at the end,
        // when the controls agree with one another.
        const QSignalBlocker quiet(txtAutoDeleteDate);
        txtAutoDeleteDate->setText(QString::fromUtf8(item.getRetentionPeriod()));
        applyDays(true);
    }
    // The selections above were made without signals, so the date and Next have to be refreshed
    // explicitly.
    checkInputAutoDaleteDate();
    checkNext();
    scrollToTop();
}

// ---- the detail load ---------------------------------------------------------------------

int AutoDeleteSettingForm::endSessionOnce(int code, const SessionIds& ids) {
    // Runs on the workers, where two requests may learn of the session's end at about the same
    // time. The exchange lets the first one through and hands the others their code back
    // unchanged. An ordinary code returns before the exchange and so does not use up the flag.
    if (!isSessionEndCode(code) || sessionEnded_->exchange(true)) return code;
    return endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
}

SessionIds AutoDeleteSettingForm::sessionIds() const {
    // Without login data the ids stay empty instead of a null pointer being followed.
    return m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
}

void AutoDeleteSettingForm::asyncAutoDeleteDetailList() {
    // The flag stays set until the completion step has finished, so showing the form again or
    // closing the mail-notice window cannot start a second load alongside the first.
    if (detailBusy_) return;
    detailBusy_ = true;
    dispProcessingScreen("取得中", true);
    auto result = std::make_shared<DetailResult>();
    // The body and the session ids are fetched before the worker starts and passed to it as
    // copies, so the worker does not have to read them from the form while the GUI thread may be
    // changing it.
    const std::string body = detailRequestBody();
    const SessionIds ids = sessionIds();
    startWorker([this, result, body, ids] { bwAutoDeleteDetailList_DoWork(result.get(), body, ids); },
                [this, result] { bwAutoDeleteDetailList_RunWorkerCompleted(result); });
}

void AutoDeleteSettingForm::bwAutoDeleteDetailList_DoWork(DetailResult* result, const std::string& body,
                                                          const SessionIds& ids) {
    result->code = api::getAutoDeleteDetailList(&result->answer, m_p_cConnectSettings, m_p_cClientData,
                                                ids.sessionId.c_str(), body.c_str());
    // Handled while still on the worker; the code itself stays in the result, and the completion
    // step shows the error from there.
    endSessionOnce(result->code, ids);
}

void AutoDeleteSettingForm::bwAutoDeleteDetailList_RunWorkerCompleted(const std::shared_ptr<DetailResult>& result) {
    if (result->code != kOk) {
        applyErrorRule(this, result->code);
    } else {
        const bool on = QString::fromUtf8(result->answer.getNotification()) == QLatin1String("1");
        autoDeleteMailNotice_ = on;
        lblMailNotice->setText(text(on ? kMailNoticeOn : kMailNoticeOff));
        // Set before setStatus, whose checkNext would otherwise find the form not loaded.
        loaded_ = true;
        // A null item means there is no stored rule to show, and the form keeps its defaults.
        // checkNext below covers that case, in which setStatus did not run.
        if (const AutoDeleteItemData* stored = detailLoaded(result->answer)) setStatus(*stored);
        checkNext();
    }
    btnChangeNotice->setImage(imageNamed("imgBtnChngSm"));
    hideProcessingScreen();
    detailBusy_ = false;
}

// ---- the check request -------------------------------------------------------------------

void AutoDeleteSettingForm::asyncAutoDeleteSet() {
    // A second press while a check is under way is ignored, as is a call made before
    // createAutoDeleteSetData has built a record.
    if (setBusy_ || m_p_cAutoDeleteSetData == nullptr) return;
    setBusy_ = true;
    dispProcessingScreen("処理中", true);
    auto record = std::make_shared<AutoDeleteSetData>();
    // The worker gets its own copy, because the form's record is replaced the next time the rule
    // is collected. The shared pointer keeps the copy alive until the request is over.
    record->copy(m_p_cAutoDeleteSetData.get());
    auto code = std::make_shared<int>(kOk);
    const SessionIds ids = sessionIds();
    startWorker([this, record, code, ids] { *code = bwAutoDeleteSet_DoWork(*record, ids); },
                [this, code] { bwAutoDeleteSet_RunWorkerCompleted(*code); });
}

int AutoDeleteSettingForm::bwAutoDeleteSet_DoWork(const AutoDeleteSetData& record, const SessionIds& ids) {
    const int code = api::setAutoDeleteData(&record, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    return endSessionOnce(code, ids);
}

void AutoDeleteSettingForm::bwAutoDeleteSet_RunWorkerCompleted(int code) {
    // Done before the code is looked at, since most of the branches close the form and the limit
    // error leaves the user on it, ready to press Next again.
    hideProcessingScreen();
    setBusy_ = false;
    switch (code) {
        case kOk:
            openNextScreen("0", "0");
            return;
        // The three warnings do not stop the user: the form moves on just as on success, and the
        // flags tell the following screen whether the period, the date or both were objected to.
        case kWarnAutoDeletePeriod:
            openNextScreen("1", "0");
            return;
        case kWarnAutoDeleteDate:
            openNextScreen("0", "1");
            return;
        case kWarnAutoDeleteBoth:
            openNextScreen("1", "1");
            return;
        // The form stays open here, so the user can change the input; the text names the variant's
        // own limit and goes to the log as well as to the screen.
        case kErrAutoDeleteLimit: {
            const std::string message = substituteMessage(getErrorMessage(code), {variant_.limitText});
            QVDCommon::displayErrorMessage(QString::fromStdString(message));
            writeErrorLog(variant_.logSource, variant_.setFunction, __LINE__, message.c_str());
            return;
        }
        default:
            applyErrorRule(this, code);
    }
}

// ---- the calendar --------------------------------------------------------------------------

void AutoDeleteSettingForm::btnCalender_Click() {
    if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
    openCalenderSelectPanel();
}

int AutoDeleteSettingForm::openCalenderSelectPanel() {
    // While a calendar is open another press opens no second one, and the call still counts as a
    // success.
    if (calendar_ != nullptr) return kOk;
    QVDWindow* content = window();
    // The calendar opens below the lists, inside the window.
    const QPoint button = btnCalender->mapTo(content, QPoint(0, btnCalender->height()));
    const double calendarHeight = 230;
    // The panel is placed by its distance from the bottom edge. With a window 600 high and the
    // button's lower edge at 300, that is 600 - 300 - 230 = 70; lower down it is held at 0, so the
    // panel stays inside the window.
    const double bottom = std::max(0.0, content->height() - button.y() - calendarHeight);
    auto* panel = new QVDCalendarSelectPanel(QSizeF(content->width(), content->height()),
                                             QPointF(std::min(button.x(), content->width() - 260), bottom), content);
    panel->setNow([] { return Clock::current().now(); });
    panel->setDelegate(this);
    const QDate today = Clock::current().now().date();
    // The same year on either side of today that checkRuleInput accepts, so a day picked here does
    // not fail the range check on the same day.
    panel->setMinDate(today.addYears(-1));
    panel->setMaxDate(today.addYears(1));
    const RuleInput input = ruleInput();
    // The three lists can be set to a day that does not exist, such as 31 February; the calendar
    // then opens without a selected day.
    const std::optional<QDate> selected = autodelete::dateOf(input.year, input.month, input.day);
    panel->setSelectedDate(selected);
    calendar_ = panel;
    panel->show();
    return kOk;
}

void AutoDeleteSettingForm::selectedDate(const QVariantMap& date) {
    const int year = date.value(QStringLiteral("year")).toInt();
    const int month = date.value(QStringLiteral("month")).toInt();
    const int day = date.value(QStringLiteral("day")).toInt();
    const int yearIndex = year - autodelete::kFirstCountYear;
    // Guards the list indexes. A missing or unreadable entry converts to 0 and is refused here,
    // leaving the earlier selection in place.
    if (yearIndex < 0 || yearIndex >= cmbCountStartDateYear->count() || month < 1 || month > 12 || day < 1 ||
        day > 31) {
        return;
    }
    selectQuietly(cmbCountStartDateYear, yearIndex);
    selectQuietly(cmbCountStartDateMonth, month - 1);
    selectQuietly(cmbCountStartDateDay, day - 1);
    // With the three lists set quietly, the projection runs once for the complete date instead of
    // once per list.
    checkInputAutoDaleteDate();
}

// ---- the mail-notice link ------------------------------------------------------------------

void AutoDeleteSettingForm::btnChangeNotice_Click() {
    m_pointLocation = QPointF(0, 0);
    openZARN0200Window();
}

int AutoDeleteSettingForm::openZARN0200Window() {
    // The member doubles as the sign that the window is open, so a second press opens no other.
    if (m_p_cZARN0200Window != nullptr) return kOk;
    std::shared_ptr<QVDExWindowController> screen = autoDeleteScreens().make(autodelete::kFormMailNotice);
    if (screen == nullptr) return kOk;
    // The callback holds a weak pointer, so it neither keeps the form alive nor runs on one that
    // has been destroyed.
    const std::weak_ptr<QVDWindowController> self = weak_from_this();
    screen->setClosedEvent(shared_from_this(), [self](const QVariant&) {
        if (const auto form = self.lock()) static_cast<AutoDeleteSettingForm*>(form.get())->closedZARN0200Window();
    });
    setSettingsToWindowController(screen.get());
    // Stored before the window is shown, because closedZARN0200Window takes the child from this
    // member and returns at once when it is empty.
    m_p_cZARN0200Window = screen;
    screen->showModal();
    return kOk;
}

void AutoDeleteSettingForm::closedZARN0200Window() {
    // Moving the child into a local frees the member for the next opening and keeps the child
    // alive while its result is read below. A repeated call finds null and does nothing.
    const std::shared_ptr<QVDExWindowController> child = std::move(m_p_cZARN0200Window);
    m_p_cZARN0200Window.reset();
    if (child == nullptr) return;
    child->releaseClosedEvent();
    // The form may have been closed while the child was open; it must then neither close again nor
    // start a request.
    if (isClosed()) return;
    // A child that asks for the login screen ends this form too, and the request is passed on with
    // the same id.
    if (child->getOpenFormId() == kOpenFormIdLogin) {
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    // After a save the settings are read again so that the notice label is current. That load can
    // also run setStatus, which puts the stored rule in place of entries not yet sent. If the
    // window closed without saving, the form stays untouched.
    if (child->getOpenFormId() == autodelete::kFormMailNoticeSaved) asyncAutoDeleteDetailList();
}

}  // namespace tenmori
