/*
 * Turns the shared name input dialog into the rename dialog by overriding its hooks for texts,
 * start value, check and result; the base class runs the input itself.
 */
#include "browser/dialogs/QVDRenameWindowController.h"

#include "ui/QVDTextField.h"

namespace tenmori {

QVDRenameWindowController::QVDRenameWindowController(QObject* parent) : QVDNameInputWindowController(parent) {}

QVDRenameWindowController::~QVDRenameWindowController() = default;

QVDNameInputWindowController::Look QVDRenameWindowController::look() const {
    return {"新しい名前を入力してください。", "変更", "btnChange2"};
}

void QVDRenameWindowController::buildWindow(QVDWindow* window) {
    QVDNameInputWindowController::buildWindow(window);
    btnChange = acceptButton();
}

void QVDRenameWindowController::windowDidLoad() {
    QVDNameInputWindowController::windowDidLoad();
    // The window selects the name where its keyboard starts: typing replaces it.
    if (!m_sFileName.isEmpty()) txtFileName->setText(m_sFileName);
}

// An exact comparison: changing a.txt to A.txt counts as a new name, leaving it as it was does
// not.
bool QVDRenameWindowController::acceptsName(const QString& name) const { return name != m_sFileName; }

void QVDRenameWindowController::nameAccepted(const QString& name) { m_sFileName = name; }

}  // namespace tenmori
