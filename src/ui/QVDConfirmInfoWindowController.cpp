/*
 * Adds a check box and free button texts to the yes/no dialog of the base class. buildWindow()
 * creates the box, applyTexts() copies the stored texts into the widgets, and a click on the box
 * updates the flag that isChecked() returns.
 */
#include "ui/QVDConfirmInfoWindowController.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {
// Above the check box.
constexpr int kMessageHeight = 64;
}  // namespace

QVDConfirmInfoWindowController::QVDConfirmInfoWindowController(QObject* parent) : QVDConfirmWindowController(parent) {}

void QVDConfirmInfoWindowController::buildWindow(QVDWindow* window) {
    QVDConfirmWindowController::buildWindow(window);
    btnCheckbox = new QCheckBox(window);
    btnCheckbox->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    layOut(kMessageHeight);
    setWidgetFrame(btnCheckbox, QRectF(20, 52, 400, 20));
    // The clicked signal is not sent for setChecked(), so a state set from code would not reach
    // m_bIsChecked.
    QObject::connect(btnCheckbox, &QCheckBox::clicked, this, [this] { btnCheckbox_Click(); });
}

void QVDConfirmInfoWindowController::applyTexts() {
    txtTitle->setText(m_p_sTitle);
    txtMessage->setText(m_p_sMessage);
    // Null, not empty, means no check box: an empty text that is not null still shows the box,
    // without a label.
    if (m_p_sCheckboxText.isNull()) {
        btnCheckbox->hide();
    } else {
        btnCheckbox->setText(m_p_sCheckboxText);
        btnCheckbox->show();
    }
    btnNo->setText(m_p_sNoText);
    btnNo->setVisible(!m_p_sNoText.isNull());
    btnYes->setText(m_p_sYesText);
    btnYes->setVisible(!m_p_sYesText.isNull());
    layOut(kMessageHeight);
    setWidgetFrame(btnCheckbox, QRectF(20, 52, 400, 20));
}

void QVDConfirmInfoWindowController::btnCheckbox_Click() { m_bIsChecked = btnCheckbox->isChecked(); }

}  // namespace tenmori
