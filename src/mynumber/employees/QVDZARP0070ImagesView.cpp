/*
 * Holds one attachment slot whose content is a variant: empty, a stored file, a file from the
 * storage or a file from the computer. Handlers change the content and then call resetLayout,
 * which works out the buttons and the well from it; without that call the screen would keep
 * showing the old state. A stored file starts without its picture: the switch asks the delegate
 * for a download, and the result comes back through selectedImageFile. Choosing from the storage
 * and previewing also go through the delegate.
 */
#include "mynumber/employees/QVDZARP0070ImagesView.h"

#include <QFileInfo>

#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/QVDZARP0070DragDropImageView.h"
#include "platform/ui/FolderPicker.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"

namespace tenmori {

namespace {

constexpr int kWellWidth = 200;
constexpr int kWellTop = 24;
// 200 for the well plus a gap of 16 puts the button column at x = 216.
constexpr int kColumnX = kWellWidth + 16;

QVDButton* slotButton(QWidget* parent, const QRect& frame, const char* normal, const char* invalid, const char* hover,
                      const QString& title = QString()) {
    QVDButton* button = mynumber::makeImageButton(parent, QRectF(), normal, invalid, hover, title);
    button->setGeometry(frame);
    return button;
}

}  // namespace

QVDZARP0070ImagesView::QVDZARP0070ImagesView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    svTextFileName = new QVDLabel(this);
    svTextFileName->setTextFormat(Qt::PlainText);
    svTextFileName->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    svTextFileName->setGeometry(0, 0, kWidth, 20);
    imageViewWell = new QVDZARP0070DragDropImageView(this);
    imageViewWell->setBordered(true);
    imageViewWell->setGeometry(0, kWellTop, kWellWidth, kHeight - kWellTop - 4);
    // The true marks the path as dropped, which matters for a filled slot: some drops may replace
    // its content, while a picked file may not.
    imageViewWell->setDropHandler([this](const QString& path) { return takeLocalFile(path, true); });
    imageViewWellText = new QVDLabel(imageViewWell);
    imageViewWellText->setTextFormat(Qt::PlainText);
    imageViewWellText->setWordWrap(true);
    imageViewWellText->setAlignment(Qt::AlignCenter);
    imageViewWellText->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    imageViewWellText->setText(QStringLiteral("ここにファイルを\nドラッグ＆ドロップ"));
    imageViewWellText->setGeometry(0, imageViewWell->height() - 40, kWellWidth, 36);
    // The hint lies on top of the well, so it lets mouse events pass through to it.
    imageViewWellText->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnPC = slotButton(this, QRect(kColumnX, kWellTop, 170, 26), "imgBtnSelPcFl", "imgBtnSelPcFlIvd", "imgBtnSelPcFlOv",
                       QStringLiteral("パソコンから選択"));
    btnServer = slotButton(this, QRect(kColumnX, kWellTop + 32, 170, 26), "imgBtnSelFrSvdFl", "imgBtnSelFrSvdFlIvd",
                           "imgBtnSelFrSvdFlOv", QStringLiteral("保存ファイルから選択"));
    btnDispSwitch = slotButton(this, QRect(kColumnX, kWellTop + 68, 110, 26), "imgBtnMyNoImgDisp", nullptr,
                               "imgBtnMyNoImgDispOv", mynumber::showCaption());
    btnPreview = slotButton(this, QRect(kColumnX, kWellTop + 100, 110, 26), "imgBtnExpImg", nullptr, "imgBtnExpImgOv",
                            mynumber::previewCaption());
    btmRemove = slotButton(this, QRect(kWellWidth - 22, kWellTop + 2, 20, 20), "imgBtnCls", nullptr, "imgBtnClsOv");
    btmRemove->setToolTip(QStringLiteral("削除"));
    connect(btnPC, &QVDButton::clicked, this, [this] { btnPC_Click(); });
    connect(btnServer, &QVDButton::clicked, this, [this] { btnServer_Click(); });
    connect(btnPreview, &QVDButton::clicked, this, [this] { btnPreview_Click(); });
    connect(btnDispSwitch, &QVDButton::clicked, this, [this] { btnDispSwitch_Click(); });
    connect(btmRemove, &QVDButton::clicked, this, [this] { btmRemove_Click(); });
    btnDispSwitch->hide();
    resetLayout();
}

QVDZARP0070ImagesView::~QVDZARP0070ImagesView() = default;

void QVDZARP0070ImagesView::setTitle(const QString& title) { svTextFileName->setText(title); }

QString QVDZARP0070ImagesView::title() const { return svTextFileName->text(); }

void QVDZARP0070ImagesView::resetLayout() {
    const bool filled = mynumber::isFilled(content_);
    imageViewWellText->setVisible(!filled);
    btnPC->setEnabled(!filled);
    btnServer->setEnabled(!filled);
    btmRemove->setVisible(filled);
    const auto* stored = std::get_if<mynumber::SlotStored>(&content_);
    if (!filled) {
        btnPreview->hide();
        btnDispSwitch->hide();
    } else if (stored != nullptr && withSwitch_) {
        // The number slot: its picture shows only after the switch.
        btnDispSwitch->show();
        // DispSwitch::Hide names what the button offers next, so it is the state in which the
        // picture is on view. In the Display state the preview button is hidden along with the
        // picture.
        btnPreview->setVisible(dispSwitch_ == DispSwitch::Hide);
    } else {
        btnPreview->show();
        btnDispSwitch->hide();
    }
    // A visible preview button can still be disabled: right after the switch is clicked the
    // picture is null, and the button becomes usable once selectedImageFile delivers one.
    btnPreview->setEnabled(!picture().isNull());
    showWell();
}

QImage QVDZARP0070ImagesView::picture() const {
    // A null image stands both for an empty slot and for a stored file whose picture is not there,
    // so callers test isNull and not the kind of content. A local file's picture is derived again
    // on each call.
    if (const auto* stored = std::get_if<mynumber::SlotStored>(&content_)) return stored->picture;
    if (const auto* storage = std::get_if<mynumber::SlotFromStorage>(&content_)) return storage->picture;
    if (const auto* local = std::get_if<mynumber::SlotFromComputer>(&content_)) {
        return mynumber::downloadedPicture(local->picture, local->iconName);
    }
    return QImage();
}

void QVDZARP0070ImagesView::showWell() {
    if (const auto* stored = std::get_if<mynumber::SlotStored>(&content_);
        stored != nullptr && stored->picture.isNull()) {
        // A stored file without a picture has two looks. Before a download and after hiding, the
        // flag is true and imgMyNoImgRgt is shown; if the download hands over a null image, the
        // flag is cleared and the well looks unselected.
        imageViewWell->setImage(imageNamed(storedPlaceholder_ ? "imgMyNoImgRgt" : "imgMyNoImgUnSel"));
        return;
    }
    const QImage shown = picture();
    imageViewWell->setImage(shown.isNull() ? imageNamed("imgMyNoImgUnSel") : QPixmap::fromImage(shown));
}

void QVDZARP0070ImagesView::setStoredFile(const QString& fileId, const QString& previewFlag, int buttonNum,
                                          bool withSwitch) {
    // The switch setting and the content must both be in place before resetLayout, which reads
    // them. The current position of the switch is not reset here.
    withSwitch_ = withSwitch;
    content_ = mynumber::SlotStored{fileId, previewFlag, QImage()};
    // Kept apart from content_, so the id survives when the slot is emptied or refilled.
    fileInfoOriginal_ = fileId;
    buttonNum_ = buttonNum;
    storedPlaceholder_ = true;
    btnDispSwitch->setStrTag(fileId);
    // btnDispSwitch_Click reads this tag back as the number it sends with the download request, so
    // it has to match buttonNum_.
    btnDispSwitch->setProperty("tag", buttonNum);
    btnPreview->setStrTag(fileId);
    resetLayout();
}

void QVDZARP0070ImagesView::selectedImageFile(const QImage& picture) {
    auto* stored = std::get_if<mynumber::SlotStored>(&content_);
    // If the slot was emptied or given another kind of file while the download ran, the late
    // picture is dropped and does not overwrite the new content.
    if (stored == nullptr) return;
    stored->picture = picture;
    storedPlaceholder_ = false;
    resetLayout();
    // The delegate is told last, when the slot already shows its new layout.
    if (delegate_ != nullptr) delegate_->corectionViewPosition(this);
}

void QVDZARP0070ImagesView::selectedStorageFile(const QString& fileId, const QString& fileName, bool previewSupported,
                                                const QImage& picture) {
    // This replaces whatever the slot holds, with no check for a filled slot such as takeLocalFile
    // makes.
    content_ = mynumber::SlotFromStorage{fileId, fileName, QLatin1String(previewSupported ? "1" : "0"), picture};
    resetLayout();
}

bool QVDZARP0070ImagesView::takeLocalFile(const QString& path, bool dropped) {
    // A filled slot is emptied first for a picture; a document dropped on it
    // takes its place.
    if (mynumber::isFilled(content_) &&
        !(dropped && mynumber::attachmentKindOf(path) == mynumber::AttachmentKind::Document)) {
        // The refusal raises no alert, both for a picked file and for a dropped picture.
        return false;
    }
    // The file is read into a local value and moved into content_ only when it was taken, so a
    // refused document leaves the present content as it was.
    mynumber::SlotFromComputer local;
    switch (mynumber::takeLocalFile(path, dropped, &local)) {
        case mynumber::LocalFileCheck::Taken:
            content_ = std::move(local);
            resetLayout();
            return true;
        case mynumber::LocalFileCheck::Unreadable:
            alert("MECPZ411", path);
            return false;
        case mynumber::LocalFileCheck::NotAllowed:
            alert("MEPCP114", path);
            return false;
        // Unlike the two cases above, an ignored file is turned down without telling the user.
        case mynumber::LocalFileCheck::Ignored:
            return false;
    }
    return false;
}

void QVDZARP0070ImagesView::alert(const char* code, const QString& path) {
    // The delegate is given only the file name, without its folder.
    if (delegate_ != nullptr) delegate_->alertDrag_Drop(QLatin1String(code), QFileInfo(path).fileName());
}

void QVDZARP0070ImagesView::applySwitchImages() {
    // The button's images follow dispSwitch_, and resetLayout does not touch them, so this has to
    // be called after each change of the state.
    const bool hide = dispSwitch_ == DispSwitch::Hide;
    mynumber::setButtonImages(btnDispSwitch, hide, hide ? "imgBtnMyNoImgHd" : "imgBtnMyNoImgDisp",
                              hide ? "imgBtnMyNoImgHdOv" : "imgBtnMyNoImgDispOv");
}

void QVDZARP0070ImagesView::setDispSwitch() {
    // Turns the switch to its Hide state without asking for a download. A second call changes
    // nothing.
    if (dispSwitch_ != DispSwitch::Display) return;
    dispSwitch_ = DispSwitch::Hide;
    applySwitchImages();
    resetLayout();
}

void QVDZARP0070ImagesView::btnDispSwitch_Click() {
    auto* stored = std::get_if<mynumber::SlotStored>(&content_);
    if (dispSwitch_ == DispSwitch::Hide) {
        isDisp_ = false;
        // Hiding drops the picture from the slot and does not merely cover it, so showing it again
        // needs a new download.
        if (stored != nullptr) stored->picture = QImage();
        storedPlaceholder_ = true;
        dispSwitch_ = DispSwitch::Display;
        applySwitchImages();
        resetLayout();
        return;
    }
    // The state is turned before the request, so a picture that arrives meets a layout that is
    // ready for it. From Display, one click requests the file, the next discards it and a third
    // requests it again.
    isDisp_ = true;
    dispSwitch_ = DispSwitch::Hide;
    applySwitchImages();
    resetLayout();
    // Every request downloads the file again.
    if (delegate_ != nullptr && stored != nullptr) {
        delegate_->asyncDownloadMyNumberFile(stored->fileId, this, btnDispSwitch->property("tag").toInt());
    }
}

void QVDZARP0070ImagesView::btnPC_Click() {
    const QStringList chosen = FolderPicker::current().chooseOpenFiles(
        window(), QStringLiteral("ファイルの選択"), QString(), mynumber::attachmentFileFilter(), false);
    // An empty list means that nothing was chosen, and the slot stays as it is.
    if (chosen.isEmpty()) return;
    // Only the first path is used. The false marks it as picked, so a filled slot refuses it
    // whatever its kind.
    takeLocalFile(chosen.front(), false);
}

void QVDZARP0070ImagesView::btnServer_Click() {
    if (delegate_ != nullptr) delegate_->btnDispToZARP0230_Click(this);
}

void QVDZARP0070ImagesView::btnPreview_Click() {
    // The same condition disables the button in resetLayout; here it also covers direct calls.
    if (delegate_ == nullptr || picture().isNull()) return;
    delegate_->openPreviewWindow(this);
}

void QVDZARP0070ImagesView::btmRemove_Click() {
    // The original id and the switch's state stay: choosing the stored file
    // again from the storage counts as unchanged.
    content_ = mynumber::SlotEmpty{};
    storedPlaceholder_ = false;
    resetLayout();
}

void QVDZARP0070ImagesView::dispProcessingScreen(const QString& message, bool) {
    // One overlay at a time: while it is up, further calls are ignored and the first message
    // stays.
    if (pnlProcessingScreen_ != nullptr) return;
    pnlProcessingScreen_ = mynumber::makeSlotOverlay(this, message);
}

void QVDZARP0070ImagesView::hideProcessingScreen() {
    if (pnlProcessingScreen_ == nullptr) return;
    // deleteLater waits for the event loop, so the overlay is hidden at once. Clearing the pointer
    // lets the next call to dispProcessingScreen make a new one.
    pnlProcessingScreen_->hide();
    pnlProcessingScreen_->deleteLater();
    pnlProcessingScreen_ = nullptr;
}

}  // namespace tenmori
