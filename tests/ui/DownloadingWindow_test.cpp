/*
 * Puts the download progress window into its numbered states and checks what it shows, how an
 * announced save ends and when a close request really closes it. The tables build a fresh
 * controller per row, call showSelf before changeScreen and finish with closeSelf, so no row
 * inherits state from the one before. lookOf reads the live widgets into a Look, which the tests
 * compare field by field with the expected values. Screenshots are also written under
 * TENMORI_UI_SHOT_DIR, but they are not compared with reference images.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include "UiTestSupport.h"
#include "common/EventWait.h"
#include "ui/ImageResources.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Uses EXPECT rather than ASSERT, so a failed grab or save marks the test as failed while the
// caller still runs its remaining checks. The directory macro must expand to a string literal,
// because it is joined to "/" at compile time.
QImage renderShot(QWidget* window, const QString& name) {
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(shot.isNull()) << name.toStdString();
    // save() does not create directories, so the path is made first; mkpath also succeeds when it
    // already exists.
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/") + name + QStringLiteral(".png")))
        << name.toStdString();
    return shot;
}

// Compares pixels, not pixmap identity. Both sides are converted to ARGB32 so that a different
// storage format alone cannot make equal pictures unequal. Two null pixmaps count as the same, a
// null and a loaded one do not.
bool samePicture(const QPixmap& a, const QPixmap& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// What the window shows.
struct Look {
    QString title;
    bool message1;
    bool message2;
    bool message3;
    bool message4;
    bool picture;
    bool animating;
    const char* button;  // the button's image; its hover image is this + "Over"
};

// The button is recognised by its normal image, compared with the two known ones. Any other image
// gives "?", which matches no table row and so shows up as a readable mismatch in EXPECT_STREQ.
Look lookOf(const QVDDownloadingWindowController& w) {
    const char* button = samePicture(w.btnProcess->getNormalImage(), imageNamed("btnBackgroundContinuation"))
                             ? "btnBackgroundContinuation"
                         : samePicture(w.btnProcess->getNormalImage(), imageNamed("btnCloseWide")) ? "btnCloseWide"
                                                                                                   : "?";
    // The order must follow the fields of Look, since this is aggregate initialisation. isHidden()
    // reports a widget's own hidden flag, so the result does not depend on whether its parents are
    // on screen.
    return {w.lblTitle->text(),
            !w.lblMessage1->isHidden(),
            !w.lblMessage2->isHidden(),
            !w.lblMessage3->isHidden(),
            !w.lblMessage4->isHidden(),
            !w.picDownloading->isHidden(),
            w.isAnimating(),
            button};
}

TEST(DownloadingWindow, EachStateShowsItsTitleMessagesAndButton) {
    const QString saving = QString::fromUtf8(QVDDownloadingWindowController::kSavingTitle);
    struct Case {
        int state;
        Look look;
    };
    const Case cases[] = {
        {1, {QStringLiteral("ダウンロード中"), false, false, false, false, true, true, "btnBackgroundContinuation"}},
        {2, {saving, false, true, true, true, false, false, "btnCloseWide"}},
        {3, {saving, true, true, true, true, false, false, "btnCloseWide"}},
        {4, {QStringLiteral("ダウンロードに失敗しました。"), false, false, true, false, false, false, "btnCloseWide"}},
        {5, {saving, false, false, true, true, false, false, "btnCloseWide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        auto w = makeShared<QVDDownloadingWindowController>();
        w->setScreenKey(QStringLiteral("7"));
        w->showSelf();
        // Cleared before the state change, so the true expected further down can only have been
        // set after this point.
        w->btnProcess->setHoverChanged(false);
        w->changeScreen(c.state);
        const Look look = lookOf(*w);
        EXPECT_EQ(look.title, c.look.title);
        EXPECT_EQ(look.message1, c.look.message1);
        EXPECT_EQ(look.message2, c.look.message2);
        EXPECT_EQ(look.message3, c.look.message3);
        EXPECT_EQ(look.message4, c.look.message4);
        EXPECT_EQ(look.picture, c.look.picture);
        EXPECT_EQ(look.animating, c.look.animating);
        EXPECT_STREQ(look.button, c.look.button);
        // The expected hover image follows from the normal one: "btnCloseWide" gives
        // "btnCloseWideOver".
        const std::string over = std::string(c.look.button) + "Over";
        EXPECT_TRUE(samePicture(w->btnProcess->getHoverImage(), imageNamed(over.c_str())));
        EXPECT_TRUE(w->btnProcess->hoverChanged());
        EXPECT_EQ(w->getScreenMode(), c.state);
        // State 5 shows the note of state 2 in the last place, in black.
        if (c.state == 5) {
            EXPECT_EQ(w->lblMessage4->text(), w->lblMessage2->text());
            EXPECT_EQ(w->lblMessage4->palette().color(QPalette::WindowText), QColor(Qt::black));
        } else if (c.look.message4) {
            EXPECT_NE(w->lblMessage4->text(), w->lblMessage2->text());
        }
        if (c.state == 1) {
            // The picture turns while the download goes on.
            const QPixmap before = w->picDownloading->image();
            EXPECT_TRUE(test::spinUntil([&] { return !samePicture(before, w->picDownloading->image()); }, 2000));
        }
        renderShot(w->window(), QStringLiteral("downloading_state%1").arg(c.state));
        w->closeSelf();
    }
}

// The states that announce the save say that it is done once the opener
// reports its end; the downloading and the failed state stay as they are.
TEST(DownloadingWindow, AnAnnouncedSaveEndsWithTheSavedTitle) {
    const QString saved = QString::fromUtf8(QVDDownloadingWindowController::kSavedTitle);
    const struct {
        int state;
        QString title;
        bool message1;
        bool message3;
        // Whether saveEnded() takes effect: true for states 2, 3 and 5, false for 1 and 4, where
        // the title stays the state's own.
        bool ended;
    } cases[] = {
        {1, QStringLiteral("ダウンロード中"), false, false, false},
        {2, saved, false, true, true},
        {3, saved, true, true, true},
        {4, QStringLiteral("ダウンロードに失敗しました。"), false, true, false},
        {5, saved, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto w = makeShared<QVDDownloadingWindowController>();
        w->showSelf();
        w->changeScreen(c.state);
        // Has to come after changeScreen(), because entering a state clears the ended flag, as the
        // end of this loop checks.
        w->saveEnded();
        const Look look = lookOf(*w);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.message1, c.message1);
        EXPECT_EQ(look.message3, c.message3);
        // Nothing says a save is still under way.
        EXPECT_FALSE(look.message2 && c.ended);
        EXPECT_FALSE(look.message4 && c.ended);
        EXPECT_EQ(w->isSaveEnded(), c.ended);
        EXPECT_EQ(w->getScreenMode(), c.state);
        if (c.state == 3) renderShot(w->window(), QStringLiteral("downloading_saved_some_failed"));
        if (c.state == 2) renderShot(w->window(), QStringLiteral("downloading_saved"));
        // A new state starts over.
        w->changeScreen(2);
        // In the row for state 2 this enters the state the window is already in, so changeScreen()
        // must reset the title and the flag even when the number does not change.
        EXPECT_EQ(w->lblTitle->text(), QString::fromUtf8(QVDDownloadingWindowController::kSavingTitle));
        EXPECT_FALSE(w->isSaveEnded());
        w->closeSelf();
    }
}

TEST(DownloadingWindow, TitlesTheOpenerSetsReplaceTheDefaults) {
    auto w = makeShared<QVDDownloadingWindowController>();
    w->setDownloadingTitle(QStringLiteral("CSV出力中"));
    w->setFailedTitle(QStringLiteral("CSV出力に失敗しました。"));
    w->showSelf();
    // No changeScreen() has run yet: a newly shown window already carries the downloading title.
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("CSV出力中"));
    w->changeScreen(4);
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("CSV出力に失敗しました。"));
    renderShot(w->window(), QStringLiteral("downloading_csv_failed"));
    w->closeSelf();
}

// A close request from the button or the title bar is turned into minimising while state 1 lasts;
// in the other states listed it closes the window and reports the closed event.
TEST(DownloadingWindow, InState1TheWindowGoesToTheDockInsteadOfClosing) {
    enum class Action { Button, CloseControl };
    struct Case {
        int state;
        Action action;
        bool closes;
    };
    const Case cases[] = {
        {1, Action::Button, false},
        {1, Action::CloseControl, false},
        {4, Action::Button, true},
        {4, Action::CloseControl, true},
        {2, Action::Button, true},
        {5, Action::CloseControl, true},
        // A state outside 1 to 5: the look stays that of state 1, yet the window closes.
        {9, Action::Button, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << (c.action == Action::Button ? " button" : " close control"));
        auto w = makeShared<QVDDownloadingWindowController>();
        EventLog log;
        w->setClosedEvent(someTarget(), log.recorder("closed"));
        w->showSelf();
        w->changeScreen(c.state);
        // State 9 separates the look from the close rule: title and animation are left over from
        // state 1, but the close decision follows the number that was passed in.
        if (c.state == 9) {
            EXPECT_EQ(w->lblTitle->text(), QStringLiteral("ダウンロード中"));
            EXPECT_TRUE(w->isAnimating());
        }
        if (c.action == Action::Button) {
            QTest::mouseClick(w->btnProcess, Qt::LeftButton);
        } else {
            // The title bar's close control.
            w->window()->close();
        }
        // Lets pending events run before the outcome is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(w->isClosed(), c.closes);
        // The closed event arrives exactly once on a real close and not at all when the window is
        // only minimised.
        EXPECT_EQ(log.names.size(), c.closes ? 1u : 0u);
        if (!c.closes) {
            EXPECT_TRUE(w->window()->isMinimized());
            // Minimising must not stop the animation, as the download is still going on.
            EXPECT_TRUE(w->isAnimating());
            // Closing by code is not asked: the opener closes it in any state.
            w->closeSelf();
            EXPECT_TRUE(w->isClosed());
        }
    }
}

}  // namespace
