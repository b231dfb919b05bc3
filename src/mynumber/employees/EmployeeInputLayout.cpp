/*
 * Builds the rows of the employee input form and switches its number area and attachment lists
 * between their states. The functions keep no state: controls come back through out pointers or in
 * NumberArea and AttachmentLists, and the caller passes these in again along with its typed number
 * and its lists of slots and rows. numberArea() must come first; showLoadedNumber then fits it to
 * a record, and openNumberEntry and closeNumberEntry move it between change and keep. Likewise
 * attachmentLists() must come before slots or rows are appended, and the caller's vectors follow
 * the order on screen.
 */
#include "mynumber/employees/EmployeeInputLayout.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/SecretText.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/BirthYearComboBox.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "mynumber/employees/QVDZARP0070ImagesView.h"
#include "mynumber/employees/QVDZARP0070RelationFileView.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDTextField.h"

namespace tenmori::mynumber::inputform {

namespace {

constexpr int kTitleWidth = 150;

}  // namespace

QLabel* fieldTitle(const QString& text, bool required) { return makeFieldTitle(text, required, kTitleWidth); }

// All four out pointers are written without a test, so none may be null. The notes on length are
// hints for the user; the function itself sets no maximum on the fields.
void nameRows(QVBoxLayout* rows, QVDTextField** last, QVDTextField** first, QVDTextField** lastKana,
              QVDTextField** firstKana) {
    *last = makeFormField(150);
    *first = makeFormField(150);
    (*last)->setPlaceholderText(QStringLiteral("姓"));
    (*first)->setPlaceholderText(QStringLiteral("名"));
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("氏名"), true),
                                {*last, *first, makeNote(QStringLiteral("各50文字以内"))}));
    *lastKana = makeFormField(150);
    *firstKana = makeFormField(150);
    (*lastKana)->setPlaceholderText(QStringLiteral("セイ"));
    (*firstKana)->setPlaceholderText(QStringLiteral("メイ"));
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("氏名カナ"), true),
                                {*lastKana, *firstKana, makeNote(QStringLiteral("全角カタカナ各50文字以内"))}));
}

// The box is created without a parent, so the caller has to put it in a layout or window that
// takes ownership. Its margins are zero so that nested blocks line up with the rows around them.
QWidget* block(QVBoxLayout** rows) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    *rows = layout;
    return box;
}

QWidget* birthdayRow(QVDComboBox** year, QVDComboBox** month, QVDComboBox** day) {
    *year = new BirthYearComboBox;
    *month = new QVDComboBox;
    *day = new QVDComboBox;
    (*year)->setInitializeType(QVDComboBox::Year);
    (*month)->setInitializeType(QVDComboBox::Month);
    (*day)->setInitializeType(QVDComboBox::Day);
    // Each list is told its type before it is initialized; keep this order.
    for (QVDComboBox* box : {*year, *month, *day}) box->initialize();
    return makeFormRow(fieldTitle(QStringLiteral("生年月日")),
                       {*year, makeNote(QStringLiteral("年")), *month, makeNote(QStringLiteral("月")), *day,
                        makeNote(QStringLiteral("日"))});
}

// Parts are matched as exact text: "1985/04/09" looks for "1985", "04" and "09", so the lists must
// spell their entries in the same way.
void showBirthday(QVDComboBox* year, QVDComboBox* month, QVDComboBox* day, const QString& birthday) {
    // Leaves the current choices standing; it does not set the lists back to their first entry.
    if (birthday.isEmpty()) return;
    const QStringList parts = birthday.split(QLatin1Char('/'));
    QVDComboBox* boxes[] = {year, month, day};
    for (int i = 0; i < 3; ++i) {
        // value(i) yields an empty string for a missing part instead of reading past the end. With
        // "1985/04" the day is then not found and falls to entry 0.
        const int index = boxes[i]->findText(parts.value(i));
        boxes[i]->setCurrentIndex(index < 0 ? 0 : index);
    }
}

// The area starts in the keep state: masked label, keep selected, entry row hidden. Callers adjust
// it with showLoadedNumber.
NumberArea numberArea() {
    NumberArea area;
    QVBoxLayout* rows = nullptr;
    area.myNumberView = block(&rows);
    area.lblEmployeeMyNumber = new QLabel(QStringLiteral("************"));
    area.lblEmployeeMyNumber->setTextFormat(Qt::PlainText);
    area.lblEmployeeMyNumber->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    area.lblEmployeeMyNumber->setFixedWidth(130);
    area.btnShowEmployeeMyNumber =
        makeFlowButton("imgBtnMyNoDisp", nullptr, "imgBtnMyNoDispOv", 110, 26, showCaption());
    area.lblSettingMyNumber = new QLabel;
    area.lblSettingMyNumber->setTextFormat(Qt::PlainText);
    area.lblSettingMyNumber->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("個人番号")),
                                {area.lblEmployeeMyNumber, area.btnShowEmployeeMyNumber, area.lblSettingMyNumber}));
    area.rdoChangeOn = new QRadioButton(QStringLiteral("変更する"));
    area.rdoChangeOff = new QRadioButton(QStringLiteral("変更しない"));
    // The group makes the radios exclude each other, so the functions below only ever check one
    // and the other clears itself. Its parent is the area's box, which deletes it.
    auto* group = new QButtonGroup(area.myNumberView);
    group->addButton(area.rdoChangeOn);
    group->addButton(area.rdoChangeOff);
    area.rdoChangeOff->setChecked(true);
    // The empty title takes up the title column, so the radios line up with the controls of the
    // row above.
    area.rdoButtonKojin = makeFormRow(fieldTitle(QString()), {area.rdoChangeOn, area.rdoChangeOff});
    rows->addWidget(area.rdoButtonKojin);
    area.txtkojinNo = new QLineEdit;
    area.txtkojinNo->setEchoMode(QLineEdit::Password);
    area.txtkojinNo->setFixedWidth(170);
    area.txtkojinNo->setFont(layoutFont(QStringLiteral("Helvetica Neue"), 13.5));
    // Input methods would show the digits while they are composed.
    area.txtkojinNo->setAttribute(Qt::WA_InputMethodEnabled, false);
    area.btnTxtkojinNo = makeFlowButton("imgBtnInpWhDisp", nullptr, "imgBtnInpWhDispOv", 110, 26, showCaption());
    area.lbl12Moji = makeNote(QStringLiteral("半角数字12桁"));
    area.kojinNoRow = makeFormRow(fieldTitle(QString()), {area.txtkojinNo, area.btnTxtkojinNo, area.lbl12Moji});
    rows->addWidget(area.kojinNoRow);
    area.kojinNoRow->hide();
    return area;
}

void showLoadedNumber(const NumberArea& area, bool stored, SecretText& typed) {
    // The mask is put back first because the label may still show a number that was revealed
    // before.
    area.lblEmployeeMyNumber->setText(QStringLiteral("************"));
    area.lblEmployeeMyNumber->setVisible(stored);
    area.btnShowEmployeeMyNumber->setVisible(stored);
    area.rdoButtonKojin->setVisible(stored);
    if (stored) {
        area.lblSettingMyNumber->clear();
        area.rdoChangeOff->setChecked(true);
        area.kojinNoRow->hide();
        return;
    }
    area.lblSettingMyNumber->setText(QStringLiteral("未設定"));
    // openNumberEntry copies the typed number into the field, so it has to be dropped first or the
    // previous digits would come back.
    typed.reset();
    // This also selects the change radio, although the radios are hidden when no number is stored.
    openNumberEntry(area, typed, false);
}

// Refills the field from `typed` and lifts the read-only state that closeNumberEntry sets.
void openNumberEntry(const NumberArea& area, const SecretText& typed, bool focus) {
    area.txtkojinNo->setText(QString::fromUtf8(typed.get()));
    area.rdoChangeOn->setChecked(true);
    area.kojinNoRow->show();
    area.txtkojinNo->setReadOnly(false);
    if (focus) {
        QPointer<QLineEdit> entry = area.txtkojinNo;
        // The zero timer runs once control is back in the event loop, after the row has been
        // shown. The field may be deleted before then, which the guarded pointer detects.
        QTimer::singleShot(0, area.txtkojinNo, [entry] {
            if (entry != nullptr) entry->setFocus(Qt::OtherFocusReason);
        });
    }
}

void closeNumberEntry(const NumberArea& area, SecretText& typed) {
    area.rdoChangeOff->setChecked(true);
    // Masks the field and resets its button, so that the next opening does not start in clear.
    revealNumberEntry(area, false);
    area.txtkojinNo->setReadOnly(true);
    area.txtkojinNo->clear();
    // clear() emits textChanged. Resetting the typed number afterwards leaves it empty even if a
    // directly connected slot has just stored something in it.
    typed.reset();
    area.kojinNoRow->hide();
}

// Echo mode and button pictures change together here, so the button cannot disagree with the
// field.
void revealNumberEntry(const NumberArea& area, bool revealed) {
    area.txtkojinNo->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    setButtonImages(area.btnTxtkojinNo, revealed, revealed ? "imgBtnInpWhHide" : "imgBtnInpWhDisp",
                    revealed ? "imgBtnInpWhHideOv" : "imgBtnInpWhDispOv");
}

// Changes the button only; the text of the number label is left to the caller.
void setNumberSwitch(const NumberArea& area, bool shown) {
    setButtonImages(area.btnShowEmployeeMyNumber, shown, shown ? "imgBtnMyNoHd" : "imgBtnMyNoDisp",
                    shown ? "imgBtnMyNoHdOv" : "imgBtnMyNoDispOv");
}

namespace {

// A list of stacked items in a scroll area; items go before the stretch.
QScrollArea* stackedList(int height, int spacing, QVBoxLayout** layout) {
    auto* list = new QScrollArea;
    list->setWidgetResizable(true);
    // The list is 24 wider than a slot; the content margins take 4 of that (2 on each side).
    list->setFixedSize(QVDZARP0070ImagesView::kWidth + 24, height);
    auto* content = new QWidget;
    *layout = new QVBoxLayout(content);
    (*layout)->setContentsMargins(2, 2, 2, 2);
    (*layout)->setSpacing(spacing);
    (*layout)->addStretch(1);
    // The layout must be in place before this call: a layout added to the content later would
    // leave it invisible in the scroll area.
    list->setWidget(content);
    return list;
}

}  // namespace

AttachmentLists attachmentLists(QVBoxLayout* rows) {
    AttachmentLists lists;
    // The 14 beyond two slots covers the gap of 4 between them and the margins of 2 + 2, with 6 to
    // spare.
    lists.svKakuninView = stackedList(QVDZARP0070ImagesView::kHeight * 2 + 14, 4, &lists.slotLayout);
    lists.btnAddKakunin = makeFlowButton("imgBtnAddIdentConfFl", "imgBtnAddIdentConfFlIvd", "imgBtnAddIdentConfFlOv",
                                         200, 26, QStringLiteral("身元確認用ファイルを追加"));
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("確認用ファイル")), {lists.svKakuninView}));
    rows->addWidget(makeFormRow(fieldTitle(QString()), {lists.btnAddKakunin}));
    // Rows touch each other (spacing 0), so of the extra 8 the margins take 4.
    lists.flKanrenFilesView = stackedList(QVDZARP0070RelationFileView::kHeight * 3 + 8, 0, &lists.rowLayout);
    lists.flBtnTuika =
        makeFlowButton("imgBtnAddFlSm", "imgBtnAddFlSmIvd", "imgBtnAddFlSmOv", 120, 26, QStringLiteral("ファイル追加"));
    rows->addWidget(makeFormRow(fieldTitle(QStringLiteral("関連ファイル")), {lists.flKanrenFilesView}));
    rows->addWidget(makeFormRow(fieldTitle(QString()), {lists.flBtnTuika}));
    return lists;
}

QVDZARP0070ImagesView* appendSlot(const AttachmentLists& lists, std::vector<QVDZARP0070ImagesView*>& shown,
                                  QVDZARP0070ImagesViewDelegate* delegate, int maxSlots) {
    // With maxSlots 3, the third slot disables the add button and a fourth call changes nothing.
    if (static_cast<int>(shown.size()) >= maxSlots) return nullptr;
    auto* slot = new QVDZARP0070ImagesView;
    slot->setDelegate(delegate);
    // Read before the slot joins `shown`; after push_back the list would no longer be empty and
    // the first slot would get the wrong title.
    slot->setTitle(QString::fromUtf8(shown.empty() ? kSlotTitleNumber : kSlotTitleIdentity));
    // Before the stretch that keeps the shown at the top.
    lists.slotLayout->insertWidget(lists.slotLayout->count() - 1, slot);
    shown.push_back(slot);
    lists.btnAddKakunin->setEnabled(static_cast<int>(shown.size()) < maxSlots);
    return slot;
}

QVDZARP0070RelationFileView* appendRelationRow(const AttachmentLists& lists,
                                               std::vector<QVDZARP0070RelationFileView*>& rows,
                                               QVDZARP0070RelationFileViewDelegate* delegate, int maxRows,
                                               const QString& label, bool linkEnabled, const QString& fileId,
                                               const QString& fileType, const QString& previewMode) {
    if (static_cast<int>(rows.size()) >= maxRows) return nullptr;
    auto* row = new QVDZARP0070RelationFileView;
    row->setDelegate(delegate);
    row->setFileName(label, static_cast<unsigned>(rows.size() + 1), linkEnabled, fileId, fileType, previewMode);
    // The last layout item is the stretch. With two rows present count() is 3, so the new row goes
    // in at index 2, below both.
    lists.rowLayout->insertWidget(lists.rowLayout->count() - 1, row);
    rows.push_back(row);
    lists.flBtnTuika->setEnabled(static_cast<int>(rows.size()) < maxRows);
    return row;
}

// The row is looked up by address before anything is done to it, so releasing the same row twice
// returns false the second time. The add button is not touched here.
bool releaseRelationRow(std::vector<QVDZARP0070RelationFileView*>& rows, QVDZARP0070RelationFileView* row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    if (it == rows.end()) return false;
    rows.erase(it);
    row->hide();
    // Deletion waits for the event loop, so a handler of the row itself may call this and still
    // return through a living object. Hiding it makes it vanish at once.
    row->deleteLater();
    unsigned number = 1;
    // Closes the gap: after removing 2 from 1, 2, 3, the old 3 becomes 2. appendRelationRow
    // numbers by list size, so without this the next row would be a second 3.
    for (QVDZARP0070RelationFileView* kept : rows) kept->setTagNo(number++);
    return true;
}

}  // namespace tenmori::mynumber::inputform
