#pragma once

#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDComboBox;
class QVDTextField;
class QVDZARP0070ImagesView;
class QVDZARP0070ImagesViewDelegate;
class QVDZARP0070RelationFileView;
class QVDZARP0070RelationFileViewDelegate;
class SecretText;

// The building blocks of the employee input form and its family entries:
// titled rows of controls stacked in blocks, so that a hidden row leaves no
// gap.
namespace mynumber::inputform {

inline constexpr int kFieldWidth = 260;

// The titles of a person's first image slot and of the others.
inline constexpr const char* kSlotTitleNumber = "個人番号確認用ファイル";
inline constexpr const char* kSlotTitleIdentity = "身元確認用ファイル";

// A field's title of this form (150 wide, bold); a required field's ends
// in " ※". The rows are those of MyNumberFormRows.h.
QLabel* fieldTitle(const QString& text, bool required = false);
// A person's two name rows, each a last and a first name field: the name
// and its reading in katakana.
void nameRows(QVBoxLayout* rows, QVDTextField** last, QVDTextField** first, QVDTextField** lastKana,
              QVDTextField** firstKana);
// A block whose rows are stacked; `rows` receives its layout.
QWidget* block(QVBoxLayout** rows);

// The birthday row: the year list (opening at 1980), the month and the day
// lists, each starting on "−".
QWidget* birthdayRow(QVDComboBox** year, QVDComboBox** month, QVDComboBox** day);
// Selects a stored "yyyy/MM/dd" in the three lists (an unknown part selects
// "−"); nothing for "".
void showBirthday(QVDComboBox* year, QVDComboBox* month, QVDComboBox* day, const QString& birthday);

// A person's number area: the stored number (masked) with its show button
// or "未設定", the change/keep radios (keep selected) and the hidden entry
// row (a password-echo field without input methods, its reveal button and
// hint). The input form and its family entries hold these outlets.
struct NumberArea {
    QWidget* myNumberView = nullptr;
    QLabel* lblEmployeeMyNumber = nullptr;
    QVDButton* btnShowEmployeeMyNumber = nullptr;
    QLabel* lblSettingMyNumber = nullptr;
    QWidget* rdoButtonKojin = nullptr;
    QRadioButton* rdoChangeOn = nullptr;
    QRadioButton* rdoChangeOff = nullptr;
    QWidget* kojinNoRow = nullptr;
    QLineEdit* txtkojinNo = nullptr;
    QVDButton* btnTxtkojinNo = nullptr;
    QLabel* lbl12Moji = nullptr;
};
NumberArea numberArea();
// The area for the number a record was loaded with: a stored one masked,
// with its show switch and the keep/change radios (keep selected, the entry
// closed); none (or a new person): "未設定" and the entry open and empty.
void showLoadedNumber(const NumberArea& area, bool stored, SecretText& typed);
// Opens the entry with the number typed so far, change selected; `focus`
// puts the cursor in it once the form is shown.
void openNumberEntry(const NumberArea& area, const SecretText& typed, bool focus);
// Closes the entry: keep selected, masked, read-only and emptied; the typed
// number is dropped.
void closeNumberEntry(const NumberArea& area, SecretText& typed);
// The entry in clear or masked, its eye button to match.
void revealNumberEntry(const NumberArea& area, bool revealed);
// The stored number's show switch, for the number shown or masked.
void setNumberSwitch(const NumberArea& area, bool shown);

// A person's attachments, added to `rows`: the image slot list (two slots
// high) with its add button, and the related-file list (three rows high)
// with its add button. New slots and rows go before the layouts' last item.
// The input form and its family entries hold these outlets.
struct AttachmentLists {
    QScrollArea* svKakuninView = nullptr;
    QVBoxLayout* slotLayout = nullptr;
    QVDButton* btnAddKakunin = nullptr;
    QScrollArea* flKanrenFilesView = nullptr;
    QVBoxLayout* rowLayout = nullptr;
    QVDButton* flBtnTuika = nullptr;
};
AttachmentLists attachmentLists(QVBoxLayout* rows);
// A new image slot at the end of a person's slot list (null once `maxSlots`
// are there): titled as the number's slot when it is the first; the add
// button stays enabled while more may come.
QVDZARP0070ImagesView* appendSlot(const AttachmentLists& lists, std::vector<QVDZARP0070ImagesView*>& shown,
                                  QVDZARP0070ImagesViewDelegate* delegate, int maxSlots);

// A new related-file row at the end of a person's list (null once
// `maxRows` are there), numbered after the rows before it; the add button
// stays enabled while more may come.
QVDZARP0070RelationFileView* appendRelationRow(const AttachmentLists& lists,
                                               std::vector<QVDZARP0070RelationFileView*>& rows,
                                               QVDZARP0070RelationFileViewDelegate* delegate, int maxRows,
                                               const QString& label, bool linkEnabled, const QString& fileId,
                                               const QString& fileType, const QString& previewMode);
// Takes a released row out of `rows` (deleted later) and numbers the rest
// from 1; false when it is none of them.
bool releaseRelationRow(std::vector<QVDZARP0070RelationFileView*>& rows, QVDZARP0070RelationFileView* row);

}  // namespace mynumber::inputform
}  // namespace tenmori
