#pragma once

#include <QString>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;

// The second step of a generation or restore-point download: the local
// folder the download goes to, chosen with the folder picker. It starts
// nothing itself. Download closes it with the parent-close flag and
// execFlg set; Back closes it without the flag. The first step reads
// execFlg and downloadPath in its closed reaction. GUI thread only.
class QVDGenerationDownloadSettings2WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;

    explicit QVDGenerationDownloadSettings2WindowController(QObject* parent = nullptr);
    ~QVDGenerationDownloadSettings2WindowController() override;

    void setFromFileId(const std::string& id) { m_p_sFromFileId = id; }
    const std::string& fromFileId() const { return m_p_sFromFileId; }
    void setFromFilePath(const QString& path) { m_p_sFromFilePath = path; }
    const QString& fromFilePath() const { return m_p_sFromFilePath; }
    // Kept for the opener; nothing here depends on it.
    void setFolderFlg(char flag) { m_bFolderFlg = flag; }
    char folderFlg() const { return m_bFolderFlg; }
    bool execFlg() const { return m_bExecFlg; }
    const QString& downloadPath() const { return m_p_sDownloadPath; }

    void windowDidLoad() override;

    // ---- handlers -----------------------------------------------------------
    void btnSelectFolder_Click();
    void btnPrev_Click();
    void btnDownload_Click();

    // ---- outlets ------------------------------------------------------------
    QLabel* lblRestorePath = nullptr;
    QLabel* lblRestoreFolder = nullptr;
    QVDButton* btnSelectFolder = nullptr;
    QVDButton* btnPrev = nullptr;
    QVDButton* btnDownload = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    std::string m_p_sFromFileId;
    QString m_p_sFromFilePath;
    char m_bFolderFlg = 0;
    bool m_bExecFlg = false;
    QString m_p_sDownloadPath;
};

}  // namespace tenmori
