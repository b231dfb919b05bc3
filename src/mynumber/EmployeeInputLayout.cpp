/*
 * Builds the small widgets that form rows are put together from, and later updates the birthday
 * boxes and the show/hide buttons. Titles, notes and text fields are made one by one, formRow
 * lines them up, and birthdayRow combines them around three boxes it hands back through its
 * out-pointers. The rows and blocks come back without a parent, so the receiver has to place them
 * in a layout or delete them. showBirthday works on boxes that already hold their entries.
 */
#include "mynumber/EmployeeInputLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "mynumber/BirthYearComboBox.h"
#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDComboBox.h"
#include "ui/QVDTextField.h"

namespace tenmori::mynumber::inputform {

QLabel* fieldTitle(const QString& text, bool required) {
    auto* label = new QLabel(required ? text + QStringLiteral(" ※") : text);
    // Without this QLabel guesses the format, and a title that looks like HTML would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    label->setFixedWidth(150);
    return label;
}

QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    label->setStyleSheet(QStringLiteral("color: rgb(110, 110, 110);"));
    return label;
}

QVDTextField* textField(int width) {
    auto* field = new QVDTextField;
    field->setFixedWidth(width);
    field->setFont(layoutFont(QStringLiteral("Lucida Grande"), 13));
    return field;
}

QWidget* formRow(QWidget* title, std::initializer_list<QWidget*> controls) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Beside a tall list the title stands at its top.
    int height = 0;
    // The tallest size hint decides: controls of 24 and 120 give 120, which is over 40 and puts
    // the title at the top.
    for (QWidget* control : controls) height = std::max(height, control->sizeHint().height());
    if (title != nullptr) layout->addWidget(title, 0, height > 40 ? Qt::AlignTop : Qt::Alignment());
    for (QWidget* control : controls) layout->addWidget(control);
    // The stretch takes up the spare width, so the controls stay together on the left.
    layout->addStretch(1);
    return row;
}

QVDButton* flowButton(const char* normal, const char* invalid, const char* hover, int width, int height,
                      const QString& title) {
    QVDButton* button = makeImageButton(nullptr, QRectF(0, 0, width, height), normal, invalid, hover, title);
    button->setFixedSize(width, height);
    return button;
}

// The layout handed out belongs to the returned box, so the pointer is valid only as long as the
// box lives.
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
    // Each box has its type before initialize runs; keep this order when a box is added.
    for (QVDComboBox* box : {*year, *month, *day}) box->initialize();
    return formRow(
        fieldTitle(QStringLiteral("生年月日")),
        {*year, note(QStringLiteral("年")), *month, note(QStringLiteral("月")), *day, note(QStringLiteral("日"))});
}

void showBirthday(QVDComboBox* year, QVDComboBox* month, QVDComboBox* day, const QString& birthday) {
    // An empty birthday leaves the current selection as it is; it does not reset the boxes.
    if (birthday.isEmpty()) return;
    const QStringList parts = birthday.split(QLatin1Char('/'));
    QVDComboBox* boxes[] = {year, month, day};
    for (int i = 0; i < 3; ++i) {
        // value(i) yields an empty string for a missing part, so "1980/04" does not read past the
        // list. A part without a matching entry selects the first one.
        const int index = boxes[i]->findText(parts.value(i));
        boxes[i]->setCurrentIndex(index < 0 ? 0 : index);
    }
}

QString showCaption() { return QStringLiteral("表示"); }
QString hideCaption() { return QStringLiteral("非表示"); }

void setButtonImages(QVDButton* button, bool hide, const char* normal, const char* hover) {
    button->setText(hide ? hideCaption() : showCaption());
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    // The displayed image is read back from the normal image, so this must come after
    // setNormalImage.
    button->setImage(button->getNormalImage());
    button->update();
}

}  // namespace tenmori::mynumber::inputform
