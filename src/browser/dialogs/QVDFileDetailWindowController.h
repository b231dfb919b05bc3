#pragma once

#include <QPointF>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "ui/QVDExWindowController.h"

class QLabel;

namespace tenmori {

class BinaryData;
class BrowserItem;
class FileData;
class LoginData;
class QVDImageView;
class QVDLabel;
struct SessionIds;

// The file detail window: one stored file without a page preview, with its
// preview image, name, folder, kind, save time, size, tags, status badges
// and, under an auto-delete rule, its deletion date.
//
// The opener (the storage browser) makes it with makeShared, registers its
// closed event, hands over the shared records (setSettingsToWindowController)
// and the folder records and lists the path display needs
// (setMyfolderData ... setManualbackupfolderData, setAutobackupfolderList,
// setManualbackupfolderList), then setScreenKey (the file id) and setItem
// (the item's record), and calls showSelf. The fields come at once from the
// record; a worker fetches the image and the tags. A failure closes the
// window after its message (with open-form id 5 when the session ended).
class QVDFileDetailWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // The title of the layout, before the file name.
    static const char* const kLayoutTitle;
    // The tag row's widths when no deletion date takes part of it.
    static constexpr int kWideTagTitleWidth = 481;
    static constexpr int kWideTagValueWidth = 470;

    explicit QVDFileDetailWindowController(QObject* parent = nullptr);
    ~QVDFileDetailWindowController() override;

    // ---- what the opener hands over -------------------------------------
    void setScreenKey(const QString& key) { m_sScreenKey = key; }
    const QString& screenKey() const { return m_sScreenKey; }
    const QString& getScreenKey() const { return m_sScreenKey; }
    // Keeps a copy of the item's record.
    void setItem(const FileData* item);
    void setItem(const BrowserItem& item);
    const FileData* item() const { return m_item.get(); }

    // ---- life cycle and operations ----------------------------------------
    void windowDidLoad() override;
    void windowWillClose() override;
    int asyncGetFileDetailInfoWithImage();
    // Fills every field from the record: 0, or 9005 for a negative size.
    int dispScreen();
    void dispImage(const BinaryData* image);
    void dispTag(const QString& text);

    bool isGetFileDetailInfoWithImageBusy() const { return m_bGetFileDetailInfoWithImageIsBusy; }
    // The bottom-left based origin of badge slot 1 to 4 in the layout.
    QPointF badgeSlotOrigin(int slot) const;

    // ---- outlets ------------------------------------------------------------
    QVDImageView* picImage = nullptr;
    QVDImageView* picImageLoading = nullptr;
    QLabel* lblImageLoading = nullptr;
    QVDLabel* lblFileNameValue = nullptr;
    QVDImageView* picShareBadge = nullptr;
    QVDImageView* picAttachBadge = nullptr;
    QVDImageView* picAutoDeleteBadge = nullptr;
    QVDImageView* picViewOnlyBadge = nullptr;
    QLabel* lblFileType = nullptr;
    QLabel* lblSaveTime = nullptr;
    QLabel* lblFileSize = nullptr;
    QVDLabel* lblFilePathValue = nullptr;
    QLabel* lblTag = nullptr;
    QVDLabel* lblTagValue = nullptr;
    QVDImageView* picTagLoading = nullptr;
    QLabel* lblTagLoading = nullptr;
    QLabel* lblAutoDeleteDateTitleBack = nullptr;
    QLabel* lblAutoDeleteDateTitle = nullptr;
    QLabel* lblAutoDeleteDateBack = nullptr;
    QLabel* lblAutoDeleteDate = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // What the worker hands its completion: the image and the tag text.
    struct Answer;
    void bwGetFileDetailInfoWithImage_DoWork(const FileData& target, const LoginData& login, const SessionIds& ids,
                                             Answer* answer);
    void bwGetFileDetailInfoWithImage_RunWorkerCompleted(const Answer& answer);

    QString m_sScreenKey;
    std::unique_ptr<FileData> m_item;
    std::atomic<bool> m_bGetFileDetailInfoWithImageIsBusy{false};
    std::atomic<bool> m_bGetFileDetailInfoWithImageCancellationPending{false};
    std::atomic<int> m_iGetFileDetailInfoWithImageErrorCode{0};
    std::array<QPointF, 4> badgeSlots_;
};

}  // namespace tenmori
