#pragma once

#include <QString>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;
class QLineEdit;

namespace tenmori {

class QVDBackupTimingInputWindowController;
class QVDButton;

// The source step of the backup setup: one local folder to back up, chosen
// in the folder picker and checked against the folders the client refuses
// (a folder taken puts the keyboard on 次へ).
// On the first run Next opens the schedule step with the destination, the
// folder and its add date (nothing is stored yet) and this one hides; Back
// shows the destination step again, which hands the chosen folder to the
// next visit. Opened from the backup settings window,
// Next adds the folder to the settings and closes with 1.
class QVDFromFolderInputWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // The comment above the folder, by the login's plan.
    static QString commentText(char plan);

    explicit QVDFromFolderInputWindowController(QObject* parent = nullptr);
    ~QVDFromFolderInputWindowController() override;

    // First run: the destination the destination step obtained, and the
    // folder chosen in an earlier visit of this step (shown, "" for none).
    void setToFolderId(const std::string& id) { m_p_sToFolderId = id; }
    void setFromFolderPath(const std::string& path) { m_p_sFromFolderPath = path; }
    // The folder chosen so far ("" for none).
    std::string chosenFolderPath() const;

    void windowDidLoad() override;
    void activateSelf() override;
    void windowWillClose() override;
    void QVDForm_Shown() override;

    void btnSelectFolder_Click();
    void btnBack_Click();
    void btnNext_Click();
    void changeNextButtonState();
    void openBackupTimingInputForm();
    void closeBackupTimingInputForm();
    void closedBackupTimingInputForm();

    QVDBackupTimingInputWindowController* backupTimingInputScreen() const {
        return m_p_cBackupTimingInputWindowController.get();
    }

    QVDButton* btnSelectFolder = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnNext = nullptr;
    // The chosen folder: read-only, in the Tab order, where the keyboard
    // starts each time the step shows (its text selected, to be read or
    // copied).
    QLineEdit* lblFromFolder = nullptr;
    QLabel* lblComment = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // Whether the chosen folder may be backed up, asking where the folder
    // needs a warning.
    bool acceptFolder(const QString& path);

    std::string m_p_sToFolderId;
    std::string m_p_sFromFolderPath;
    std::string m_p_sFromFolderAddDate;
    std::shared_ptr<QVDBackupTimingInputWindowController> m_p_cBackupTimingInputWindowController;
};

}  // namespace tenmori
