/*
 * Implements one family member's input block: four required name fields, an optional birthday in
 * three lists, and a delete button. The block decides nothing for the form around it; edits, the
 * opening of a birthday list and the delete click are passed to a delegate, and without one they
 * have no effect. The owner numbers blocks with setFamilyOrder, asks checkCompletedMustItems
 * whether the names are filled in, and collects the entry with getFamilyData.
 */
#include "mynumber/employees/QVDZARP0210AddEmployeeFamilyView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "core/MyNumberEmployeeFamilyData.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/BirthYearComboBox.h"
#include "mynumber/employees/MyNumberFormRows.h"
#include "ui/Fonts.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

// A birthday list that reports its opening.
template <class Base>
class ReportingComboBox : public Base {
public:
    explicit ReportingComboBox(std::function<void()> opening) : opening_(std::move(opening)) {}
    void showPopup() override {
        // Runs before the list opens, so the listener can act first. An empty function is skipped.
        if (opening_) opening_();
        Base::showPopup();
    }

private:
    std::function<void()> opening_;
};

QLabel* caption(const QString& text, int width = 130) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    label->setFixedWidth(width);
    return label;
}

QVDTextField* nameField(const QString& placeholder) {
    // Created without a parent; adding it to the block's layout makes the block its owner.
    auto* field = new QVDTextField;
    field->setFixedWidth(180);
    field->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    field->setPlaceholderText(placeholder);
    return field;
}

}  // namespace

QVDZARP0210AddEmployeeFamilyView::QVDZARP0210AddEmployeeFamilyView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    // The style sheet below selects by this name, which keeps the translucent background on the
    // block and off its child widgets.
    setObjectName(QStringLiteral("familyBlock"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);

    lblTitle = new QLabel;
    lblTitle->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13, true));
    btnDelete = mynumber::makeImageButton(nullptr, QRectF(0, 0, 20, 20), "imgBtnCls", nullptr, "imgBtnClsOv");
    btnDelete->setFixedSize(20, 20);
    btnDelete->setToolTip(QStringLiteral("削除"));
    auto* head = new QHBoxLayout;
    head->addWidget(lblTitle);
    head->addStretch(1);
    head->addWidget(btnDelete);
    layout->addLayout(head, 0, 0, 1, 4);

    txtLastName = nameField(QStringLiteral("姓"));
    txtFirstName = nameField(QStringLiteral("名"));
    txtLastNameKana = nameField(QStringLiteral("セイ"));
    txtFirstNameKana = nameField(QStringLiteral("メイ"));
    layout->addWidget(caption(QStringLiteral("氏名 ※")), 1, 0);
    layout->addWidget(txtLastName, 1, 1);
    layout->addWidget(txtFirstName, 1, 2);
    layout->addWidget(caption(QStringLiteral("氏名カナ ※")), 2, 0);
    layout->addWidget(txtLastNameKana, 2, 1);
    layout->addWidget(txtFirstNameKana, 2, 2);

    // One handler is copied into all three lists, so the delegate learns which block is concerned
    // but not which list was opened.
    const auto opening = [this] { popuped(); };
    cbBirthdayYear = new ReportingComboBox<BirthYearComboBox>(opening);
    cbBirthdayMonth = new ReportingComboBox<QVDComboBox>(opening);
    cbBirthdayDay = new ReportingComboBox<QVDComboBox>(opening);
    cbBirthdayMonth->setInitializeType(QVDComboBox::Month);
    cbBirthdayDay->setInitializeType(QVDComboBox::Day);
    auto* birthday = new QHBoxLayout;
    birthday->setSpacing(6);
    // The order must match that of the lists in the loop below, because the unit labels are picked
    // by a running index.
    const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    int unit = 0;
    for (QVDComboBox* box : {cbBirthdayYear, cbBirthdayMonth, cbBirthdayDay}) {
        birthday->addWidget(box);
        auto* label = new QLabel(units[unit++]);
        label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
        birthday->addWidget(label);
    }
    birthday->addStretch(1);
    layout->addWidget(caption(QStringLiteral("生年月日")), 3, 0);
    layout->addLayout(birthday, 3, 1, 1, 3);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(4, 1);
    setStyleSheet(QStringLiteral("#familyBlock { background: rgba(255, 255, 255, 170); }"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);

    QObject::connect(btnDelete, &QVDButton::clicked, this, [this] { btnDelete_click(); });
    for (QVDTextField* field : {txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana}) {
        // textChanged fires on every change, including those made by code; editingFinished adds a
        // report on Return or when the field loses focus. The delegate is looked up at the time of
        // the signal, so it may be set after construction.
        QObject::connect(field, &QLineEdit::textChanged, this, [this] {
            if (delegate_ != nullptr) delegate_->changedMustItems(this);
        });
        QObject::connect(field, &QLineEdit::editingFinished, this, [this] {
            if (delegate_ != nullptr) delegate_->changedMustItems(this);
        });
    }
    // Gives the block a title from the start; the owner replaces the number when there are several
    // blocks.
    setFamilyOrder(1);
}

QVDZARP0210AddEmployeeFamilyView::~QVDZARP0210AddEmployeeFamilyView() = default;

void QVDZARP0210AddEmployeeFamilyView::resetLayout() {
    // Clearing a field that holds text emits textChanged, so one reset can call changedMustItems
    // up to four times.
    for (QVDTextField* field : {txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana}) field->clear();
    for (QVDComboBox* box : {cbBirthdayYear, cbBirthdayMonth, cbBirthdayDay}) {
        box->initialize();
        box->setCurrentIndex(0);
    }
}

void QVDZARP0210AddEmployeeFamilyView::setFamilyOrder(int order) {
    // Number and title change together: order 2 gives "家族情報2".
    m_p_iOrder = order;
    lblTitle->setText(QStringLiteral("家族情報%1").arg(order));
}

bool QVDZARP0210AddEmployeeFamilyView::checkCompletedMustItems() {
    // Starts from true on every call and is lowered by any empty name field, so an earlier result
    // cannot linger. The birthday is not checked because it is optional.
    m_p_bIsCompletedMustItems = true;
    for (const QVDTextField* field : {txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana}) {
        if (isEmpty(field->text())) m_p_bIsCompletedMustItems = false;
    }
    return m_p_bIsCompletedMustItems;
}

QString QVDZARP0210AddEmployeeFamilyView::birthdayText() const {
    const QString year = mynumber::chosenComboText(cbBirthdayYear);
    const QString month = mynumber::chosenComboText(cbBirthdayMonth);
    const QString day = mynumber::chosenComboText(cbBirthdayDay);
    // Only when all three parts are blank does this count as no birthday. A partial choice keeps
    // its separators: parts "1980", "" and "5" give "1980//5", so the gap stays visible to whoever
    // reads the text.
    if (year.isEmpty() && month.isEmpty() && day.isEmpty()) return {};
    return year + QLatin1Char('/') + month + QLatin1Char('/') + day;
}

// The caller owns the returned object. Names are written as typed, even when empty, so
// completeness has to be checked separately with checkCompletedMustItems.
std::unique_ptr<MyNumberEmployeeFamilyData> QVDZARP0210AddEmployeeFamilyView::getFamilyData() const {
    auto family = std::make_unique<MyNumberEmployeeFamilyData>();
    family->setLastName(txtLastName->text().toUtf8().constData());
    family->setFirstName(txtFirstName->text().toUtf8().constData());
    family->setLastNameKana(txtLastNameKana->text().toUtf8().constData());
    family->setFirstNameKana(txtFirstNameKana->text().toUtf8().constData());
    const QString birthday = birthdayText();
    // With no part chosen the setter is not called, and the birthday keeps the state of a newly
    // created record.
    if (!birthday.isEmpty()) family->setBirthday(birthday.toUtf8().constData());
    return family;
}

void QVDZARP0210AddEmployeeFamilyView::btnDelete_click() {
    // The block does not remove itself; it only asks the delegate to do so.
    if (delegate_ != nullptr) delegate_->deleteInputView(this);
}

void QVDZARP0210AddEmployeeFamilyView::popuped() {
    if (delegate_ != nullptr) delegate_->popupedBirthdayCombbox(this);
}

}  // namespace tenmori
