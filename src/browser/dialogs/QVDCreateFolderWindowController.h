#pragma once

#include <QString>
#include <memory>

#include "browser/dialogs/QVDNameInputWindowController.h"

namespace tenmori {

class FileData;

// Asks for the name of a new folder inside a given folder. The opener sets
// the parent folder and the view the command came from, runs the dialog
// modally and, when getExecFlg() is true after it closed, creates the folder
// named getFileName() inside getParentFileData().
class QVDCreateFolderWindowController : public QVDNameInputWindowController {
    Q_OBJECT
public:
    explicit QVDCreateFolderWindowController(QObject* parent = nullptr);
    ~QVDCreateFolderWindowController() override;

    // Keeps a deep copy of the folder (null lets the copy go).
    void setParentFileData(const FileData* folder);
    // The copy kept, owned by the dialog; null when none.
    FileData* getParentFileData() const { return m_p_cParentFileData.get(); }
    // The name field's text now.
    QString getFileName() const;

    void btnCreate_Click() { acceptClicked(); }

    QVDButton* btnCreate = nullptr;

protected:
    Look look() const override;
    void buildWindow(QVDWindow* window) override;

private:
    std::unique_ptr<FileData> m_p_cParentFileData;
};

}  // namespace tenmori
