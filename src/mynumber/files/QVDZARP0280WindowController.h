#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <memory>

#include "mynumber/QVDMyNumberWindowController.h"

class QLabel;

namespace tenmori {

class QVDButton;
class QVDImageView;
struct SessionIds;

// The attachment image viewer: a small modal window that shows one image
// attached to an employee's MyNumber record, either a picture its opener
// holds or the attached file downloaded by its id ("my": from the MyNumber
// store; anything else: the online storage's preview image).
//
// The opener registers its closed event, hands over the shared settings,
// then the picture (setClientDataOfImageData or setClientImage; none: nothing),
// setFileId and setFileServer, shows it and runs it modally. Close, and
// 3219, close it with the parent-close flag; the end of the session with 5.
// A picture handed in is never replaced by a download. Downloaded bytes are
// decoded at once and wiped; the window keeps the picture only.
class QVDZARP0280WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 520;

    explicit QVDZARP0280WindowController(QObject* parent = nullptr);
    ~QVDZARP0280WindowController() override;

    // Image bytes the opener holds (empty: none), decoded at once.
    void setClientDataOfImageData(const QByteArray& bytes);
    void setClientImage(const QPixmap& image);
    void setFileId(const QString& fileId) { m_p_cFileId = fileId; }
    void setFileServer(const QString& fileServer) { m_p_cFileServer = fileServer; }
    const QString& fileId() const { return m_p_cFileId; }
    const QString& fileServer() const { return m_p_cFileServer; }
    // Whether a picture was handed in.
    bool hasClientImage() const { return !m_clientImage.isNull(); }

    void windowDidLoad() override;
    void showSelf() override;
    void btnClose_Click();
    void dispScreen();

    // Downloads `fileId`; nothing while a download runs.
    void asyncDownloadMyNumberFile(const QString& fileId);
    bool isDownloadMyNumberFileBusy() const { return m_bDownloadMyNumberFileIsBusy; }

    // ---- outlets ------------------------------------------------------------
    QVDImageView* picImage = nullptr;
    QVDImageView* picImageLoading = nullptr;
    QLabel* lblImageLoading = nullptr;
    QVDButton* closeButton = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Answer {
        QImage image;
        bool empty = true;
    };
    void bwDownloadMyNumberFile_DoWork(const QString& fileId, const QString& fileServer, const SessionIds& ids,
                                       Answer* answer);
    void bwDownloadMyNumberFile_RunWorkerCompleted(const Answer& answer);
    void showPicture(const QPixmap& picture);

    QPixmap m_clientImage;
    QString m_p_cFileId;
    QString m_p_cFileServer;
    std::atomic<bool> m_bDownloadMyNumberFileIsBusy{false};
    std::atomic<bool> m_bDownloadMyNumberFileIsPending{false};
    std::atomic<int> m_iDownloadMyNumberFileErrorCode{0};
};

}  // namespace tenmori
