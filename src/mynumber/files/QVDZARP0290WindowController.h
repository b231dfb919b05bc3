#pragma once

#include <QString>
#include <atomic>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"
#include "ui/QVDPreviewPane.h"

class QEvent;

namespace tenmori {

class PageList;
struct SessionIds;

// The paged preview of the employee screens: the preview pages of a file
// of the MyNumber store ("my") or of the online storage, one page large on
// black with the thumbnail strip below (the window's body is the shared
// QVDPreviewPane). The pages come ten at a time while the viewer is already
// usable; the count shows once the last batch has arrived.
//
// The opener registers its closed event, hands over the shared records,
// calls setFileId and runs the window modally. The user closes it; a
// failure of the loader shows its message and closes it too (with
// parent-close and open-form id 5 when the session ended, with
// parent-close after 3219, without it otherwise, 1143 for a batch without
// pages, a later one included).
class QVDZARP0290WindowController : public QVDMyNumberWindowController, public MyNumberPagedPreview {
    Q_OBJECT
public:
    // The layout's title, kept when no file name is handed over.
    static const char* const kLayoutTitle;

    explicit QVDZARP0290WindowController(QObject* parent = nullptr);
    ~QVDZARP0290WindowController() override;

    void setFileId(const QString& fileId, const QString& fileName, const QString& fileServer) override;
    const QString& fileId() const { return m_p_chFileId; }
    const QString& fileServer() const { return m_p_chFileServer; }

    void windowDidLoad() override;
    void windowWillClose() override;
    int asyncPreviewDownload();
    bool isPreviewDownloadBusy() const { return m_bPreviewDownloadIsBusy; }

    // The window's body: the page, the navigation and the strip.
    QVDPreviewPane& pane() const { return *pane_; }

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bwPreviewDownload_DoWork(const std::string& fileId, bool myNumberStore, const SessionIds& ids);
    void bwPreviewDownload_RunWorkerCompleted();

    QString m_p_chFileId;
    QString m_p_chFileName;
    QString m_p_chFileServer;
    QVDPreviewPane* pane_ = nullptr;
    std::atomic<bool> m_bPreviewDownloadIsBusy{false};
    std::atomic<bool> m_bPreviewDownloadCancellationPending{false};
    std::atomic<int> m_iPreviewDownloadErrorCode{0};
};

}  // namespace tenmori
