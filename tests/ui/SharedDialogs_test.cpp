/*
 * Operates the shared dialogs and the busy layer with simulated mouse and key events and checks
 * what they show, where their parts lie and what they report. The confirmation dialogs block in
 * showSelf(), so a handler is registered first, answers from inside the modal run, and the result
 * is read from the dialog afterwards. The delete and error-skip dialogs return from showSelf() at
 * once and pass on the choice through their closed event, so the test clicks directly and collects
 * values in that handler. The busy layer is a view inside a host window and is moved from state to
 * state by calls. Along the way some windows are saved as pictures under a fixed directory.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "ModalDriver.h"
#include "UiTestSupport.h"
#include "common/RenderShot.h"
#include "core/FileData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Prompter.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDConfirmInfoWindowController.h"
#include "ui/QVDConfirmWindowController.h"
#include "ui/QVDDeleteConfirmWindowController.h"
#include "ui/QVDErrorSkipDialogWindowController.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLoadingWindowController.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/QVDWindowController.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Renders a window to a PNG for people to look at; fails when it cannot.
QImage renderShot(QWidget* window, const char* name) {
    // RGB32 has no transparency, so a pixel read from the result can be compared with an opaque
    // colour.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(shot.isNull()) << name;
    // Saving does not create folders, so the target directory is made first. The checks are
    // EXPECTs because gtest's ASSERTs cannot be used in a function that returns a value.
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/") + QString::fromUtf8(name) + QStringLiteral(".png")))
        << name;
    return shot;
}

// ---- the two question dialogs -------------------------------------------------

enum class Answer { Yes, No, CloseControl };

// What the handler read while the dialog was open. The flags start false, so the checks for true
// fail if the handler did not run.
struct Seen {
    bool modal = false;
    bool inRun = false;
    QString title;
    QString message;
    QString yes;
    QString no;
    bool yesShown = false;
    bool noShown = false;
    bool boxShown = false;
    QString boxText;
};

// Registers the answer for a dialog that is about to open and returns at once, so call it before
// showSelf(). The lambda copies pointers only: the dialog, the Seen and the picture name must stay
// valid until the question has been answered.
void answerConfirm(QVDConfirmWindowController* dialog, Answer answer, Seen* seen, bool tick = false,
                   const char* shot = nullptr) {
    answerNextModal([=](QWidget* modal) {
        // Two conditions in one flag: the modal widget is this dialog's own window, and it blocks
        // the whole application and not just a parent window.
        seen->modal = modal == dialog->window() && modal->windowModality() == Qt::ApplicationModal;
        seen->inRun = dialog->isInModalRun();
        seen->title = dialog->txtTitle->text();
        seen->message = dialog->txtMessage->text();
        seen->yes = dialog->btnYes->text();
        seen->no = dialog->btnNo->text();
        seen->yesShown = dialog->btnYes->isVisible();
        seen->noShown = dialog->btnNo->isVisible();
        // Only the variant with a check box has these parts. For the plain dialog the cast gives
        // null, the box fields keep their defaults and tick has no effect.
        if (auto* info = dynamic_cast<QVDConfirmInfoWindowController*>(dialog)) {
            seen->boxShown = info->btnCheckbox->isVisible();
            seen->boxText = info->btnCheckbox->text();
            if (tick) {
                // The point is near the left edge, on the box itself. By default mouseClick aims
                // at the centre of the widget, which can lie outside the area that reacts.
                QTest::mouseClick(info->btnCheckbox, Qt::LeftButton, {}, QPoint(8, 10));
            }
        }
        // Taken after the tick and before the answer, so the picture shows the ticked box and a
        // window that is still open.
        if (shot != nullptr) {
            renderShot(modal, shot);
        }
        // The answer must be the last step, as each of the three ways ends the modal run. close()
        // stands for the control in the title bar.
        switch (answer) {
            case Answer::Yes:
                QTest::mouseClick(dialog->btnYes, Qt::LeftButton);
                break;
            case Answer::No:
                QTest::mouseClick(dialog->btnNo, Qt::LeftButton);
                break;
            case Answer::CloseControl:
                modal->close();
                break;
        }
    });
}

TEST(ConfirmDialog, RunsModallyUntilAnsweredAndReportsTheAnswer) {
    struct Case {
        Answer answer;
        bool result;
    };
    // Closing the window without pressing a button counts as a no.
    const Case cases[] = {{Answer::Yes, true}, {Answer::No, false}, {Answer::CloseControl, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        auto dialog = makeShared<QVDConfirmWindowController>();
        EventLog log;
        // Both events are recorded only to show that answering the question raises neither of
        // them.
        dialog->setClosedEvent(someTarget(), log.recorder("closed"));
        dialog->setDisposedEvent(someTarget(), log.recorder("disposed"));
        dialog->setTitle(QStringLiteral("ワーニング"));
        dialog->setMessage(QStringLiteral("転送を中断しますか？ <b>%s</b>"));
        dialog->setNoText(QStringLiteral("いいえ"));
        dialog->setYesText(QStringLiteral("はい"));
        Seen seen;
        // Registered before showSelf(), which does not return until somebody has answered.
        answerConfirm(dialog.get(), c.answer, &seen);
        dialog->showSelf();  // returns once answered

        EXPECT_EQ(dialog->result(), c.result);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.inRun);
        // Compared with seen.inRun, which was read while the question was open: the flag holds
        // during the wait and is cleared on return.
        EXPECT_FALSE(dialog->isInModalRun());
        EXPECT_EQ(seen.title, QStringLiteral("ワーニング"));
        EXPECT_EQ(seen.message, QStringLiteral("転送を中断しますか？ <b>%s</b>"));
        EXPECT_EQ(seen.no, QStringLiteral("いいえ"));
        EXPECT_EQ(seen.yes, QStringLiteral("はい"));
        EXPECT_EQ(dialog->txtMessage->textFormat(), Qt::PlainText);
        // The title bar names the client, as every window of it does: an
        // empty title would show the program's file name instead.
        EXPECT_EQ(dialog->window()->windowTitle(), QString::fromUtf8(QVDWindowController::kWindowTitle));
        // The question's closing is no closed event.
        EXPECT_TRUE(log.names.empty());
        // Answering hides the window but does not close the controller, so isClosed() stays false.
        EXPECT_FALSE(dialog->isClosed());
        EXPECT_FALSE(dialog->window()->isVisible());
    }
    flushDeletes();
}

TEST(ConfirmDialog, TimersAndQueuedWorkRunWhileItWaitsWithoutBusyLooping) {
    auto dialog = makeShared<QVDConfirmWindowController>();
    dialog->setYesText(QStringLiteral("はい"));
    dialog->setNoText(QStringLiteral("いいえ"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A tick every 20 ms gives about 20 in the 400 ms of waiting. Only 5 are required below, which
    // leaves room for a slow machine.
    ticker.start(20);
    bool queuedRan = false;
    // A queued call waits for an event loop. None runs between here and showSelf(), so it can only
    // be carried out by the loop inside the dialog.
    QMetaObject::invokeMethod(
        qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
    // Answer after 400 ms of waiting.
    QTimer::singleShot(400, [&] { QTest::mouseClick(dialog->btnYes, Qt::LeftButton); });
    // std::clock() measures processor time and not elapsed time. A wait that sleeps adds almost
    // nothing, while a loop spinning for 400 ms would come to about 0.4 s, above the limit of 0.25
    // s.
    const std::clock_t cpuBefore = std::clock();
    dialog->showSelf();
    const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    ticker.stop();
    EXPECT_TRUE(dialog->result());
    EXPECT_TRUE(queuedRan);
    EXPECT_GE(ticks, 5);
    // A polling loop would burn the whole 400 ms of processor time.
    EXPECT_LT(cpuSeconds, 0.25);
    flushDeletes();
}

TEST(ConfirmInfoDialog, CheckBoxAndButtonsFollowTheirTexts) {
    struct Case {
        const char* name;
        QString checkboxText;
        QString noText;
        bool tick;
        Answer answer;
        bool result;
        bool checked;
    };
    const QString box = QStringLiteral("次回以降表示しない");
    // The tick and the answer are independent: in the third row the dialog is closed, so the
    // result is false, but the tick is still reported. A null text takes its control away, which
    // the last two rows use for the box and for the no button.
    const Case cases[] = {
        {"ticked and OK", box, QStringLiteral("キャンセル"), true, Answer::Yes, true, true},
        {"unticked and cancel", box, QStringLiteral("キャンセル"), false, Answer::No, false, false},
        {"ticked and closed", box, QStringLiteral("キャンセル"), true, Answer::CloseControl, false, true},
        {"no check box", QString(), QStringLiteral("キャンセル"), false, Answer::Yes, true, false},
        {"only the yes button", box, QString(), false, Answer::Yes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = makeShared<QVDConfirmInfoWindowController>();
        dialog->setTitle(QStringLiteral("インフォメーション"));
        dialog->setMessage(QStringLiteral("お知らせがあります。"));
        dialog->setCheckboxText(c.checkboxText);
        dialog->setNoText(c.noText);
        dialog->setYesText(QStringLiteral("OK"));
        Seen seen;
        // Texts and answer are all in place before showSelf(), since the test gets control back
        // only after the dialog has been answered.
        answerConfirm(dialog.get(), c.answer, &seen, c.tick);
        dialog->showSelf();
        EXPECT_EQ(dialog->result(), c.result);
        EXPECT_EQ(dialog->isChecked(), c.checked);
        // It depends on null, not on empty: a text that was never given hides the control.
        EXPECT_EQ(seen.boxShown, !c.checkboxText.isNull());
        if (!c.checkboxText.isNull()) {
            EXPECT_EQ(seen.boxText, c.checkboxText);
        }
        EXPECT_EQ(seen.noShown, !c.noText.isNull());
        EXPECT_TRUE(seen.yesShown);
    }
    flushDeletes();
}

// How a question the real prompter shows looks: its kind of window, its
// title and its buttons from left to right.
struct QuestionLook {
    QString windowClass;
    QString titleBar;
    QString text;
    QStringList buttons;
};

// Shows `ask`'s question through the real prompter, notes how it looks and
// answers it with `answer`.
QuestionLook lookOfQuestion(const std::function<bool()>& ask, const QString& answer, bool* answered,
                            const char* shot = nullptr) {
    QuestionLook look;
    // Captures by reference, which is fine here because ask() runs the whole modal question before
    // this function returns.
    answerNextModal([&](QWidget* modal) {
        if (shot != nullptr) {
            EXPECT_FALSE(renderShot(modal, shot).isNull());
        }
        // The class name of the actual object is kept as text, so two questions can be compared
        // after both windows are gone.
        look.windowClass = QString::fromLatin1(modal->metaObject()->className());
        look.titleBar = modal->windowTitle();
        // Filled only when the question is a message box. A window of another kind leaves it
        // empty, and the text comparison in the test then fails.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) look.text = box->text();
        QList<QAbstractButton*> buttons = modal->findChildren<QAbstractButton*>();
        // Buttons that exist but are hidden are not part of how the question looks.
        buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                     [](const QAbstractButton* button) { return !button->isVisible(); }),
                      buttons.end());
        // findChildren gives the order of the object tree and not of the screen. Positions are
        // mapped to the window first, as buttons may sit in different parents and their own x
        // would not be comparable.
        std::sort(buttons.begin(), buttons.end(), [modal](const QAbstractButton* a, const QAbstractButton* b) {
            return a->mapTo(modal, QPoint(0, 0)).x() < b->mapTo(modal, QPoint(0, 0)).x();
        });
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : buttons) {
            look.buttons << button->text();
            if (button->text() == answer) chosen = button;
        }
        ASSERT_NE(chosen, nullptr) << answer.toStdString();
        QTest::mouseClick(chosen, Qt::LeftButton);
    });
    *answered = ask();
    return look;
}

TEST(ConfirmDialogs, TheQuestionAboutRunningWorkIsTheSameBoxAsEveryOtherYesNoQuestion) {
    // No stand-in installed: QVDCommon goes to the real prompter.
    ASSERT_NE(dynamic_cast<SystemPrompter*>(&Prompter::current()), nullptr);
    // The logout during a backup (MWPCZ005), beside the logout during a copy.
    const QString duringBackup = QString::fromUtf8(getErrorMessage(kAskLogoutDuringBackup));
    const QString duringCopy = QString::fromUtf8(getErrorMessage(kAskLogoutDuringCopy));
    bool answered = false;
    // The question during a copy is the yardstick: its class, title bar and buttons are compared
    // with those of the question during a backup, which goes through displayWarningConfirm2.
    const QuestionLook other =
        lookOfQuestion([&] { return QVDCommon::displayWarningConfirm(duringCopy); }, QStringLiteral("はい"), &answered);
    EXPECT_TRUE(answered);
    const QuestionLook backup = lookOfQuestion([&] { return QVDCommon::displayWarningConfirm2(duringBackup); },
                                               QStringLiteral("はい"), &answered, "question-logout-during-backup");
    EXPECT_TRUE(answered);
    EXPECT_EQ(backup.text, duringBackup);
    EXPECT_EQ(backup.windowClass, other.windowClass);
    EXPECT_EQ(backup.titleBar, other.titleBar);
    EXPECT_EQ(backup.buttons, other.buttons);
    // Without this, two questions that both showed no buttons would count as equal.
    EXPECT_EQ(backup.buttons.size(), 2);
    // "いいえ" answers no.
    lookOfQuestion([&] { return QVDCommon::displayWarningConfirm2(duringBackup); }, QStringLiteral("いいえ"),
                   &answered);
    EXPECT_FALSE(answered);
    flushDeletes();
}

TEST(ConfirmDialogs, TheDialogWithACheckBoxOpensThroughTheRealPrompter) {
    ASSERT_NE(dynamic_cast<SystemPrompter*>(&Prompter::current()), nullptr);
    // It names the client in its title bar, as the client's other windows do.
    const QString clientTitle = QString::fromUtf8(QVDWindowController::kWindowTitle);
    // Filled in by the handler and compared after the call, when the window is no longer at hand.
    QString titleBar;
    bool ticked = false;
    answerNextModal([&](QWidget* modal) {
        titleBar = modal->windowTitle();
        auto* check = modal->findChild<QCheckBox*>();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), QStringLiteral("次回以降表示しない"));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, 10));
        // Read before the cancel button is pressed, as that ends the dialog. It shows that the
        // click really ticked the box, separately from what the caller gets back.
        ticked = check->isChecked();
        for (QVDButton* button : modal->findChildren<QVDButton*>()) {
            if (button->text() == QStringLiteral("キャンセル")) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    bool checked = false;
    // Cancelling returns false, but the tick must reach the caller all the same.
    EXPECT_FALSE(QVDCommon::displayInfo2(QStringLiteral("お知らせ"), &checked));
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(titleBar, clientTitle);
    flushDeletes();
}

// ---- delete confirmation --------------------------------------------------------

TEST(DeleteConfirmDialog, ReportsTheChoiceAndItsOwnCopyOfTheParentInTheClosedHandler) {
    struct Case {
        Answer answer;
        bool exec;
    };
    const Case cases[] = {{Answer::Yes, true}, {Answer::No, false}, {Answer::CloseControl, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        auto dialog = makeShared<QVDDeleteConfirmWindowController>();
        FileData parent;
        parent.setFilePath("//マイフォルダ/docs");
        parent.setFileId("42");
        // The dialog must take its own copy here. The record is changed a few lines below, and the
        // handler still expects the old path.
        dialog->setParentFileData(&parent);
        dialog->setFromControl(3);
        dialog->setItems(QVariantList{QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        parent.setFilePath("//マイフォルダ/changed");  // the browser's record changes afterwards

        // Starts as the opposite of the expected value, so the check fails if the closed handler
        // did not run.
        bool exec = !c.exec;
        std::string parentPath;
        int fromControl = 0;
        int itemCount = 0;
        // The values are read inside the handler because that is where users of this dialog learn
        // the choice. It runs during the click or close() below, so the locals are filled when the
        // checks follow.
        dialog->setClosedEvent(someTarget(), [&](const QVariant&) {
            exec = dialog->getExecFlg();
            parentPath = dialog->getParentFileData()->getFilePath();
            fromControl = dialog->getFromControl();
            itemCount = static_cast<int>(dialog->getItems().size());
        });
        // Unlike the confirmation dialogs this one does not block, so the test can press the
        // buttons itself afterwards.
        dialog->showSelf();
        switch (c.answer) {
            case Answer::Yes:
                QTest::mouseClick(dialog->btnDelete, Qt::LeftButton);
                break;
            case Answer::No:
                QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
                break;
            case Answer::CloseControl:
                dialog->window()->close();
                break;
        }
        EXPECT_TRUE(dialog->isClosed());
        EXPECT_EQ(exec, c.exec);
        EXPECT_EQ(parentPath, "//マイフォルダ/docs");
        EXPECT_EQ(fromControl, 3);
        EXPECT_EQ(itemCount, 2);
    }
    flushDeletes();
}

TEST(DeleteConfirmDialog, ShowsTheConfirmationTextOnPictureButtons) {
    auto dialog = makeShared<QVDDeleteConfirmWindowController>();
    // Null until the setter has been called. After setting null, further down, there is a record
    // with an empty path instead, so the two cases can be told apart.
    EXPECT_EQ(dialog->getParentFileData(), nullptr);
    dialog->showSelf();
    EXPECT_EQ(dialog->lblMessage->text(), QString::fromUtf8(getErrorMessage(1156)));
    EXPECT_FALSE(dialog->btnDelete->getNormalImage().isNull());
    EXPECT_FALSE(dialog->btnDelete->getHoverImage().isNull());
    EXPECT_FALSE(dialog->btnCancel->getNormalImage().isNull());
    EXPECT_TRUE(dialog->btnCancel->hoverChanged());
    const QImage shot = renderShot(dialog->window(), "dialog-delete-confirm");
    // A point close to the corner, away from text and buttons, so it shows the background colour.
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::white));
    // The setter keeps a copy even of nothing, and of its own copy.
    dialog->setParentFileData(nullptr);
    ASSERT_NE(dialog->getParentFileData(), nullptr);
    EXPECT_STREQ(dialog->getParentFileData()->getFilePath(), "");
    dialog->getParentFileData()->setFilePath("//x");
    // The argument is the very record the dialog holds. The setter must have copied it before it
    // lets go of the old one, or the path would be lost.
    dialog->setParentFileData(dialog->getParentFileData());
    EXPECT_STREQ(dialog->getParentFileData()->getFilePath(), "//x");
    dialog->closeSelf();
    flushDeletes();
}

// ---- the busy layer ----------------------------------------------------------------

TEST(LoadingLayer, ThreeStatesMoveTheTextAndShowTheCancelButtonOnlyWhileSearching) {
    QVDWindow host;
    host.resize(700, 500);
    host.show();
    // Declared after its host, so it is destroyed first, while the window that holds its view
    // still exists.
    QVDLoadingWindowController layer(&host);
    layer.showSelf();

    // A view of the window, not a window: the white box stays centred in
    // the dimmed cover over the whole window, at any size.
    ASSERT_NE(layer.view(), nullptr);
    EXPECT_FALSE(layer.view()->isWindow());
    EXPECT_EQ(layer.view()->window(), &host);
    // The first size is the one the window already has; the second checks that cover and box
    // follow a change.
    for (const QSize size : {QSize(700, 500), QSize(900, 420)}) {
        host.resize(size);
        EXPECT_EQ(layer.pnlBackground->geometry(), QRect(QPoint(0, 0), size));
        // Half of the space left over on each side, in whole pixels: an odd remainder is rounded
        // down.
        EXPECT_EQ(layer.pnlRetrieveBackground->geometry(),
                  QRect((size.width() - QVDLoadingWindowController::kBoxWidth) / 2,
                        (size.height() - QVDLoadingWindowController::kBoxHeight) / 2,
                        QVDLoadingWindowController::kBoxWidth, QVDLoadingWindowController::kBoxHeight));
    }
    host.resize(700, 500);

    struct State {
        const char* name;
        // A pointer to the member function that enters the state, so the table can hold the call
        // itself.
        void (QVDLoadingWindowController::*show)();
        const char* text;
        int pictureY;  // -1: kept
        int labelY;
        bool cancel;
    };
    // The order of the rows matters, because the layer is not reset between them. dispCanceling
    // changes the text but leaves the positions as they are: after searching they are 106 and 80,
    // after retrieving 78 and 42. That is why it appears twice with different numbers.
    const State states[] = {
        {"searching", &QVDLoadingWindowController::dispSearching, "検索中", 106, 80, true},
        {"canceling", &QVDLoadingWindowController::dispCanceling, "キャンセル中", 106, 80, false},
        {"retrieving", &QVDLoadingWindowController::dispRetrieving, "取得中", 78, 42, false},
        {"canceling-after-retrieving", &QVDLoadingWindowController::dispCanceling, "キャンセル中", 78, 42, false},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        (layer.*s.show)();
        EXPECT_EQ(layer.lblRetrieving->text(), QString::fromUtf8(s.text));
        EXPECT_EQ(widgetFrame(layer.picRetrieving).y(), s.pictureY);
        EXPECT_EQ(widgetFrame(layer.lblRetrieving).y(), s.labelY);
        EXPECT_EQ(layer.btnSearchCancel->isVisible(), s.cancel);
        EXPECT_EQ(layer.lblSearchCancelDescription->isVisible(), s.cancel);
        renderShot(&host, (std::string("dialog-loading-") + s.name).c_str());
    }
    layer.closeSelf();
    EXPECT_FALSE(layer.view()->isVisible());
}

TEST(LoadingLayer, CancelButtonRunsTheRegisteredEventOnlyWhileOneIsRegistered) {
    QVDWindow host;
    host.resize(400, 300);
    host.show();
    QVDLoadingWindowController layer(&host);
    layer.showSelf();
    layer.dispSearching();
    QTest::mouseClick(layer.btnSearchCancel, Qt::LeftButton);  // nothing registered: nothing happens

    EventLog log;
    // Watches the target without keeping it alive, so it tells whether anybody else still holds
    // it.
    std::weak_ptr<void> watched;
    {
        // The test's own reference ends with this block. From then on only the layer's reference
        // can keep the target alive.
        auto target = someTarget();
        watched = target;
        layer.setCancelClickedEvent(target, log.recorder("cancel"), QStringLiteral("search"));
    }
    EXPECT_FALSE(watched.expired());  // the layer keeps its target
    QTest::mouseClick(layer.btnSearchCancel, Qt::LeftButton);
    ASSERT_EQ(log.names.size(), 1u);
    // The value given at registration comes back as the argument of the event.
    EXPECT_EQ(log.arguments[0].toString(), QStringLiteral("search"));
    // Escape presses the cancel button while it shows, and only then.
    QTest::keyClick(layer.view(), Qt::Key_Escape);
    EXPECT_EQ(log.names.size(), 2u);
    // This state hides the cancel button, and Escape must then do nothing: the count stays at 2.
    layer.dispCanceling();
    QTest::keyClick(layer.view(), Qt::Key_Escape);
    EXPECT_EQ(log.names.size(), 2u);
    // Brings the button back before the event is released. The silence after the last click is
    // then due to the missing event and not to a hidden button.
    layer.dispSearching();

    // The layer holds its target strongly, so the target is freed here and not only when the layer
    // goes away.
    layer.releaseEvent();
    EXPECT_TRUE(watched.expired());
    QTest::mouseClick(layer.btnSearchCancel, Qt::LeftButton);
    EXPECT_EQ(log.names.size(), 2u);
    layer.closeSelf();
}

// While the layer stands, what the user does over the window's controls
// reaches none of them: a click, a right click, typing and Tab. When it goes
// the keyboard is back in the field it was in.
TEST(LoadingLayer, TheControlsBeneathGetNeitherTheMouseNorTheKeyboard) {
    QVDWindow host;
    host.resize(400, 300);
    auto* field = new QLineEdit(&host);
    field->setGeometry(10, 10, 200, 24);
    auto* other = new QLineEdit(&host);
    other->setGeometry(10, 50, 200, 24);
    auto* button = new QPushButton(QStringLiteral("押す"), &host);
    button->setGeometry(10, 100, 100, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    int menus = 0;
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(button, &QWidget::customContextMenuRequested, [&menus] { ++menus; });
    host.show();
    host.activateWindow();
    field->setFocus();
    // A field has the keyboard focus only in an active window, so nothing below would mean
    // anything without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host, 5000));
    ASSERT_TRUE(field->hasFocus());

    QVDLoadingWindowController layer(&host);
    layer.showSelf();
    EXPECT_FALSE(field->hasFocus());
    // Through the window, as the window system hands the clicks in.
    const QPoint onButton = button->geometry().center();
    // childAt finds the topmost child at the point. It may be the layer's view or something inside
    // it, but not the button below.
    QWidget* under = host.childAt(onButton);
    EXPECT_TRUE(under == layer.view() || layer.view()->isAncestorOf(under));
    // Sent to the native window, so Qt itself decides who receives the click. Sent to the button
    // directly, it would pass by the layer and prove nothing.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    QTest::mouseClick(host.windowHandle(), Qt::RightButton, Qt::NoModifier, onButton);
    // Where the keyboard is, as the window system hands the keys in.
    const auto type = [&host](const QString& keys) {
        for (const QChar key : keys) QTest::keyClick(host.windowHandle(), key.toLatin1());
    };
    // If keys got through, "abc" would land in field, the Tab would move on to other, "def" would
    // land there, and the second Tab would reach the button. Each of these leaves a trace that is
    // checked below.
    type(QStringLiteral("abc"));
    QTest::keyClick(host.windowHandle(), Qt::Key_Tab);
    type(QStringLiteral("def"));
    QTest::keyClick(host.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(other->text().isEmpty());
    EXPECT_FALSE(other->hasFocus());
    EXPECT_FALSE(button->hasFocus());

    // Closing must also hand the focus back to the field that had it; the typed "x" then shows
    // that the field takes input again.
    layer.closeSelf();
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("x"));
}

// ---- the error-skip dialog ------------------------------------------------------

TEST(ErrorSkipDialog, TallMessagesGrowTheWindowUpwardKeepingTheButtonBarAtTheBottom) {
    const QString threeLines = QStringLiteral(
        "バックアップに失敗しました。\n対象フォルダを確認してください。\n"
        "詳細は詳細画面でご確認いただけます。");
    QString manyLines;
    // Nine lines are meant to be taller than the usual 100 of the message area; the loop over the
    // cases checks that they really are.
    for (int i = 0; i < 9; ++i) {
        manyLines += QStringLiteral("行%1 バックアップ対象のファイルを読み込めませんでした。\n").arg(i);
    }
    struct Case {
        const char* name;
        QString message;
        int areaHeight;
        bool autoSize;
        int expectedGrowth;  // -1: label height - 100
    };
    // The window grows by whatever the message needs beyond 100. An area of 140 gives 40, and
    // three lines still fit, so they give 0. The height of nine lines depends on the font, so that
    // row takes its value from the label.
    const Case cases[] = {
        {"short message", QStringLiteral("完了しました。"), 100, false, 0},
        {"area of 140", QStringLiteral("完了しました。"), 140, false, 40},
        {"three lines, auto size", threeLines, 100, true, 0},
        {"many lines, auto size", manyLines, 100, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = makeShared<QVDErrorSkipDialogWindowController>();
        dialog->setMessage(c.message);
        dialog->setMessageAreaHeight(c.areaHeight);
        dialog->setMessageAutoSize(c.autoSize);
        QVDWindow* window = dialog->window();
        // Shown and placed before showSelf(), so the bottom edge can be noted first. It must be
        // the same after the dialog has adjusted its height.
        window->show();
        window->move(100, 300);
        const int bottomEdge = window->geometry().bottom();
        dialog->showSelf();

        const int labelHeight = static_cast<int>(widgetFrame(dialog->lblMessage).height());
        // For the row with -1 the label is measured: one 160 high, for example, means the window
        // must have grown by 60.
        const int expected = c.expectedGrowth >= 0 ? c.expectedGrowth : labelHeight - 100;
        // Guards the measured case: a label that fitted into 100 would make the expected growth
        // zero or less and test nothing.
        if (c.expectedGrowth < 0) {
            EXPECT_GT(labelHeight, 100);
        }
        if (c.autoSize && c.expectedGrowth == 0) {
            EXPECT_LE(labelHeight, 100);
        }
        EXPECT_EQ(window->height(), QVDErrorSkipDialogWindowController::kBaseHeight + expected);
        EXPECT_EQ(window->geometry().bottom(), bottomEdge);  // grown upward
        // Frames count y upward from the bottom edge, so 0 means that the button bar still sits at
        // the very bottom.
        EXPECT_EQ(widgetFrame(dialog->pnlBottom).y(), 0);
        // The message centred above the bar, the icon level with its top.
        const QRectF label = widgetFrame(dialog->lblMessage);
        const int bar = QVDErrorSkipDialogWindowController::kBottomHeight;
        // The space above the bar that the label leaves free is split in half and the bar added
        // back. With a window of 210, a bar of 60 and a label of 100 that would be 50 * 0.5 + 60 =
        // 85. The cast drops a half pixel.
        EXPECT_EQ(label.y(), static_cast<int>((window->height() - bar - label.height()) * 0.5) + bar);
        const QRectF icon = widgetFrame(dialog->picAttention);
        // As y runs upward, y plus height is the upper edge, and the two upper edges must meet.
        EXPECT_EQ(icon.y() + icon.height(), label.y() + label.height());
        if (c.autoSize) {
            renderShot(window, c.expectedGrowth < 0 ? "dialog-error-skip-grown" : "dialog-error-skip-error");
        }
        dialog->closeSelf();
    }
    flushDeletes();
}

TEST(ErrorSkipDialog, ButtonAndIconFollowTheTypesAndThePushIsReported) {
    struct Case {
        const char* name;
        int type;
        int buttonType;
        bool press;
        QRectF button;
        const char* icon;
        int pushed;
    };
    // The button of 133 is centred in a width of 485, as (485 - 133) / 2 = 176, while the one of
    // 82 ends 20 before the right edge, at x = 383. Pressing reports 2 and closing reports 1.
    // Values that are not known, such as 7 and 5 in the last row, are treated like the error type
    // and the details button.
    const Case cases[] = {
        {"error, details, pressed", 1, 1, true, QRectF(176, 13, 133, 33), "imgBatsu", 2},
        {"error, details, closed", 1, 1, false, QRectF(176, 13, 133, 33), "imgBatsu", 1},
        {"information, OK, pressed", 2, 2, true, QRectF(485 - 82 - 20, 13, 82, 33), "imgInformation", 2},
        {"information, OK, closed", 2, 2, false, QRectF(485 - 82 - 20, 13, 82, 33), "imgInformation", 1},
        {"other type, other button", 7, 5, true, QRectF(176, 13, 133, 33), "imgBatsu", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = makeShared<QVDErrorSkipDialogWindowController>();
        dialog->setType(c.type);
        dialog->setButtonType(c.buttonType);
        dialog->setMessage(QStringLiteral("メッセージ"));
        dialog->setParam1(QStringLiteral("client-id-1"));
        // Zero is neither of the two reported values, so it shows up if the handler did not run.
        int pushedInHandler = 0;
        QString param;
        dialog->setClosedEvent(
            someTarget(),
            [&](const QVariant& argument) {
                // The handler gets the dialog back out of the event's argument and reads the
                // pushed button and the parameter from it, so the closed event alone is enough to
                // learn both.
                auto* sender = eventObject<QVDErrorSkipDialogWindowController>(argument);
                ASSERT_EQ(sender, dialog.get());  // "sender" passes the dialog
                pushedInHandler = sender->getPushButton();
                param = sender->getParam1();
            },
            QStringLiteral("sender"));
        dialog->showSelf();
        EXPECT_EQ(widgetFrame(dialog->btnOK), c.button);
        EXPECT_TRUE(dialog->btnOK->isVisible());
        // Compared as images, which looks at the pixels; the icon need not be the same object as
        // the one from the resources.
        EXPECT_EQ(dialog->picAttention->image().toImage(), imageNamed(c.icon).toImage());
        // Type 2 is a button with a text and no picture. The others carry a picture, so only its
        // presence is checked.
        if (c.buttonType == 2) {
            EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("OK"));
            EXPECT_TRUE(dialog->btnOK->getNormalImage().isNull());
            if (c.press) {
                renderShot(dialog->window(), "dialog-error-skip-information");
            }
        } else {
            EXPECT_FALSE(dialog->btnOK->getNormalImage().isNull());
        }
        if (c.press) {
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        } else {
            // Closing the window leaves the button unpressed, but the closed event comes all the
            // same, with 1 as the pushed value.
            dialog->window()->close();
        }
        EXPECT_TRUE(dialog->isClosed());
        EXPECT_EQ(pushedInHandler, c.pushed);
        EXPECT_EQ(param, QStringLiteral("client-id-1"));
    }
    flushDeletes();
}

TEST(ConfirmDialogs, RenderedForPeopleToLookAt) {
    auto confirm = makeShared<QVDConfirmWindowController>();
    confirm->setTitle(QStringLiteral("ワーニング"));
    confirm->setMessage(QStringLiteral(
        "現在アップロード処理中です。\nログアウトした場合、アップロード処理は中断されますがよろしいですか？"));
    confirm->setNoText(QStringLiteral("いいえ"));
    confirm->setYesText(QStringLiteral("はい"));
    Seen seen;
    // The answer only serves to end the modal run. What counts is the picture, which is taken
    // before the button is pressed.
    answerConfirm(confirm.get(), Answer::No, &seen, false, "dialog-confirm");
    confirm->showSelf();

    auto info = makeShared<QVDConfirmInfoWindowController>();
    info->setTitle(QStringLiteral("インフォメーション"));
    info->setMessage(QStringLiteral("新しいお知らせがあります。"));
    info->setCheckboxText(QStringLiteral("次回以降表示しない"));
    info->setNoText(QStringLiteral("キャンセル"));
    info->setYesText(QStringLiteral("OK"));
    // Ticks the box first, so the picture shows it ticked. The same Seen is used again, as its
    // contents are not checked in this test.
    answerConfirm(info.get(), Answer::Yes, &seen, true, "dialog-confirm-info");
    info->showSelf();
    EXPECT_TRUE(info->isChecked());
    flushDeletes();
}

}  // namespace
