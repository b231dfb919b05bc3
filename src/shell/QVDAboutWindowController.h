#pragma once

#include <QString>
#include <memory>
#include <string>

#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class ClientData;
class ConnectSettings;
class LoginData;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDLink;
class VersionData;

// The About window: the service name, the maker, the rights notice and the
// client version, with a link to the service's web page, a version check
// that turns into an update button, an export of the log and settings to
// the desktop folder and, when the client ships one, a link to the
// open-source licence text. The storage browser opens it and hands it the
// shared records.
//
// While the export runs the window cannot be closed: closing only hides it,
// and the export's end closes it.
class QVDAboutWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // The rights notice (the maker's, shown as it is).
    static const char* const kCopyright;
    // The window's content size.
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 300;
    // The update button's size.
    static constexpr int kUpdateButtonWidth = 162;
    static constexpr int kUpdateButtonHeight = 39;

    explicit QVDAboutWindowController(QObject* parent = nullptr);
    ~QVDAboutWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    // Asked when the user closes the window: while the export runs the
    // window is only hidden (false); otherwise true.
    bool windowShouldClose();
    // The user's close (the title bar's button): closes the window when it
    // may close.
    void performClose();

    void lnkToWeb_LinkClicked();
    void lnkOutputFile_LinkClicked();
    void btnCheckVersion_Click();

    // The version check and the update (the update opens the download page
    // of the newer version in the browser).
    void asyncLoadVersion();
    void asyncUpdate();
    // The export to the desktop folder (the home folder when there is
    // none): 1223 (logged) while one runs, else 0.
    int asyncOutputFile();
    bool isBusyOutputFile() const { return m_outputFile->isBusy.load(); }

    // Whether a newer version was found (the button updates).
    bool needUpdate() const { return m_bNeedUpdate; }
    const VersionData* versionData() const { return m_p_cVersionData.get(); }

    // The licence text shipped with the client: "license.txt" beside the
    // executable; null QString when there is none.
    QString getLicenseFilePath() const;
    // The file exists and reads as UTF-8 text that is not empty.
    bool hasOSSLicense() const;
    void openOSSLicense();
    // Where tests put the licence text (empty: beside the executable).
    static void setLicenseFolderForTesting(const QString& folder);

    // The folder the export writes into.
    static std::string exportFolder();

    const std::shared_ptr<WorkerTriple>& versionWorker() const { return m_version; }
    const std::shared_ptr<WorkerTriple>& updateWorker() const { return m_update; }
    const std::shared_ptr<WorkerTriple>& outputFileWorker() const { return m_outputFile; }

    QVDLink* lnkToWeb = nullptr;
    QVDLink* lnkOutputFile = nullptr;
    QVDLink* lnkLicense = nullptr;
    QVDButton* btnCheckVersion = nullptr;
    QVDLabel* lblVersion = nullptr;
    QVDLabel* lblCompanyName = nullptr;
    QVDLabel* lblServiceName = nullptr;
    QVDLabel* lblCopyright = nullptr;
    QVDImageView* imgToWeb = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct VersionResult;
    // The version check on its worker thread, with what the launcher copied.
    static void bwVersion_DoWork(WorkerTriple& worker, VersionResult& result, ConnectSettings* connectSettings,
                                 ClientData* clientData, LoginData* loginData, const SessionIds& ids);
    void bwVersion_RunWorkerCompleted(const std::shared_ptr<VersionResult>& result);
    // Opens the download page of the newer version: 0 or its failure.
    int bwUpdate_DoWork();
    void bwOutputFile_RunWorkerCompleted(int code, const std::string& settingsFolder);
    void showUpdateButton();

    std::unique_ptr<VersionData> m_p_cVersionData;
    bool m_bNeedUpdate = false;
    std::shared_ptr<WorkerTriple> m_version;
    std::shared_ptr<WorkerTriple> m_update;
    std::shared_ptr<WorkerTriple> m_outputFile;
};

}  // namespace tenmori
