#pragma once

#include <QString>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDWindow;

namespace mynumber {

// The page of the screens that show one stored or edited record: the
// person's fields, the related files, the image column and the family
// blocks under the family caption, in a scrolling page, with a warning row
// above it (hidden until asked for).
struct RecordPage {
    QScrollArea* svInputView = nullptr;
    QWidget* svRelationView = nullptr;
    QWidget* svRelationFilesView = nullptr;
    QWidget* familyInfoView = nullptr;
    QWidget* warningRow = nullptr;
    QVDImageView* iconWaring = nullptr;
    QVDLabel* txtWarningMsg = nullptr;
    QVDLabel* lblControlType = nullptr;
    QVDLabel* lblControlNumber = nullptr;
    QVDLabel* lblDepartmentTitle = nullptr;
    QVDLabel* lblDepartment = nullptr;
    QVDLabel* lblName = nullptr;
    QVDLabel* lblKanaName = nullptr;
    QVDLabel* lblEmployeeMyNumber = nullptr;
    QVDLabel* lblMyNumberTitle = nullptr;
    QVDButton* btnShowEmployeeMyNumber = nullptr;  // only with the number's show switch
    QVDLabel* lblMailAddress = nullptr;
    QVDLabel* lblAddress = nullptr;
    QVDLabel* lblBirthDay = nullptr;
    QVDLabel* lblFamilyCount = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QVBoxLayout* imageColumn = nullptr;
    QVBoxLayout* relationList = nullptr;
    QVBoxLayout* familyList = nullptr;
};

inline constexpr int kRecordPageWidth = 860;
inline constexpr int kRecordPageHeight = 700;

// Builds the page into the window under `title`; returns the button row at
// the bottom for the screen's buttons. `numberSwitch`: the number is shown
// masked with a show switch beside it, else as a plain field.
QHBoxLayout* buildRecordPage(QVDWindow* window, const QString& title, RecordPage* page, bool numberSwitch = false);
// Removes the slots, rows and blocks of an earlier display.
void clearRecordPage(RecordPage& page);
// Lays the filled page out and scrolls it to its top.
void showPageTop(RecordPage& page);
// An employee shows the department and the family section; a sole
// proprietor neither.
void showPersonKind(RecordPage& page, bool employee);
// "last first".
QString joinedName(const QString& last, const QString& first);
}  // namespace mynumber

class FileList;
class LoginData;
class MyNumberFileData;
class QVDZARP0060ImagesView;
class QVDZARP0060ImagesViewDelegate;
class QVDZARP0060RelationFileView;
class QVDZARP0060RelationFileViewDelegate;

namespace mynumber {
// A new image slot or related-file row of the person at the end of its list.
QVDZARP0060ImagesView* addPageSlot(RecordPage& page, QVDZARP0060ImagesViewDelegate* delegate);
QVDZARP0060RelationFileView* addPageRow(RecordPage& page, QVDZARP0060RelationFileViewDelegate* delegate);
// A stored related file as its row shows it: "owner:path on this computer".
QString relationDisplayName(const MyNumberFileData& file, LoginData* login, FileList* autoBackups,
                            FileList* manualBackups);
}  // namespace mynumber

}  // namespace tenmori
