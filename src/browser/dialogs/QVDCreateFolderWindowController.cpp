/*
 * Adds to the common name input dialog the texts for a new folder and a private copy of the folder
 * it goes into.
 */
#include "browser/dialogs/QVDCreateFolderWindowController.h"

#include "core/FileData.h"
#include "ui/QVDTextField.h"

namespace tenmori {

QVDCreateFolderWindowController::QVDCreateFolderWindowController(QObject* parent)
    : QVDNameInputWindowController(parent) {}

QVDCreateFolderWindowController::~QVDCreateFolderWindowController() = default;

QVDNameInputWindowController::Look QVDCreateFolderWindowController::look() const {
    return {"新しいフォルダの名前を入力してください。", "作成", "btnCreate"};
}

void QVDCreateFolderWindowController::buildWindow(QVDWindow* window) {
    QVDNameInputWindowController::buildWindow(window);
    // Another pointer to the base's accept button, so the base has to build the window first.
    btnCreate = acceptButton();
}

void QVDCreateFolderWindowController::setParentFileData(const FileData* folder) {
    // Keeping the copy here also keeps pointers from getParentFileData() valid; any other call
    // makes them dangle.
    if (folder != nullptr && folder == m_p_cParentFileData.get()) return;  // its own copy
    if (folder == nullptr) {
        m_p_cParentFileData.reset();
        return;
    }
    auto copy = std::make_unique<FileData>();
    copy->copy(folder);
    m_p_cParentFileData = std::move(copy);
}

QString QVDCreateFolderWindowController::getFileName() const {
    // The field is null until the window is built; the name is empty then.
    return txtFileName != nullptr ? txtFileName->text() : QString();
}

}  // namespace tenmori
