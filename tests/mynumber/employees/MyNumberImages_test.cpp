// A stored image slot and the attachment image viewer.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <regex>

#include "core/ResultCodes.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/employees/QVDZARP0060ImagesView.h"
#include "mynumber/files/QVDZARP0280WindowController.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"

namespace tenmori {
namespace {

// Checks an image slot on its own and the window that shows one image large. The slot tests play
// the slot's owner: a recording delegate notes what it is asked, and the test supplies the picture
// bytes itself and then turns the switch. The viewer tests open the window on given bytes or a
// file id and check which request is made, what is shown and how the window closes. Pictures are
// drawn in the test in different colours and compared by pixels, so a picture from the wrong
// source is noticed.
QImage cardImage(QColor colour) {
    QImage image(120, 80, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("CARD"));
    return image;
}

std::string pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes and has to be open before the image is saved to it. The result
    // is binary and may contain zero bytes, which the string keeps because it carries its length.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool samePixels(const QPixmap& a, const QPixmap& b) {
    // Two null pictures count as different, so a missing resource or an image that was not loaded
    // cannot pass as a match. Both sides are brought to one format because QImage also compares
    // the format, and a decoded PNG may come in another one.
    return !a.isNull() && !b.isNull() &&
           a.toImage().convertToFormat(QImage::Format_RGB32) == b.toImage().convertToFormat(QImage::Format_RGB32);
}

// What an owner of image slots was asked.
class RecordingSlotOwner : public QVDZARP0060ImagesViewDelegate {
public:
    struct Download {
        QString fileId;
        QVDZARP0060ImagesView* view;
        int buttonNum;
    };
    struct Preview {
        QPixmap image;
        QString fileServer, fileType, filepath, moveType;
        QVariantMap fileInfo;
    };
    void asyncDownloadMyNumberFile(const QString& fileId, QVDZARP0060ImagesView* view, int buttonNum) override {
        // The call is noted and not answered, so the slot stays in its waiting state until the
        // test delivers a picture.
        downloads.push_back({fileId, view, buttonNum});
    }
    void openPreviewWindow(const QPixmap& image, const QString& fileServer, const QString& fileType,
                           const QString& filepath, const QVariantMap& fileInfo, const QString& moveType) override {
        previews.push_back({image, fileServer, fileType, filepath, moveType, fileInfo});
    }
    // Decides whether the slot passes its file name to the preview; the tests switch it between
    // clicks.
    bool handsFileNameToPreview() const override { return editConfirmation; }

    std::vector<Download> downloads;
    std::vector<Preview> previews;
    bool editConfirmation = false;
};

class ImagesViewTest : public test::MyNumberFixture {
protected:
    void SetUp() override {
        test::MyNumberFixture::SetUp();
        view.setDelegate(&owner);
        view.setTitle(QStringLiteral("個人番号確認書類"));
        // The button number and the file id given here come back unchanged in the download
        // request, which is how an owner of several slots tells them apart.
        view.setSwitchTags(2, QStringLiteral("MF7"));
        view.fileType = QStringLiteral("0");
        view.fileName = QStringLiteral("card.png");
        view.fileInfo.insert(QStringLiteral("fileID"), QStringLiteral("MF7"));
        // The placeholder is also what the slot returns to when the picture is hidden again.
        view.showPlaceholder("imgMyNoImgRgt");
    }
    // Declared before the view, so the view is destroyed first and does not outlive the delegate
    // it points to.
    RecordingSlotOwner owner;
    QVDZARP0060ImagesView view;
};

TEST_F(ImagesViewTest, TheSwitchAsksShowsAndHides) {
    // Nothing to preview yet.
    view.btnPreview_Click();
    EXPECT_TRUE(owner.previews.empty());

    // The switch says what it does: show, and hide once the picture is shown.
    EXPECT_EQ(view.btnDispSwitch->text(), QStringLiteral("表示"));
    view.btnDispSwitch_Click();
    ASSERT_EQ(owner.downloads.size(), 1u);
    EXPECT_EQ(owner.downloads[0].fileId, "MF7");
    EXPECT_EQ(owner.downloads[0].view, &view);
    EXPECT_EQ(owner.downloads[0].buttonNum, 2);
    // Two states move at different times: isDisp turns with the click, while the switch still
    // offers to show until the picture has arrived. A failed download would otherwise leave a
    // button offering to hide nothing.
    EXPECT_TRUE(view.isDisp());
    // The switch turns only when the owner says the picture arrived.
    EXPECT_EQ(view.dispSwitch(), QVDZARP0060ImagesView::DispSwitch::Display);
    EXPECT_TRUE(view.btnPreview->isHidden());

    const QImage card = cardImage(Qt::darkBlue);
    const std::string png = pngOf(card);
    // The picture goes in first and the switch turns after it, in the order an owner follows once
    // a download is complete.
    view.selectedImageFile(QByteArray::fromStdString(png));
    view.setDispSwitch();
    EXPECT_EQ(view.dispSwitch(), QVDZARP0060ImagesView::DispSwitch::Hide);
    EXPECT_FALSE(view.btnPreview->isHidden());
    EXPECT_TRUE(samePixels(view.btnDispSwitch->getNormalImage(), imageNamed("imgBtnMyNoImgHd")));
    EXPECT_EQ(view.btnDispSwitch->text(), QStringLiteral("非表示"));
    EXPECT_EQ(view.btnPreview->text(), QStringLiteral("拡大表示"));
    EXPECT_TRUE(samePixels(view.imageViewWell->image(), QPixmap::fromImage(card)));
    render(&view, "QVDZARP0060ImagesView-shown");

    // A second setDispSwitch changes nothing.
    view.setDispSwitch();
    EXPECT_EQ(view.dispSwitch(), QVDZARP0060ImagesView::DispSwitch::Hide);

    const struct {
        bool editConfirmation;
        const char* filepath;
    } previewCases[] = {{false, ""}, {true, "card.png"}};
    for (const auto& c : previewCases) {
        owner.previews.clear();
        owner.editConfirmation = c.editConfirmation;
        view.btnPreview_Click();
        ASSERT_EQ(owner.previews.size(), 1u);
        const auto& preview = owner.previews[0];
        EXPECT_EQ(preview.fileServer, "my");
        EXPECT_EQ(preview.moveType, "0");
        EXPECT_EQ(preview.fileType, "0");
        EXPECT_EQ(preview.filepath, c.filepath);
        EXPECT_EQ(preview.fileInfo.value("fileID").toString(), "MF7");
        EXPECT_TRUE(samePixels(preview.image, QPixmap::fromImage(card)));
    }

    // Hiding: the placeholder again, no preview, the switch back; no download.
    view.btnDispSwitch_Click();
    EXPECT_FALSE(view.isDisp());
    // Still the one download from the first click, as hiding needs nothing from the owner.
    EXPECT_EQ(owner.downloads.size(), 1u);
    EXPECT_TRUE(view.btnPreview->isHidden());
    EXPECT_EQ(view.dispSwitch(), QVDZARP0060ImagesView::DispSwitch::Display);
    EXPECT_TRUE(samePixels(view.imageViewWell->image(), imageNamed("imgMyNoImgRgt")));
    EXPECT_TRUE(samePixels(view.btnDispSwitch->getNormalImage(), imageNamed("imgBtnMyNoImgDisp")));
    EXPECT_EQ(view.btnDispSwitch->text(), QStringLiteral("表示"));
    owner.previews.clear();
    view.btnPreview_Click();
    EXPECT_TRUE(owner.previews.empty());
    render(&view, "QVDZARP0060ImagesView-hidden");
}

// Showing twice still gives one panel, and hiding twice is harmless. The panel count therefore
// runs 1, 0 and, after a further hide and a show with empty text, 1 again.
TEST_F(ImagesViewTest, OneOverlayAtMost) {
    view.dispProcessingScreen(QStringLiteral("取得中"), true);
    view.dispProcessingScreen(QStringLiteral("取得中"), true);
    EXPECT_EQ(view.processingPanelCount(), 1);
    view.hideProcessingScreen();
    EXPECT_EQ(view.processingPanelCount(), 0);
    view.hideProcessingScreen();
    view.dispProcessingScreen(QString(), true);
    EXPECT_EQ(view.processingPanelCount(), 1);
    view.hideProcessingScreen();
}

class ImageViewerTest : public test::MyNumberFixture {
protected:
    std::shared_ptr<QVDZARP0280WindowController> openViewer(const QByteArray& bytes, const QString& fileId,
                                                            const QString& server) {
        auto viewer = makeWindow<QVDZARP0280WindowController>();
        // Bytes, file id and server are set before showSelf, because the show decides from them
        // whether and where to download. If there is nothing to download, the wait below ends at
        // once.
        viewer->setClientDataOfImageData(bytes);
        viewer->setFileId(fileId);
        viewer->setFileServer(server);
        // Both values are read at the moment of closing, through a raw pointer so that the
        // callback does not keep the viewer alive.
        viewer->setClosedEvent(closedTarget_, [this, raw = viewer.get()](const QVariant&) {
            closedWith_ = raw->getOpenFormId();
            closedParent_ = raw->getParentClose();
        });
        viewer->showSelf();
        EXPECT_TRUE(test::spinUntil([&] { return !viewer->isDownloadMyNumberFileBusy(); }));
        return viewer;
    }
    // A file of the MyNumber store and one of the online storage.
    std::string addMyNumberFile(const std::string& content) {
        // withState hands the callback's result on, so the id is drawn and the file stored under
        // it in a single step.
        return svc().withState([&](fake::ServiceState& s) {
            const std::string id = s.myNumber.nextId("MF");
            s.myNumber.files[id] = {id, "card.png", content};
            return id;
        });
    }
    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // -1 stands for no close seen, since 0 is the id of an ordinary close.
    int closedWith_ = -1;
    bool closedParent_ = false;
};

TEST_F(ImageViewerTest, WhereThePictureComesFrom) {
    const QImage my = cardImage(Qt::darkGreen);
    const QImage stored = cardImage(Qt::darkRed);
    const QImage handed = cardImage(Qt::darkMagenta);
    const std::string myId = addMyNumberFile(pngOf(my));
    // The content is deliberately no picture. If the viewer fetched the file itself and not its
    // preview image, nothing could be shown and the case would fail.
    const std::string storedId = addFile("", "scan.png", "the stored file itself");
    // The storage's preview image of that file.
    svc().withState([&](fake::ServiceState& s) {
        s.office.detailImages[storedId] = pngOf(stored);
        return 0;
    });
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string fileId;
        const char* server;
        const char* requestPath;  // "" none
        QImage shown;
    };
    // The server text "my" selects the MyNumber store, and both the empty text and "storage" lead
    // to the online storage. Given bytes come before either, and without bytes and id there is no
    // request.
    const Case cases[] = {
        {"handed-in bytes win over the file id", QByteArray::fromStdString(pngOf(handed)), myId, "my", "", handed},
        {"nothing at all", {}, "", "my", "", {}},
        {"the MyNumber store", {}, myId, "my", "/service/qvd/mynumber/.*/download", my},
        {"the online storage", {}, storedId, "", "/service/qvd/file/.*", stored},
        {"another server text", {}, storedId, "storage", "/service/qvd/file/.*", stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the requests of the round before, so that exactly one, or none, is expected
        // here.
        svc().clearRequests();
        auto viewer = openViewer(c.bytes, QString::fromStdString(c.fileId), QString::fromUtf8(c.server));
        const auto all = svc().requests();
        if (*c.requestPath == '\0') {
            EXPECT_TRUE(all.empty());
        } else {
            ASSERT_EQ(all.size(), 1u);
            // regex_match has to cover the whole path, so a longer or different address fails. The
            // id is then looked for separately, as the pattern leaves it open.
            EXPECT_TRUE(std::regex_match(all[0].path, std::regex(c.requestPath))) << all[0].path;
            EXPECT_NE(all[0].path.find(c.fileId), std::string::npos);
            // Among these cases "my" is the one server text that starts with m. The others must
            // ask for the preview.
            if (*c.server != 'm') {
                EXPECT_NE(all[0].query.find("preview"), std::string::npos) << all[0].query;
            }
        }
        if (c.shown.isNull()) {
            EXPECT_TRUE(viewer->picImage->isHidden());
        } else {
            EXPECT_FALSE(viewer->picImage->isHidden());
            EXPECT_TRUE(samePixels(viewer->picImage->image(), QPixmap::fromImage(c.shown)));
        }
        EXPECT_TRUE(prompter.codes().empty());
        // The first case has the same file id but brings its own bytes, so both conditions are
        // needed to pick the MyNumber store case.
        if (c.fileId == myId && c.bytes.isEmpty()) render(viewer->window(), "QVDZARP0280Window");
        viewer->btnClose_Click();
        // The close button reports parent-close as true together with id 0, unlike the maintenance
        // and suspension cases below, which close with 5.
        EXPECT_TRUE(closedParent_);
        EXPECT_EQ(closedWith_, 0);
        finish(viewer);
    }
}

TEST_F(ImageViewerTest, FailedDownloads) {
    const std::string myId = addMyNumberFile("not a picture");
    const struct {
        int status, serviceError;
        bool closes;
        int closedWith;
    } cases[] = {
        {409, 130, true, 0},   // no MyNumber authority: the viewer closes, its opener stays
        {503, -1, true, 5},    // maintenance
        {401, 67, true, 5},    // suspended
        {404, -1, false, -1},  // the file is gone: the window stays open and empty
    };
    for (const auto& c : cases) {
        // Joins both codes into one number for the failure text: 409 with 130 gives 409130, and
        // 404 with -1 gives 403999.
        SCOPED_TRACE(c.status * 1000 + c.serviceError);
        prompter.clear();
        // Reset on each round, so that the 404 case does not see the 5 left by the round before.
        closedWith_ = -1;
        closedParent_ = false;
        svc().injectFault("/service/qvd/mynumber/.*", 1, statusFault(c.status, c.serviceError));
        auto viewer = openViewer({}, QString::fromStdString(myId), QStringLiteral("my"));
        // One message for each failure, also for the missing file, where the window stays open.
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_EQ(viewer->isClosed(), c.closes);
        EXPECT_EQ(closedWith_, c.closedWith);
        if (c.closes) {
            EXPECT_TRUE(closedParent_);
        }
        EXPECT_TRUE(viewer->picImage->image().isNull());
        finish(viewer);
        SetUp();
    }
    // Bytes that are no picture show nothing, without a message.
    const std::string junk = addMyNumberFile("not a picture");
    auto viewer = openViewer({}, QString::fromStdString(junk), QStringLiteral("my"));
    EXPECT_TRUE(prompter.codes().empty());
    EXPECT_FALSE(viewer->isClosed());
    finish(viewer);
}

}  // namespace
}  // namespace tenmori
