/*
 * Builds the entry for one family member, keeps the state of its number and passes requests that
 * need the form to a delegate. Typed digits are mirrored from the line edit into a secret buffer,
 * and settling later picks either that buffer or the number that was loaded. The delegates have to
 * be set before slots are appended, because a new slot is given the slot delegate held at that
 * moment. Filling in a stored member places no slots or rows, while setting up a new one appends
 * two slots.
 */
#include "mynumber/employees/QVDZARP0070FamilyInputView.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/MyNumberEmployeeFamilyData.h"
#include "mynumber/employees/EmployeeInputLayout.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDTextField.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

using mynumber::makeFlowButton;
using mynumber::makeFormField;
using mynumber::makeFormRow;
using mynumber::makeNote;
using mynumber::inputform::fieldTitle;

// The mask is the same text whatever the number is, so the label gives no hint of the number
// behind it.
constexpr const char* kMasked = "************";

// The selected item of a birthday list; "" on "−".
QString chosen(const QVDComboBox* box) { return box->currentIndex() > 0 ? box->currentText() : QString(); }

}  // namespace

QVDZARP0070FamilyInputView::QVDZARP0070FamilyInputView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("familyInputView"));
    // A QWidget subclass paints a style sheet border only with this attribute. The id selector in
    // the sheet keeps the border off the child widgets, which a bare rule would also reach.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#familyInputView { border: 1px solid rgb(200, 210, 215); border-radius: 4px; }"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(10, 8, 10, 10);
    rows->setSpacing(10);

    lblFamilyTitle = new QLabel;
    lblFamilyTitle->setTextFormat(Qt::PlainText);
    lblFamilyTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    btnClose = makeFlowButton("imgBtnCls", nullptr, "imgBtnClsOv", 22, 22);
    auto* titleRow = new QWidget;
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(lblFamilyTitle);
    titleLayout->addStretch(1);
    titleLayout->addWidget(btnClose);
    rows->addWidget(titleRow);

    // The field pointers are filled in by these building calls, and the connections below
    // dereference them, so building has to come first.
    mynumber::inputform::nameRows(rows, &txtLastName, &txtFirstName, &txtLastNameKana, &txtFirstNameKana);
    buildNumberArea(rows);
    rows->addWidget(mynumber::inputform::birthdayRow(&comboBoxBirthYear, &comboBoxBirthMonth, &comboBoxBirthDay));
    buildAttachments(rows);

    // The lambdas read delegate_ when the signal arrives, not when they are connected. The
    // delegate can therefore be set after construction, and until then these clicks do nothing.
    QObject::connect(btnClose, &QVDButton::clicked, this, [this] {
        if (delegate_ != nullptr) delegate_->btnClose_Click(this);
    });
    QObject::connect(btnShowEmployeeMyNumber, &QVDButton::clicked, this, [this] { btnShowEmployeeMyNumber_Click(); });
    // clicked is emitted for the user's clicks but not for setChecked, which is why true can be
    // passed as fromUser here.
    QObject::connect(rdoChangeOn, &QRadioButton::clicked, this, [this] {
        if (delegate_ != nullptr) delegate_->rdoMyNumberChangeOn_CheckedChanged(true, this);
    });
    QObject::connect(rdoChangeOff, &QRadioButton::clicked, this, [this] {
        if (delegate_ != nullptr) delegate_->rdoMyNumberChangeOff_CheckedChanged(this);
    });
    QObject::connect(btnTxtkojinNo, &QVDButton::clicked, this, [this] {
        if (delegate_ != nullptr) delegate_->btnKojinNo_Click(this);
    });
    // textChanged also fires when code edits the field, so clearing it from code updates the
    // secret copy as well.
    QObject::connect(txtkojinNo, &QLineEdit::textChanged, this, [this](const QString& text) {
        kojinNoInput_.set(text.toUtf8().constData());
        if (delegate_ != nullptr) delegate_->familyInputDidChange();
    });
    // Names have no mirrored copy: the checks and getFamilyData read the fields directly, so a
    // change only has to be announced.
    for (QVDTextField* field : {txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana}) {
        QObject::connect(field, &QLineEdit::textChanged, this, [this] {
            if (delegate_ != nullptr) delegate_->familyInputDidChange();
        });
    }
    QObject::connect(btnAddKakunin, &QVDButton::clicked, this, [this] { btnAddKakunin_Click(); });
    QObject::connect(flBtnTuika, &QVDButton::clicked, this, [this] {
        if (delegate_ != nullptr) {
            // The number of rows at the time of the click goes along, for example 3 when three
            // files are already listed.
            delegate_->openRelationPicker(this, static_cast<int64_t>(kanrenFilesContentViews_.size()));
        }
    });
}

// This runs before QWidget's destructor deletes the children, so the field and the label can still
// be reached.
QVDZARP0070FamilyInputView::~QVDZARP0070FamilyInputView() { clearSecrets(); }

void QVDZARP0070FamilyInputView::buildNumberArea(QVBoxLayout* rows) {
    // Assigning through the base reference fills only the inherited number-area part and leaves
    // the other members alone. The next line already uses a pointer set here.
    static_cast<mynumber::inputform::NumberArea&>(*this) = mynumber::inputform::numberArea();
    rows->addWidget(myNumberView);
}

void QVDZARP0070FamilyInputView::buildAttachments(QVBoxLayout* rows) {
    static_cast<mynumber::inputform::AttachmentLists&>(*this) = mynumber::inputform::attachmentLists(rows);
}

void QVDZARP0070FamilyInputView::setDelegate(QVDZARP0070FamilyInputViewDelegate* delegate,
                                             QVDZARP0070ImagesViewDelegate* slotDelegate,
                                             QVDZARP0070RelationFileViewDelegate* rowOwner) {
    // The three pointers are stored but never deleted here, so their targets must outlive their
    // use by the entry. Related-file rows are given the entry itself as their delegate and reach
    // rowOwner_ through it, so a later change of owner also applies to rows that exist already.
    delegate_ = delegate;
    slotDelegate_ = slotDelegate;
    rowOwner_ = rowOwner;
}

void QVDZARP0070FamilyInputView::setFamilyOrder(unsigned order) {
    // The order is stored first because familyTitle reads it. Calling this again renumbers the
    // entry in place: going from 3 to 2 changes both the title and the tag to 2.
    order_ = order;
    btnClose->setProperty("tag", order);
    lblFamilyTitle->setText(familyTitle());
}

QString QVDZARP0070FamilyInputView::familyTitle() const { return QStringLiteral("家族情報%1").arg(order_); }

void QVDZARP0070FamilyInputView::setUpNew() {
    // Meant for a fresh entry: slots are appended to those already there, so a second call would
    // leave four instead of two.
    mynumber::inputform::showLoadedNumber(*this, false, kojinNoInput_);
    appendSlot();
    appendSlot();
}

void QVDZARP0070FamilyInputView::setUpStored(const MyNumberEmployeeFamilyData& member) {
    txtLastName->setText(QString::fromUtf8(member.getLastName()));
    txtFirstName->setText(QString::fromUtf8(member.getFirstName()));
    txtLastNameKana->setText(QString::fromUtf8(member.getLastNameKana()));
    txtFirstNameKana->setText(QString::fromUtf8(member.getFirstNameKana()));
    familyID_ = QString::fromUtf8(member.getFamilyId());
    birthDay_ = QString::fromUtf8(member.getBirthday());
    mynumber::inputform::showBirthday(comboBoxBirthYear, comboBoxBirthMonth, comboBoxBirthDay, birthDay_);
    // The loaded number is kept twice. employeeMyNumber_ is the settled value and may be
    // overwritten by a typed number, while employeeMyNumber0060_ stays as loaded so that choosing
    // keep can restore it.
    employeeMyNumber_.set(member.getMyNumber());
    employeeMyNumber0060_.set(member.getMyNumber());
    btnShowEmployeeMyNumber->setProperty("stringTag", familyID_);
    // An empty string counts as no stored number. The pointer is dereferenced without a check, so
    // getMyNumber has to return a string even then.
    mynumber::inputform::showLoadedNumber(*this, *member.getMyNumber() != '\0', kojinNoInput_);
}

// ---- the number area ----------------------------------------------------------------

void QVDZARP0070FamilyInputView::btnShowEmployeeMyNumber_Click() {
    // Showing takes two steps: the form is asked for the number, and the entry stays masked until
    // showStoredNumber receives it. Hiding needs no request and happens at once.
    if (!numberShown_) {
        if (delegate_ != nullptr) delegate_->asyncGetMyNumber(familyID_, this);
        return;
    }
    showStoredNumber(nullptr);
}

void QVDZARP0070FamilyInputView::showStoredNumber(const char* number) {
    // Null and an empty string both mask the label. After an empty answer the flag stays false, so
    // the next click fetches again instead of hiding.
    numberShown_ = number != nullptr && *number != '\0';
    lblEmployeeMyNumber->setText(numberShown_ ? QString::fromUtf8(number) : QLatin1String(kMasked));
    mynumber::inputform::setNumberSwitch(*this, numberShown_);
}

void QVDZARP0070FamilyInputView::openNumberEntry(bool focus) {
    mynumber::inputform::openNumberEntry(*this, kojinNoInput_, focus);
}

void QVDZARP0070FamilyInputView::closeNumberEntry() {
    // The flag is dropped with the entry, so a closed entry does not go on reporting its digits as
    // revealed.
    kojinNoRevealed_ = false;
    mynumber::inputform::closeNumberEntry(*this, kojinNoInput_);
}

void QVDZARP0070FamilyInputView::setKojinNoRevealed(bool revealed) {
    kojinNoRevealed_ = revealed;
    mynumber::inputform::revealNumberEntry(*this, revealed);
}

bool QVDZARP0070FamilyInputView::isChangeSelected() const { return rdoChangeOn->isChecked(); }

void QVDZARP0070FamilyInputView::settleMyNumber() {
    // Nothing runs this when the radio buttons change, so it must be called before
    // employeeMyNumber is read. If A was loaded and B typed, change settles on B; going back to
    // keep and settling again gives A, because the loaded copy was not touched.
    if (isChangeSelected()) {
        employeeMyNumber_.copyFrom(kojinNoInput_);
    } else {
        employeeMyNumber_.copyFrom(employeeMyNumber0060_);
    }
}

void QVDZARP0070FamilyInputView::clearSecrets() {
    // The field is cleared before the buffers because its textChanged handler writes to
    // kojinNoInput_; the reset below then has the last word. The loaded copy goes too, so keep can
    // no longer restore a number afterwards.
    if (txtkojinNo != nullptr) txtkojinNo->clear();
    if (lblEmployeeMyNumber != nullptr) lblEmployeeMyNumber->setText(QLatin1String(kMasked));
    numberShown_ = false;
    kojinNoInput_.reset();
    employeeMyNumber_.reset();
    employeeMyNumber0060_.reset();
}

// ---- slots and rows -----------------------------------------------------------------

QVDZARP0070ImagesView* QVDZARP0070FamilyInputView::appendSlot() {
    QVDZARP0070ImagesView* slot =
        mynumber::inputform::appendSlot(*this, kakuninContentViews_, slotDelegate_, kMaxSlots);
    // At the limit of six there is no new slot to scroll to and null is returned to the caller.
    if (slot != nullptr) svKakuninView->ensureWidgetVisible(slot);
    return slot;
}

QVDZARP0070RelationFileView* QVDZARP0070FamilyInputView::dispQVDZARP0070RelationFileView(const QString& label,
                                                                                         bool linkEnabled,
                                                                                         const QString& fileId,
                                                                                         const QString& fileType,
                                                                                         const QString& previewMode) {
    return mynumber::inputform::appendRelationRow(*this, kanrenFilesContentViews_, this, kMaxRelationFiles, label,
                                                  linkEnabled, fileId, fileType, previewMode);
}

void QVDZARP0070FamilyInputView::setLinkEnable(QVDLink* link) {
    if (rowOwner_ != nullptr) rowOwner_->setLinkEnable(link);
}

void QVDZARP0070FamilyInputView::openPreviewWindow(const QString& fileServer, const QString& fileType,
                                                   const QString& filepath, const QString& fileId,
                                                   const QString& moveType) {
    if (rowOwner_ != nullptr) rowOwner_->openPreviewWindow(fileServer, fileType, filepath, fileId, moveType);
}

void QVDZARP0070FamilyInputView::btnFileKaijyo_Click(QVDZARP0070RelationFileView* row) {
    // Unlike links and previews, a release is handled here and not passed to rowOwner_, because
    // the entry holds the row list. A removed row leaves room below the limit of fifty, so adding
    // is enabled again; if nothing was released, the button keeps its state.
    if (mynumber::inputform::releaseRelationRow(kanrenFilesContentViews_, row)) flBtnTuika->setEnabled(true);
}

// ---- checks -------------------------------------------------------------------------

bool QVDZARP0070FamilyInputView::isCompletedMustItems() const {
    // Only the names count here: an entry without a birthday or a number still passes.
    for (const QVDTextField* field : {txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana}) {
        if (isEmpty(field->text())) return false;
    }
    return true;
}

void QVDZARP0070FamilyInputView::inputTextBlankCheck() {
    // Trimming can change the text, so this belongs before reading the names, and a changed field
    // may notify the delegate again through textChanged.
    for (QVDTextField* field : {txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana}) {
        QVDTextField::checkInputTextBlank(field);
    }
}

QString QVDZARP0070FamilyInputView::birthYear() const { return chosen(comboBoxBirthYear); }
QString QVDZARP0070FamilyInputView::birthMonth() const { return chosen(comboBoxBirthMonth); }
QString QVDZARP0070FamilyInputView::birthDay() const { return chosen(comboBoxBirthDay); }

std::unique_ptr<MyNumberEmployeeFamilyData> QVDZARP0070FamilyInputView::getFamilyData() const {
    auto member = std::make_unique<MyNumberEmployeeFamilyData>();
    member->setLastName(txtLastName->text().toUtf8().constData());
    member->setFirstName(txtFirstName->text().toUtf8().constData());
    member->setLastNameKana(txtLastNameKana->text().toUtf8().constData());
    member->setFirstNameKana(txtFirstNameKana->text().toUtf8().constData());
    // The number comes straight from the typed buffer, so the result does not depend on
    // settleMyNumber having run. With keep selected it is left unset. The family id is not copied
    // in either; callers get it from familyID.
    if (isChangeSelected()) member->setMyNumber(kojinNoInput_.get());
    if (comboBoxBirthYear->currentIndex() > 0 || comboBoxBirthMonth->currentIndex() > 0 ||
        comboBoxBirthDay->currentIndex() > 0) {
        // A partial date keeps its separators so that a check can see the gap: items "1990" and
        // "5" with no month give "1990//5". With all three lists on "−" the birthday is not set at
        // all.
        const QString birthday = birthYear() + QLatin1Char('/') + birthMonth() + QLatin1Char('/') + birthDay();
        member->setBirthday(birthday.toUtf8().constData());
    }
    return member;
}

}  // namespace tenmori
