/*
 * Builds and refills the page shared by read-only record screens. buildRecordPage creates the
 * fixed widgets once and leaves their pointers in a RecordPage, through which the other functions
 * work. To show a record, a screen empties the changing lists with clearRecordPage, sets the texts
 * and the kind of person, adds image slots, file rows and family blocks, and calls showPageTop
 * last, since it lays out what is there by then.
 */
#include "mynumber/employees/ReadOnlyRecordPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/FileData.h"
#include "core/MyNumberFileData.h"
#include "mynumber/employees/FamilyBlockView.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/employees/QVDZARP0060RelationFileView.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori::mynumber {

namespace {

// Plain text is set so that a caption containing markup is shown literally. The fixed vertical
// policy keeps captions from taking spare height.
QVDLabel* pageCaption(QWidget* parent, const QString& caption) {
    auto* label = new QVDLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    label->setText(caption);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

}  // namespace

// Both names go into one arg call, which replaces the places in a single pass. With last "%2" and
// first "B" the result is "%2 B"; two chained calls would give "B B".
QString joinedName(const QString& last, const QString& first) { return QStringLiteral("%1 %2").arg(last, first); }

// Returns an empty button row at the bottom for the caller to fill. The window owns the widgets
// through their parents, so the pointers in page are valid only while the window lives. Call it
// once per window, as it installs the window's layout.
QHBoxLayout* buildRecordPage(QVDWindow* window, const QString& title, RecordPage* page, bool numberSwitch) {
    window->setFixedSize(kRecordPageWidth, kRecordPageHeight);
    window->setWindowTitle(title);
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(20, 14, 20, 14);
    root->setSpacing(10);
    root->addWidget(pageCaption(window, title));

    page->warningRow = new QWidget(window);
    auto* warningLayout = new QHBoxLayout(page->warningRow);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    page->iconWaring = new QVDImageView(page->warningRow);
    page->iconWaring->setImage(imageNamed("iconWaring"));
    page->iconWaring->setFixedSize(24, 24);
    page->txtWarningMsg = new QVDLabel(page->warningRow);
    page->txtWarningMsg->setTextFormat(Qt::PlainText);
    page->txtWarningMsg->setWordWrap(true);
    page->txtWarningMsg->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    page->txtWarningMsg->setStyleSheet(QStringLiteral("color: rgb(190, 60, 40);"));
    warningLayout->addWidget(page->iconWaring);
    warningLayout->addWidget(page->txtWarningMsg, 1);
    page->warningRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The row starts hidden and takes no height until a caller has a warning to show.
    page->warningRow->hide();
    root->addWidget(page->warningRow);

    page->svInputView = new QScrollArea(window);
    page->svInputView->setWidgetResizable(true);
    page->svInputView->setFrameShape(QFrame::StyledPanel);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("recordContent"));
    // The object name limits the white background to the content widget. A bare background rule
    // would pass down to the child widgets as well.
    content->setStyleSheet(QStringLiteral("#recordContent { background: white; }"));
    page->contentLayout = new QVBoxLayout(content);
    QVBoxLayout* contentLayout = page->contentLayout;
    contentLayout->setContentsMargins(16, 12, 16, 12);
    contentLayout->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* fields = new QVBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    using employee_detail::addFieldRow;
    page->lblControlType = addFieldRow(content, grid, 0, QStringLiteral("区分"));
    page->lblControlNumber = addFieldRow(content, grid, 1, QStringLiteral("社員・管理番号"));
    page->lblDepartment = addFieldRow(content, grid, 2, QStringLiteral("所属部署"), &page->lblDepartmentTitle);
    page->lblName = addFieldRow(content, grid, 3, QStringLiteral("氏名"));
    page->lblKanaName = addFieldRow(content, grid, 4, QStringLiteral("氏名（カナ）"));
    // Row 5 holds the number in both cases, so the rows after it keep their places. Without the
    // switch, btnShowEmployeeMyNumber is not assigned here, and a caller must not count on it.
    if (numberSwitch) {
        page->lblMyNumberTitle =
            employee_detail::addNumberRow(content, grid, 5, &page->lblEmployeeMyNumber, &page->btnShowEmployeeMyNumber);
    } else {
        page->lblEmployeeMyNumber = addFieldRow(content, grid, 5, QStringLiteral("個人番号"), &page->lblMyNumberTitle);
    }
    page->lblMailAddress = addFieldRow(content, grid, 6, QStringLiteral("メールアドレス"));
    page->lblAddress = addFieldRow(content, grid, 7, QStringLiteral("住所"));
    page->lblBirthDay = addFieldRow(content, grid, 8, QStringLiteral("生年月日"));
    fields->addLayout(grid);
    fields->addWidget(pageCaption(content, QStringLiteral("関連ファイル")));
    page->svRelationFilesView = new QWidget(content);
    page->relationList = new QVBoxLayout(page->svRelationFilesView);
    page->relationList->setContentsMargins(0, 0, 0, 0);
    page->relationList->setSpacing(0);
    fields->addWidget(page->svRelationFilesView);
    // Takes up the height when the image column is taller, so the fields and file rows stay
    // together at the top.
    fields->addStretch(1);
    top->addLayout(fields, 1);
    page->svRelationView = new QWidget(content);
    page->imageColumn = new QVBoxLayout(page->svRelationView);
    page->imageColumn->setContentsMargins(0, 0, 0, 0);
    page->imageColumn->setSpacing(8);
    // No stretch and aligned to the top: the column keeps its own width, and the fields beside it
    // take the rest.
    top->addWidget(page->svRelationView, 0, Qt::AlignTop);
    contentLayout->addLayout(top);

    page->familyInfoView = new QWidget(content);
    auto* familyHeading = new QHBoxLayout(page->familyInfoView);
    familyHeading->setContentsMargins(0, 8, 0, 0);
    familyHeading->addWidget(pageCaption(page->familyInfoView, QStringLiteral("家族情報")));
    page->lblFamilyCount = new QVDLabel(page->familyInfoView);
    page->lblFamilyCount->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    familyHeading->addWidget(page->lblFamilyCount);
    familyHeading->addStretch(1);
    contentLayout->addWidget(page->familyInfoView);
    // The family blocks go into this layout beside familyInfoView, not inside it; that widget
    // holds only the heading and the count.
    page->familyList = new QVBoxLayout;
    page->familyList->setSpacing(10);
    contentLayout->addLayout(page->familyList);
    contentLayout->addStretch(1);
    page->svInputView->setWidget(content);
    root->addWidget(page->svInputView, 1);

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    return buttons;
}

// Empties the image, file and family lists but leaves the fixed labels alone. Pointers a screen
// kept to old slots, rows or blocks must be dropped, because those widgets are deleted soon after.
void clearRecordPage(RecordPage& page) {
    for (auto* layout : {page.imageColumn, page.relationList, page.familyList}) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Hidden at once so that it vanishes now; the deletion waits for the event loop,
                // as the call may come from a handler of this very widget.
                widget->hide();
                widget->deleteLater();
            }
            // takeAt hands the item over to the caller, and deleting it does not delete the widget
            // it held.
            delete item;
        }
    }
}

void showPageTop(RecordPage& page) {
    // The filled page is laid out before anything draws or grabs it: the
    // inner layouts first (the slots, rows and blocks just added), then the
    // scroll area sizes its content to them. Left to the event loop, the
    // first frame shows the blocks squeezed into the old content's height,
    // their rows on top of each other.
    QWidget* content = page.svInputView->widget();
    // findChildren lists a parent before its descendants, so the backward walk activates the
    // innermost layouts first and each outer one then works with fresh sizes.
    const QList<QWidget*> inner = content->findChildren<QWidget*>();
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
        if ((*it)->layout() != nullptr) (*it)->layout()->activate();
    }
    content->layout()->activate();
    // sendEvent delivers before it returns, so the scroll area has adjusted its range when the bar
    // is set to 0 below. A posted event would come too late and could not use an object on the
    // stack.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(page.svInputView, &request);
    page.svInputView->verticalScrollBar()->setValue(0);
}

// Hides the department and the family heading for a sole proprietor. Blocks already in familyList
// are not touched, so clearRecordPage has to remove those of the record shown before.
void showPersonKind(RecordPage& page, bool employee) {
    page.lblControlType->setText(employee ? QStringLiteral("従業員") : QStringLiteral("個人事業主"));
    page.lblDepartment->setVisible(employee);
    page.lblDepartmentTitle->setVisible(employee);
    page.familyInfoView->setVisible(employee);
}

QVDZARP0060ImagesView* addPageSlot(RecordPage& page, QVDZARP0060ImagesViewDelegate* delegate) {
    auto* slot = new QVDZARP0060ImagesView(page.svRelationView);
    slot->setFixedSize(QVDZARP0060ImagesView::kWidth, QVDZARP0060ImagesView::kHeight);
    slot->setDelegate(delegate);
    page.imageColumn->addWidget(slot);
    // Shown at once because layouts skip hidden widgets: showPageTop would otherwise leave the new
    // slot out of its sizes.
    slot->show();
    return slot;
}

QVDZARP0060RelationFileView* addPageRow(RecordPage& page, QVDZARP0060RelationFileViewDelegate* delegate) {
    // The row's width is fixed at creation: the page width less the image slot's width and 120 for
    // the space around them.
    auto* row = new QVDZARP0060RelationFileView(kRecordPageWidth - QVDZARP0060ImagesView::kWidth - 120,
                                                page.svRelationFilesView);
    row->setDelegate(delegate);
    page.relationList->addWidget(row);
    row->show();
    return row;
}

// Gives the login id, a colon and the converted path: "abc" with the path "/docs/a.pdf" reads
// "abc:/docs/a.pdf". The conversion takes a FileData, so a temporary one is filled with the ids
// and paths of the record's file; of the result only the path is used.
QString relationDisplayName(const MyNumberFileData& file, LoginData* login, FileList* autoBackups,
                            FileList* manualBackups) {
    FileData item;
    item.setLoginId(file.getLoginId());
    item.setFileId(file.getFileId());
    item.setFileIdPath(file.getFileIdPath());
    item.setFilePath(file.getFilePath());
    item.setAccountId(file.getAccountId());
    const ClientPath shown = QVDCommon::convertFilePathToClientPath(&item, login, autoBackups, manualBackups);
    return QString::fromUtf8(file.getLoginId()) + QLatin1Char(':') + shown.path;
}

}  // namespace tenmori::mynumber
