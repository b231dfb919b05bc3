#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "backup/BackupSetupSteps.h"
#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class FileData;
class QVDButton;
class QVDFromFolderInputWindowController;
class QVDTextField;
struct SessionIds;

// The destination step of the backup setup: the name of the folder of the
// service's backup area the backups go to, whose id Next obtains. On the
// first run it is the application's form 2: it proposes the current
// destination's name or the computer's name, Next opens the source step
// (this one hides) and Skip stores a default schedule without backups and
// ends the setup (19). Opened from the backup settings window, Next stores
// the new destination and closes with 1.
class QVDToFolderInputWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
    static constexpr int kMaxFolderNameLength = 255;

    // The check of a typed name Next makes before anything else: 0, 1014
    // (longer than 255 UTF-16 units), 1013 (a leading ".") or 1012 (one of
    // \ / : * ? " < > |). A name of white space only is not checked here.
    static int checkFolderName(const QString& name);

    explicit QVDToFolderInputWindowController(QObject* parent = nullptr);
    ~QVDToFolderInputWindowController() override;

    // The backup settings window that opens the step has told the user the
    // destination is gone from the service: the step's own read finding it
    // gone proposes the computer's name without a message of its own.
    void setLossReported(bool reported) { lossReported_ = reported; }

    void windowDidLoad() override;
    void activateSelf() override;
    void windowWillClose() override;

    void btnNext_Click();
    void btnSkip_Click();
    int dispScreen();
    void asyncLoadFileDetail();
    void asyncCreateFolder();
    void changeNextButtonState();
    void disabledNextButton();
    bool checkBackupExec() const;
    void openFromFolderInputForm();
    void closeFromFolderInputForm();
    void closedFromFolderInputForm();

    // Whether a worker of this step works (for tests).
    bool isBusy() const { return destination_.isBusy() || m_bCreateFolderIsBusy; }
    const std::string& toFolderId() const { return m_p_sToFolderId; }
    QVDFromFolderInputWindowController* fromFolderInputScreen() const {
        return m_p_cFromFolderInputWindowController.get();
    }

    QVDTextField* txtFolderName = nullptr;
    QVDButton* btnNext = nullptr;
    QVDButton* btnSkip = nullptr;
    QLabel* lblComment = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void bwFileDetail_RunWorkerCompleted();
    // The change's result code (kChangeUntold when it was cancelled before
    // anything was sent).
    int bwCreateFolder_DoWork(const SessionIds& ids, const std::string& folderName, bool firstRun,
                              const PreviousDestination& previous);
    void bwCreateFolder_RunWorkerCompleted();
    // Takes the name and スキップ while Next's change waits for its answer,
    // as Next is taken; gives them back with the answer, the keyboard back
    // in the name when it had gone.
    void enableNameInput(bool enabled);

    DestinationDetailLoad destination_;
    // The destination set before this step, as its read found it; Next
    // compares the folder it obtains with it.
    PreviousDestination previous_;
    bool lossReported_ = false;
    std::string m_p_sToFolderId;
    // First run: the source folder chosen in the source step before its
    // Back, offered again when it opens next.
    std::string m_sChosenFromFolderPath;
    std::shared_ptr<QVDFromFolderInputWindowController> m_p_cFromFolderInputWindowController;
    std::atomic<bool> m_bCreateFolderIsBusy{false};
    std::atomic<bool> m_bCreateFolderCancellationPending{false};
    std::atomic<int> m_iCreateFolderErrorCode{0};
    std::atomic<bool> m_bCreateFolderFirstRun{false};
};

}  // namespace tenmori
