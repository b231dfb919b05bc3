#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "mynumber/MyNumberAttachments.h"

namespace tenmori {

class QVDButton;
class QVDLabel;
class QVDZARP0070DragDropImageView;
class QVDZARP0070ImagesView;

// What an input image slot asks of the form that owns it.
class QVDZARP0070ImagesViewDelegate {
public:
    virtual ~QVDZARP0070ImagesViewDelegate() = default;
    // A chosen or dropped file cannot be used: "MECPZ411" (2021, it cannot
    // be read) or "MEPCP114" (3237, not a type the slot takes).
    virtual void alertDrag_Drop(const QString& code, const QString& fileName) = 0;
    // Choose the slot's file from the online storage.
    virtual void btnDispToZARP0230_Click(QVDZARP0070ImagesView* view) = 0;
    // Preview the slot's content.
    virtual void openPreviewWindow(QVDZARP0070ImagesView* view) = 0;
    // Download the stored file for the slot (the user switched it to shown).
    virtual void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0070ImagesView* view, int buttonNum) = 0;
    // The slot was filled with a downloaded stored file.
    virtual void corectionViewPosition(QVDZARP0070ImagesView* view) = 0;
};

// One attachment slot of a person on the input form: the individual-number
// card file (a person's first slot) or an identity file. It holds one typed
// content (mynumber::SlotContent): empty, the stored file (a placeholder
// until its picture is downloaded), a file of the online storage, or a file
// of this computer chosen through the open dialog or dropped on the well.
// Only the last is ever uploaded. A local file is kept as its path with a
// scaled preview or its type's icon, never read whole.
class QVDZARP0070ImagesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 155;

    // The display switch's two states, told by its images.
    enum class DispSwitch { Display, Hide };

    explicit QVDZARP0070ImagesView(QWidget* parent = nullptr);
    ~QVDZARP0070ImagesView() override;

    void setTitle(const QString& title);
    QString title() const;
    void setDelegate(QVDZARP0070ImagesViewDelegate* delegate) { delegate_ = delegate; }
    // The filled or the empty state of the controls.
    void resetLayout();

    // ---- contents ------------------------------------------------------------------
    // The stored file of the record (the well shows "imgMyNoImgRgt" until its
    // picture arrives); the id is kept as the original too. The switch's tag
    // is the slot's number in the form's order list. `withSwitch`: the
    // number slot, whose picture is downloaded only when the user switches
    // it to shown.
    void setStoredFile(const QString& fileId, const QString& previewFlag, int buttonNum, bool withSwitch);
    // The downloaded picture of the stored file (null: the download failed or
    // was empty, the slot shows "imgMyNoImgUnSel" and cannot preview).
    void selectedImageFile(const QImage& picture);
    // A file of the online storage with its preview picture.
    void selectedStorageFile(const QString& fileId, const QString& fileName, bool previewSupported,
                             const QImage& picture);
    // A local file through the open dialog (`dropped` false) or the well;
    // reports an unusable file to the delegate. A filled slot refuses a
    // dropped picture and changes nothing; a dropped document replaces its
    // content (the original id stays). True when the slot took the file.
    bool takeLocalFile(const QString& path, bool dropped);

    // After a download the slot asked for: shows the preview button and turns
    // the switch to its hide state; nothing in the hide state.
    void setDispSwitch();
    DispSwitch dispSwitch() const { return dispSwitch_; }
    bool isDisp() const { return isDisp_; }

    // ---- actions -------------------------------------------------------------------
    void btnPC_Click();
    void btnServer_Click();
    void btnPreview_Click();
    void btnDispSwitch_Click();
    void btmRemove_Click();

    // The slot's own overlay; one at most.
    void dispProcessingScreen(const QString& message, bool controlBox);
    void hideProcessingScreen();
    bool isProcessingScreenShown() const { return pnlProcessingScreen_ != nullptr; }

    // ---- state ---------------------------------------------------------------------
    const mynumber::SlotContent& content() const { return content_; }
    const QString& fileInfoOriginal() const { return fileInfoOriginal_; }
    void setFileInfoOriginal(const QString& fileId) { fileInfoOriginal_ = fileId; }
    // The content and the original id: what the confirmation reads.
    mynumber::ImageSlotModel model() const { return {content_, fileInfoOriginal_}; }
    // The picture the well shows for the content (null for none).
    QImage picture() const;
    int buttonNum() const { return buttonNum_; }

    // ---- outlets -------------------------------------------------------------------
    QVDLabel* svTextFileName = nullptr;
    QVDZARP0070DragDropImageView* imageViewWell = nullptr;
    QVDLabel* imageViewWellText = nullptr;
    QVDButton* btnPC = nullptr;
    QVDButton* btnServer = nullptr;
    QVDButton* btnPreview = nullptr;
    QVDButton* btmRemove = nullptr;
    QVDButton* btnDispSwitch = nullptr;

private:
    void applySwitchImages();
    void showWell();
    void alert(const char* code, const QString& path);

    QVDZARP0070ImagesViewDelegate* delegate_ = nullptr;
    mynumber::SlotContent content_;
    QString fileInfoOriginal_;
    DispSwitch dispSwitch_ = DispSwitch::Display;
    bool isDisp_ = false;
    bool storedPlaceholder_ = false;
    bool withSwitch_ = false;
    int buttonNum_ = 0;
    QPointer<QWidget> pnlProcessingScreen_;
};

}  // namespace tenmori
