/*
 * Checks the processing overlay of a window controller and what a controller hands to a child it
 * opens. The overlay is a white panel with a picture and, if there is a message, a label; showing
 * it hides the screen's controls and hiding it shows them again. Layout is checked through frames
 * measured from the bottom left, and the look through pixels of a grabbed window, which count from
 * the top left. A window has to be shown before its overlay is put up, since showing it removes
 * the overlay unless the screen is set to keep it.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDPanel.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

std::shared_ptr<TestScreen> makeLoadedScreen() {
    auto screen = makeShared<TestScreen>();
    // Called for its effect and not for its result: the tests reach for the screen's buttons right
    // afterwards.
    screen->window();
    return screen;
}

TEST(ProcessingOverlay, CoversTheWindowWithPictureAndMessageWhereLaidOut) {
    auto screen = makeLoadedScreen();
    screen->dispProcessingScreen("処理中", true);
    ASSERT_NE(screen->processingPanel(), nullptr);
    ASSERT_NE(screen->processingPicture(), nullptr);
    ASSERT_NE(screen->processingLabel(), nullptr);
    // Bottom-left based, for a 500 x 300 window.
    EXPECT_EQ(widgetFrame(screen->processingPanel()), QRectF(0, 0, 500, 300));
    // Centred across the window: (500 - 110) / 2 = 195. Measured from the top, the picture starts
    // at 300 - 125 - 110 = 65.
    EXPECT_EQ(widgetFrame(screen->processingPicture()), QRectF(195, 125, 110, 110));
    // The label ends at 98 + 17 = 115, ten below the picture. From the top it covers the rows 185
    // to 201, the strip that the pixel test scans.
    EXPECT_EQ(widgetFrame(screen->processingLabel()), QRectF(0, 98, 500, 17));
    EXPECT_EQ(screen->processingLabel()->text(), QString::fromUtf8("処理中"));
    EXPECT_FALSE(screen->processingPicture()->image().isNull());
    EXPECT_TRUE(screen->isVisibleDispProcessingScreen());

    screen->changeProcessingScreenMessage("バージョンアップ中");
    EXPECT_EQ(screen->processingLabel()->text(), QString::fromUtf8("バージョンアップ中"));
    flushDeletes();
}

TEST(ProcessingOverlay, HidesTheControlsAndBringsEveryOneBack) {
    auto screen = makeLoadedScreen();
    screen->cancelButton->hide();  // hidden by the screen before the overlay
    screen->dispProcessingScreen("取得中", true);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be of no use here,
    // because the window is not shown in this test.
    EXPECT_TRUE(screen->okButton->isHidden());
    EXPECT_TRUE(screen->cancelButton->isHidden());
    EXPECT_FALSE(screen->processingPanel()->isHidden());

    screen->hideProcessingScreen();
    EXPECT_EQ(screen->processingPanel(), nullptr);
    EXPECT_EQ(screen->processingPicture(), nullptr);
    EXPECT_EQ(screen->processingLabel(), nullptr);
    EXPECT_FALSE(screen->okButton->isHidden());
    // The state from before the overlay is not remembered: this button was hidden by the screen
    // and is shown now. A screen that wants it hidden has to hide it again.
    EXPECT_FALSE(screen->cancelButton->isHidden());
    EXPECT_FALSE(screen->isVisibleDispProcessingScreen());
    flushDeletes();
}

TEST(ProcessingOverlay, WithoutMessageThereIsNoLabel) {
    // The cast gives both entries the type const char*, without which the loop could not deduce
    // one type for the list.
    for (const char* message : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(message == nullptr ? "null" : "empty");
        auto screen = makeLoadedScreen();
        screen->dispProcessingScreen(message, true);
        EXPECT_NE(screen->processingPanel(), nullptr);
        EXPECT_EQ(screen->processingLabel(), nullptr);
        // The panel exists, yet the answer is false, so this query cannot be used to find out
        // whether an overlay is up when it has no message.
        EXPECT_FALSE(screen->isVisibleDispProcessingScreen());
        // Changing the message does not create a label that was not there at the start.
        screen->changeProcessingScreenMessage("処理中");
        EXPECT_EQ(screen->processingLabel(), nullptr);
    }
    flushDeletes();
}

TEST(ProcessingOverlay, SecondShowKeepsTheMessageAndOnlyMovesTheToolbarButton) {
    auto screen = makeLoadedScreen();
    screen->dispProcessingScreen("取得中", true);
    QVDPanel* first = screen->processingPanel();
    EXPECT_TRUE(screen->isToolbarButtonShown());
    screen->dispProcessingScreen("ログイン中", false);
    // The same panel object shows that a second call does not build another overlay. The message
    // stays too; changeProcessingScreenMessage() is the way to replace it.
    EXPECT_EQ(screen->processingPanel(), first);
    EXPECT_EQ(screen->processingLabel()->text(), QString::fromUtf8("取得中"));
    EXPECT_FALSE(screen->isToolbarButtonShown());
    flushDeletes();
}

TEST(ProcessingOverlay, HidingSetsTheToolbarButtonEvenWithoutAnOverlay) {
    struct Case {
        bool hideControlBox;
        bool shown;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hideControlBox);
        auto screen = makeLoadedScreen();
        screen->setHideControlBox(c.hideControlBox);
        // The overlay is shown with the opposite of the expected button state. With hideControlBox
        // false it starts at false and must end at true, so the result can only come from hiding
        // the overlay.
        screen->dispProcessingScreen("処理中", !c.shown);
        screen->hideProcessingScreen();
        EXPECT_EQ(screen->isToolbarButtonShown(), c.shown);
        screen->dispProcessingScreen(nullptr, !c.shown);
        screen->hideProcessingScreen();
        screen->hideProcessingScreen();  // no overlay now
        EXPECT_EQ(screen->isToolbarButtonShown(), c.shown);
    }
    flushDeletes();
}

TEST(ProcessingOverlay, ShowingTheWindowRemovesItUnlessTheScreenKeepsIt) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        auto screen = makeLoadedScreen();
        screen->setNoShownHideProcessingScreen(keep);
        screen->dispProcessingScreen("処理中", true);
        screen->showSelf();
        // Panel and control are tied together: if the overlay is kept, the button stays hidden,
        // and if it is removed, the button is back.
        EXPECT_EQ(screen->processingPanel() != nullptr, keep);
        EXPECT_EQ(screen->okButton->isHidden(), keep);
    }
    flushDeletes();
}

// The look of a window with the overlay, saved for a person to check and
// checked here by a few pixels.
TEST(ProcessingOverlay, RendersWhitePanelPictureAndMessage) {
    auto screen = makeLoadedScreen();
    screen->showSelf();
    // Comes after showSelf(), which would otherwise take the overlay away before the picture is
    // grabbed.
    screen->dispProcessingScreen("処理中", true);
    QWidget* window = screen->window();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/processing-overlay.png"));
    // Stops the test on another size, since the fixed pixel positions below would then be wrong or
    // outside the image.
    ASSERT_EQ(shot.size(), QSize(500, 300));

    // White where the buttons were.
    EXPECT_EQ(QColor(shot.pixel(340, 265)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::white));
    // The ring of the loading picture, whose top left corner is at (195, 65)
    // in Qt's terms: its strong end lies just right of the top.
    const QColor ring(shot.pixel(262, 65 + 20));
    // The picture's centre is at (250, 120), so the sampled point lies 12 to the right and 35
    // above it. Comparing blue with red leaves room for blending, where an exact colour would not.
    EXPECT_GT(ring.blue(), ring.red() + 40) << ring.name().toStdString();
    // The message: dark pixels in the label's strip (y 185..201), none above it.
    int dark = 0;
    // Scans 17 rows of 100 columns around the middle of the window. A small minimum of dark pixels
    // is asked for, because the exact shapes depend on the font rendering.
    for (int y = 185; y < 202; ++y) {
        for (int x = 200; x < 300; ++x) {
            dark += QColor(shot.pixel(x, y)).lightness() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    flushDeletes();
}

// A screen laid out the way the screens are: bottom-left based frames, a
// Japanese label, a link, a framed panel and picture buttons.
class ShotScreen : public QVDExWindowController {
public:
    // The buttons are children of the window, which deletes them; these pointers are borrowed and
    // stay null until buildWindow() has run.
    QVDButton* csvButton = nullptr;
    QVDButton* lastButton = nullptr;
    QVDButton* closeButton = nullptr;

protected:
    void buildWindow(QVDWindow* window) override {
        window->resize(500, 300);
        // Builds a button whose three pictures follow one naming pattern: the base name, then Ov
        // for hover and Ivd for disabled.
        const auto pictureButton = [window](const char* name, const QRectF& frame) {
            auto* button = new QVDButton(window);
            const std::string base(name);
            button->setNormalImage(imageNamed(name));
            button->setHoverImage(imageNamed((base + "Ov").c_str()));
            button->setInvalidImage(imageNamed((base + "Ivd").c_str()));
            button->setHoverChanged(true);
            setWidgetFrame(button, frame);
            return button;
        };
        auto* title = new QVDLabel(window);
        title->setFont(layoutFont(QStringLiteral("IPAGothic"), 14, true));
        // Measured from the top this is 300 - 250 - 30 = 20, so the title lies in the rows 20 to
        // 49 that the test scans for dark pixels.
        setWidgetFrame(title, QRectF(20, 250, 460, 30));
        title->setText(QString::fromUtf8("ファイル一覧の出力"));
        auto* row = new QVDPanel(window);
        row->setBackgroundColor(QColor(240, 244, 250));
        row->setBordered(true);
        setWidgetFrame(row, QRectF(20, 110, 460, 120));
        auto* note = new QVDLabel(row);
        note->setFont(layoutFont(QStringLiteral("IPAGothic"), 12));
        // The frame is relative to the panel and not to the window: 440 x 100 leaves a margin of
        // 10 on each side of the 460 x 120 panel.
        setWidgetFrame(note, QRectF(10, 10, 440, 100));
        note->setText(
            QString::fromUtf8("選択したフォルダのファイル一覧をCSVで保存します。\n"
                              "保存先を選んでから「CSV出力」を押してください。"));
        auto* link = new QVDLink(window);
        link->setFont(layoutFont(QStringLiteral("IPAGothic"), 12));
        link->setLinkEnabledColor(QColor(0, 90, 200));
        link->setLinkEnabled(true);
        setWidgetFrame(link, QRectF(20, 70, 200, 20));
        link->setText(QString::fromUtf8("ヘルプを表示する"));
        csvButton = pictureButton("imgBtnCsvOut", QRectF(360, 20, 120, 30));
        lastButton = pictureButton("btnPagingLast", QRectF(320, 23, 28, 24));
        // These pictures end in Over and Invalid and do not fit the helper's pattern, so all three
        // are set again by their own names.
        lastButton->setNormalImage(imageNamed("btnPagingLast"));
        lastButton->setHoverImage(imageNamed("btnPagingLastOver"));
        lastButton->setInvalidImage(imageNamed("btnPagingLastInvalid"));
        // Disabled so that the test can find the third picture on the screen.
        lastButton->setEnabled(false);
        // Overlaps the right end of the title's frame. Being created later, it lies above the
        // label, so it has to stay behind the title in this order.
        closeButton = pictureButton("imgBtnClSm", QRectF(456, 266, 24, 24));
    }
};

// The look of a laid-out screen, then of the same screen under the overlay,
// saved for a person to check and checked here by a few pixels.
TEST(ProcessingOverlay, RendersALaidOutScreenAndThenItsOverlay) {
    auto screen = makeShared<ShotScreen>();
    screen->showSelf();
    QWidget* window = screen->window();
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    const QImage controls = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    controls.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/screen-controls.png"));
    ASSERT_EQ(controls.size(), QSize(500, 300));
    // The picture buttons show their own images where they were laid out
    // (in Qt's top-left terms), the disabled one its disabled picture.
    // Compared inside the pictures, away from their blended rounded edges.
    const auto drawnAs = [&controls](const QRect& where, const QPixmap& picture) {
        const QImage image = picture.toImage();
        int compared = 0;
        for (int y = 4; y < where.height() - 4; ++y) {
            for (int x = 4; x < where.width() - 4; ++x) {
                // Only opaque pixels are compared, as translucent ones are mixed with the
                // background. The alpha bits are set because an RGB32 image reports each pixel as
                // opaque.
                if (qAlpha(image.pixel(x, y)) == 255 &&
                    controls.pixel(where.x() + x, where.y() + y) != (image.pixel(x, y) | 0xff000000u)) {
                    return false;
                }
                compared += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
            }
        }
        // Guards against an empty or transparent picture, which would pass without a single
        // comparison. Even the 24 x 24 button offers 16 x 16 = 256 candidates inside the border.
        return compared > 50;
    };
    EXPECT_TRUE(drawnAs(QRect(360, 250, 120, 30), imageNamed("imgBtnCsvOut")));
    EXPECT_TRUE(drawnAs(QRect(320, 253, 28, 24), imageNamed("btnPagingLastInvalid")));
    EXPECT_TRUE(drawnAs(QRect(456, 10, 24, 24), imageNamed("imgBtnClSm")));
    // The title text: dark pixels in its strip.
    int dark = 0;
    for (int y = 20; y < 50; ++y) {
        for (int x = 20; x < 200; ++x) {
            dark += QColor(controls.pixel(x, y)).lightness() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 50);

    screen->dispProcessingScreen("処理中", true);
    const QImage covered = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    covered.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/screen-processing-overlay.png"));
    EXPECT_EQ(QColor(covered.pixel(400, 265)), QColor(Qt::white));  // the CSV button is gone
    EXPECT_EQ(QColor(covered.pixel(30, 35)), QColor(Qt::white));    // and the title

    screen->hideProcessingScreen();
    const QImage back = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Comparing whole images shows that each control returns with its place and state, the
    // disabled button included.
    EXPECT_EQ(back, controls);
    flushDeletes();
}

TEST(ExWindowController, HandsItsGivenLocationAndSharedObjectsToAChild) {
    // The numbers are never read; the array only supplies distinct addresses. Since each setter
    // gets another element, two pointers swapped on the way to the child would show.
    int records[20];
    auto opener = makeShared<TestScreen>();
    opener->setLocation(QPointF(200, 150));
    // The child must receive the location that was set, (200, 150), and not the position of the
    // opener's window.
    opener->window()->move(10, 10);  // where it stands now does not count
    opener->setLoginData(reinterpret_cast<LoginData*>(&records[0]));
    opener->setLoginSettings(reinterpret_cast<LoginSettings*>(&records[1]));
    opener->setBackupSettings(reinterpret_cast<BackupSettings*>(&records[2]));
    opener->setWidgetSettings(reinterpret_cast<WidgetSettings*>(&records[3]));
    opener->setNoticeSettings(reinterpret_cast<NoticeSettings*>(&records[4]));
    opener->setConnectSettings(reinterpret_cast<ConnectSettings*>(&records[5]));
    opener->setActiveTime(reinterpret_cast<ActiveTime*>(&records[6]));
    opener->setClientData(reinterpret_cast<ClientData*>(&records[7]));
    std::atomic<bool> forceLogout{false};
    opener->setForceLogout(&forceLogout);
    opener->setBackupHistoryList(reinterpret_cast<HistoryList*>(&records[8]));
    opener->setRestoreHistoryList(reinterpret_cast<HistoryList*>(&records[9]));
    opener->setDeleteHistoryList(reinterpret_cast<HistoryList*>(&records[10]));
    opener->setBackupManagement(reinterpret_cast<QVDBackupManagement*>(&records[11]));
    opener->setRestoreManagement(reinterpret_cast<QVDRestoreManagement*>(&records[12]));
    // Not handed over:
    opener->setWindowSettings(reinterpret_cast<WindowSettings*>(&records[13]));
    opener->setMoveSettings(reinterpret_cast<MoveSettings*>(&records[14]));
    opener->setMyfolderData(reinterpret_cast<FileData*>(&records[15]));
    opener->setAutobackupfolderList(reinterpret_cast<FileList*>(&records[16]));
    opener->setForceDisplayClientAutobackupId("0123456789abcdef0123456789abcdef");

    auto child = makeShared<TestScreen>();
    // Runs before the child's window is asked for, so the location and the shared objects are
    // already in place by then.
    opener->setSettingsToWindowController(child.get());
    child->window();
    EXPECT_EQ(child->getLocation(), QPointF(200, 150));
    // The pointers themselves are compared: opener and child share one object, so a change made
    // through one is seen by the other.
    EXPECT_EQ(child->loginData(), opener->loginData());
    EXPECT_EQ(child->loginSettings(), opener->loginSettings());
    EXPECT_EQ(child->backupSettings(), opener->backupSettings());
    EXPECT_EQ(child->widgetSettings(), opener->widgetSettings());
    EXPECT_EQ(child->noticeSettings(), opener->noticeSettings());
    EXPECT_EQ(child->connectSettings(), opener->connectSettings());
    EXPECT_EQ(child->activeTime(), opener->activeTime());
    EXPECT_EQ(child->clientData(), opener->clientData());
    EXPECT_EQ(child->forceLogout(), &forceLogout);
    EXPECT_EQ(child->backupHistoryList(), opener->backupHistoryList());
    EXPECT_EQ(child->restoreHistoryList(), opener->restoreHistoryList());
    EXPECT_EQ(child->deleteHistoryList(), opener->deleteHistoryList());
    EXPECT_EQ(child->backupManagement(), opener->backupManagement());
    EXPECT_EQ(child->restoreManagement(), opener->restoreManagement());
    // These are not passed on and stay null in the child, so a child that needs one has to be
    // given it separately.
    EXPECT_EQ(child->windowSettings(), nullptr);
    EXPECT_EQ(child->moveSettings(), nullptr);
    EXPECT_EQ(child->myfolderData(), nullptr);
    EXPECT_EQ(child->autobackupfolderList(), nullptr);
    EXPECT_EQ(child->forceDisplayClientAutobackupId(), nullptr);
    EXPECT_STREQ(opener->forceDisplayClientAutobackupId(), "0123456789abcdef0123456789abcdef");
    flushDeletes();
}

}  // namespace
