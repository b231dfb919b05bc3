/*
 * Creates the buttons and captioned fields the mail-notice screens place in their windows.
 * Everything made here becomes a child of the given parent, which deletes it.
 */
#include "autodelete/RecipientLayout.h"

#include <QLabel>

#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"

namespace tenmori::autodelete {

namespace {
constexpr int kFieldHeight = 24;
}  // namespace

QVDButton* captionedButton(const QString& caption, const char* normal, const char* hover, const char* invalid,
                           QWidget* parent) {
    auto* button = new QVDButton(parent);
    button->setText(caption);
    button->setTitleColor(Qt::white);
    button->setNormalImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    // Only this image may be left out; the normal and hover names are looked up unconditionally.
    if (invalid != nullptr) button->setInvalidImage(imageNamed(invalid));
    button->setHoverChanged(true);
    return button;
}

QVDTextField* labelledField(const QString& caption, int x, int y, int captionWidth, int fieldWidth, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(x, y, captionWidth, kFieldHeight);
    auto* field = new QVDTextField(parent);
    // The field starts where the caption ends: x 36 with a caption width of 120 puts it at 156.
    field->setGeometry(x + captionWidth, y, fieldWidth, kFieldHeight);
    return field;
}

}  // namespace tenmori::autodelete
