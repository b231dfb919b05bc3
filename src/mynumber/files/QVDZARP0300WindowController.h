#pragma once

#include <QPointF>
#include <QString>
#include <array>
#include <atomic>
#include <memory>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/files/MyNumberChildScreens.h"

class QLabel;

namespace tenmori {

class BinaryData;
class FileData;
class QVDImageView;
class QVDLabel;
struct SessionIds;

// The file detail of the employee screens: one file of the online storage
// or of the security area's manual backups, with its preview image, name,
// kind, save time, size, folder, tags, auto-delete date and the status
// badges (shared, attachment, auto-delete, view-only; the shown ones keep
// their order at the end of the row).
//
// The opener registers its closed event, hands over the shared records, the
// file id and name and whether the file lies in the security area, shows it
// and runs it modally. Showing fetches the detail once (the security area's
// own endpoint for such a file), then the preview image when the detail
// brought none: by its preview URL, else the "preview" size by file id. Any
// failure, the image's included, shows its message and closes the window
// (with parent-close and open-form id 5 when the session ended).
class QVDZARP0300WindowController : public QVDMyNumberWindowController, public MyNumberFileDetail {
    Q_OBJECT
public:
    // The layout's title, before the file name.
    static const char* const kLayoutTitle;
    // The tag row's widths when no auto-delete date takes part of it.
    static constexpr int kWideTagTitleWidth = 481;
    static constexpr int kWideTagValueWidth = 470;

    explicit QVDZARP0300WindowController(QObject* parent = nullptr);
    ~QVDZARP0300WindowController() override;

    void setShowFileId(const QString& fileId) override { m_sShowFileId = fileId; }
    void setShowFileName(const QString& fileName) override { m_sShowFileName = fileName; }
    void setSecuritySpace(bool securitySpace) override { m_bSecuritySpace = securitySpace; }
    const QString& showFileId() const { return m_sShowFileId; }
    const QString& showFileName() const { return m_sShowFileName; }
    bool securitySpace() const { return m_bSecuritySpace; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;
    int asyncGetFileDetailInfoWithImage();
    // Draws the fields of the detail received.
    void dispScreen();
    // The image of the bytes; bytes that form no image leave the view empty.
    void dispImage(const BinaryData& image);

    bool isGetFileDetailInfoWithImageBusy() const { return m_bGetFileDetailInfoWithImageIsBusy; }
    // Whether the detail has been drawn.
    bool isDetailShown() const { return m_p_cFileData != nullptr; }
    // The top-left of badge slot 0 to 3 in the layout.
    QPointF badgeSlotOrigin(int slot) const;

    // ---- outlets ------------------------------------------------------------
    QVDImageView* picImage = nullptr;
    QVDLabel* lblFileNameValue = nullptr;
    QLabel* lblFileType = nullptr;
    QLabel* lblSaveTime = nullptr;
    QLabel* lblFileSize = nullptr;
    QVDLabel* lblFilePathValue = nullptr;
    QLabel* lblTag = nullptr;
    QVDLabel* lblTagValue = nullptr;
    QLabel* lblAutoDeleteDateTitleBack = nullptr;
    QLabel* lblAutoDeleteDateTitle = nullptr;
    QLabel* lblAutoDeleteDateBack = nullptr;
    QLabel* lblAutoDeleteDate = nullptr;
    QVDImageView* picShareBadge = nullptr;
    QVDImageView* picAttachBadge = nullptr;
    QVDImageView* picAutoDeleteBadge = nullptr;
    QVDImageView* picViewOnlyBadge = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // What the worker hands its completion.
    struct Answer;
    void bwGetFileDetailInfoWithImage_DoWork(const std::string& fileId, bool securitySpace, const SessionIds& ids,
                                             Answer* answer);
    void bwGetFileDetailInfoWithImage_RunWorkerCompleted(Answer& answer);

    QString m_sShowFileId;
    QString m_sShowFileName;
    bool m_bSecuritySpace = false;
    std::unique_ptr<FileData> m_p_cFileData;
    std::atomic<bool> m_bGetFileDetailInfoWithImageIsBusy{false};
    std::atomic<bool> m_bGetFileDetailInfoWithImageCancellationPending{false};
    std::atomic<int> m_iGetFileDetailInfoWithImageErrorCode{0};
    std::array<QPointF, 4> badgeSlots_;
};

}  // namespace tenmori
