#pragma once

#include <QString>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;

// The small dialog the backup state window shows before it runs a folder's
// backup again: whether the run compares with the files on the server and
// where it backs up to. Rerun and Cancel both close it; the state window
// reads execFlg in its closed event.
class QVDConfirmExecutionWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    explicit QVDConfirmExecutionWindowController(QObject* parent = nullptr);
    ~QVDConfirmExecutionWindowController() override;

    void showSelf() override;
    void btnCancel_Click();
    void btnRerun_Click();

    const std::string& clientAutobackupId() const { return m_p_sClientAutobackupId; }
    void setClientAutobackupId(const std::string& id) { m_p_sClientAutobackupId = id; }
    bool serverFileExistsCheck() const { return m_bServerFileExistsCheck; }
    void setServerFileExistsCheck(bool value) { m_bServerFileExistsCheck = value; }
    const QString& toFolderPath() const { return m_p_sToFolderPath; }
    void setToFolderPath(const QString& path) { m_p_sToFolderPath = path; }
    // Whether the user pressed Rerun.
    bool execFlg() const { return m_bExecFlg; }

    QLabel* lblServerFileExistsCheck = nullptr;
    QLabel* lblToFolderPath = nullptr;
    QVDButton* btnCancel = nullptr;
    QVDButton* btnRerun = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    std::string m_p_sClientAutobackupId;
    bool m_bServerFileExistsCheck = false;
    QString m_p_sToFolderPath;
    bool m_bExecFlg = false;
};

}  // namespace tenmori
