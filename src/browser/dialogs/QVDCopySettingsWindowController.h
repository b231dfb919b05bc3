#pragma once

#include <QString>

#include "ui/QVDWindowController.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace tenmori {

class QVDButton;

// The question a copy asks when the target folder already holds an item of
// the same name: overwrite it, copy under a new name, or leave the item out;
// the apply-to-all box keeps the choice for every later clash of the run.
//
// The copy worker has the GUI thread show it and waits for the answer:
// showSelf runs the dialog modally and returns once it has closed. Then
// result() is true after Copy (false after Cancel or when it was closed from
// outside), getOverwriteFlg() is the choice ('2' overwrite, '1' new name,
// '0' skip) and isChecked() the apply-to-all box. GUI thread only.
class QVDCopySettingsWindowController : public QVDWindowController {
    Q_OBJECT
public:
    explicit QVDCopySettingsWindowController(QObject* parent = nullptr);
    // The item's name and the target folder's display path.
    QVDCopySettingsWindowController(const QString& fileName, const QString& folderPath, QObject* parent = nullptr);
    ~QVDCopySettingsWindowController() override;

    void windowDidLoad() override;
    // Shows the window with the two texts and runs it modally until it closes.
    void showSelf() override;
    // Closes the dialog without an answer (the run is cancelled).
    void forceClose();

    char getOverwriteFlg() const { return m_chOverwriteFlg; }
    bool isChecked() const { return m_bIsChecked; }
    bool result() const { return m_bResult; }
    bool isForceClose() const { return m_bIsForceClose; }

    // ---- handlers -----------------------------------------------------------
    void rdoOverwrite_CheckedChanged();
    void rdoRenameCopy_CheckedChanged();
    void rdoNoCopy_CheckedChanged();
    void btnCheckbox_Click();
    void btnCopy_Click();
    void btnCancel_Click();
    // Copy is offered once one of the three choices is made.
    void changeCopyEnabled();

    // ---- outlets ------------------------------------------------------------
    QLabel* lblFileName = nullptr;
    QLabel* lblFolderPath = nullptr;
    QRadioButton* rdoOverwrite = nullptr;
    QRadioButton* rdoRenameCopy = nullptr;
    QRadioButton* rdoNoCopy = nullptr;
    QCheckBox* btnCheckbox = nullptr;
    QVDButton* btnCopy = nullptr;
    QVDButton* btnCancel = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    QString m_chFileName;
    QString m_chFolderPath;
    char m_chOverwriteFlg = 0;
    bool m_bIsChecked = false;
    bool m_bResult = false;
    bool m_bIsForceClose = false;
};

}  // namespace tenmori
