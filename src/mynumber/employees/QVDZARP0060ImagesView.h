#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QLabel;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDPanel;
class QVDZARP0060ImagesView;

// What an image slot asks of the screen that owns it.
class QVDZARP0060ImagesViewDelegate {
public:
    virtual ~QVDZARP0060ImagesViewDelegate() = default;
    // Download the stored file `fileId` for the slot; when the picture has
    // arrived the owner hands it to selectedImageFile and calls
    // setDispSwitch. `buttonNum` is the image's number in the record.
    virtual void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view, int buttonNum) = 0;
    // Open the enlarged view of the slot's picture.
    virtual void openPreviewWindow(const QPixmap& image, const QString& fileServer, const QString& fileType,
                                   const QString& filepath, const QVariantMap& fileInfo, const QString& moveType) = 0;
    // The edit confirmation hands the slot's file name with the preview;
    // the other owners an empty text.
    virtual bool handsFileNameToPreview() const { return false; }
};

// One stored image of an employee's MyNumber record (a card image or an
// identity document) in the screens that show a stored record. The picture
// is not loaded until the user asks: the slot shows a placeholder and a
// display switch; the owner downloads the file and hands the picture back;
// then a preview button appears. The slot keeps the picture only, never the
// file's bytes.
class QVDZARP0060ImagesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 230;

    // The switch's two states; its images follow the state.
    enum class DispSwitch {
        Display,  // "imgBtnMyNoImgDisp": a click asks for the picture
        Hide,     // "imgBtnMyNoImgHd": the picture is shown; a click hides it
    };

    explicit QVDZARP0060ImagesView(QWidget* parent = nullptr);
    ~QVDZARP0060ImagesView() override;

    void setTitle(const QString& title);
    void setDelegate(QVDZARP0060ImagesViewDelegate* delegate) { delegate_ = delegate; }

    // The switch's tag (the image's number) and text tag (the stored file id).
    void setSwitchTags(int tag, const QString& fileId);

    // Decodes the bytes at once and shows the picture; the caller wipes its
    // buffer. Bytes that are no picture show the icon of their document type.
    void selectedImageFile(const QByteArray& bytes);
    void selectedImage(const QPixmap& image);
    // Shows a placeholder image by name ("imgMyNoImgRgt", "imgMyNoImgUnSel").
    void showPlaceholder(const char* imageName);

    // After a download: from the display state, shows the preview button and
    // turns the switch to its hide state; nothing in the hide state.
    void setDispSwitch();
    DispSwitch dispSwitch() const { return dispSwitch_; }

    void btnDispSwitch_Click();
    void btnPreview_Click();

    // The slot's own overlay over its controls; one at most. An empty
    // message shows the loading picture alone. `controlBox` is not used.
    void dispProcessingScreen(const QString& message, bool controlBox);
    void hideProcessingScreen();
    bool isProcessingScreenShown() const { return pnlProcessingScreen_ != nullptr; }
    int processingPanelCount() const;

    bool isDisp() const { return isDisp_; }
    const QPixmap& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    QString fileType;
    QString fileName;
    QString settingMode;
    QVariantMap fileInfo;

    // ---- outlets ------------------------------------------------------------
    QVDLabel* svTextFileName = nullptr;
    QVDImageView* imageViewWell = nullptr;
    QVDButton* btnDispSwitch = nullptr;
    QVDButton* btnPreview = nullptr;

private:
    void applySwitchImages();

    QVDZARP0060ImagesViewDelegate* delegate_ = nullptr;
    DispSwitch dispSwitch_ = DispSwitch::Display;
    bool isDisp_ = false;
    QPixmap picture_;
    QPointer<QWidget> pnlProcessingScreen_;
};

}  // namespace tenmori
