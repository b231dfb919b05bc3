#pragma once

#include <QString>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;

// The restore wizard's second screen: the local folder to restore into.
// Restore asks once whether local files may be overwritten, then writes the
// run's entry at the front of the restore history, saves it and has the
// registry start the run; both screens then close.
class QVDRestoreSettings3WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;

    explicit QVDRestoreSettings3WindowController(QObject* parent = nullptr);
    ~QVDRestoreSettings3WindowController() override;

    // The item's server id, its path, its folder flag and the chosen restore
    // point's date (14 digits).
    void initWithParam(const std::string& fileId, const QString& filePath, char folderFlg,
                       const std::string& targetDate);

    void windowDidLoad() override;

    void btnSelectFolder_Click();
    void btnBack_Click();
    void btnRestore_Click();
    void changeRestoreButtonState();
    // Makes the run's entry, saves the history and starts the run with
    // `downloadNotExistFile`; 0 or the failing step's code.
    int restore(bool downloadNotExistFile);

    const std::string& targetDate() const { return m_p_sTargetDate; }

    QVDButton* btnSelectFolder = nullptr;
    QLabel* lblRestoreFolder = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnRestore = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    std::string m_p_sFromFileId;
    QString m_p_sFromFilePath;
    char m_chFolderFlg = 0;
    std::string m_p_sTargetDate;
};

}  // namespace tenmori
