#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "autodelete/CsvDestinationScreens.h"
#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;
struct SessionIds;

// The confirmation of the status list's CSV into the storage: asks the
// service which name the file gets in the chosen folder, shows folder and
// name, and on Confirm has the service write it (the application follows
// the job and tells the user when it is done). Closes with 85 (Back), with
// the parent-close flag and no id (Cancel, Confirm done, a failure) or 5.
class QVDZARN0150WindowController : public QVDExWindowController, public CsvDestinationScreen {
    Q_OBJECT
public:
    explicit QVDZARN0150WindowController(QObject* parent = nullptr);
    ~QVDZARN0150WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    void setSaveDestFilePath(const QString& path) override { saveDestFilePath_ = path; }
    void setSaveDestFileId(const QString& fileId) override { saveDestFileId_ = fileId; }
    QString saveDestFilePath() const override { return saveDestFilePath_; }
    QString saveDestFileId() const override { return saveDestFileId_; }
    const QString& getRequest_id() const { return requestId_; }
    const QString& getFileName() const { return fileName_; }
    bool isBusy() const { return busy_; }

    void btnBack_Click();
    void btnCancel_Click();
    void btnConfirm_Click();

    // ---- outlets ---------------------------------------------------------------------
    QLabel* lblTipMessage = nullptr;
    QLabel* lblSaveFolderName = nullptr;
    QLabel* lblSaveFileName = nullptr;
    QVDButton* btnConfirm = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnCancel = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Answer;
    void dispScreen();
    void updateLayout();
    void asyncSaveFileName();
    void asyncAuto_delete_update();
    void startRequest();
    void bwAuto_delete_getSaveFileName_DoWork(Answer* answer, const std::string& folderId, const SessionIds& ids);
    void bwSaveFileName_DoWork_RunWorkerCompleted(const std::shared_ptr<Answer>& answer);

    QString saveDestFilePath_;
    QString saveDestFileId_;
    QString requestId_;
    QString fileName_;
    std::atomic<bool> busy_{false};
};

}  // namespace tenmori
