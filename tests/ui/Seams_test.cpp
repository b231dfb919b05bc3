#include <gtest/gtest.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ModalDriver.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/FolderPicker.h"
#include "platform/ui/Prompter.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// ---- installing stand-ins ---------------------------------------------------

TEST(SeamInstall, ScopedStandInsNestAndPutTheRealOnesBack) {
    // The addresses are taken before anything is installed, so the end of the test can compare
    // identity: a fresh object of the right class would not be enough.
    Prompter* realPrompter = &Prompter::current();
    Clock* realClock = &Clock::current();
    FolderPicker* realPicker = &FolderPicker::current();
    DesktopOpener* realOpener = &DesktopOpener::current();
    EXPECT_NE(dynamic_cast<SystemPrompter*>(realPrompter), nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(realClock), nullptr);
    EXPECT_NE(dynamic_cast<SystemFolderPicker*>(realPicker), nullptr);
    EXPECT_NE(dynamic_cast<SystemDesktopOpener*>(realOpener), nullptr);
    {
        RecordingPrompter outer;
        RecordingClock clock;
        RecordingFolderPicker picker;
        RecordingDesktopOpener opener;
        ScopedPrompter installOuter(outer);
        ScopedClock installClock(clock);
        ScopedFolderPicker installPicker(picker);
        ScopedDesktopOpener installOpener(opener);
        EXPECT_EQ(&Prompter::current(), &outer);
        EXPECT_EQ(&Clock::current(), &clock);
        EXPECT_EQ(&FolderPicker::current(), &picker);
        EXPECT_EQ(&DesktopOpener::current(), &opener);
        {
            // A second prompter goes over the first. When this block ends, current() has to give
            // outer and not the system prompter, so an installer must restore what it replaced and
            // not a fixed default.
            RecordingPrompter inner;
            ScopedPrompter installInner(inner);
            EXPECT_EQ(&Prompter::current(), &inner);
        }
        EXPECT_EQ(&Prompter::current(), &outer);
    }
    EXPECT_EQ(&Prompter::current(), realPrompter);
    EXPECT_EQ(&Clock::current(), realClock);
    EXPECT_EQ(&FolderPicker::current(), realPicker);
    EXPECT_EQ(&DesktopOpener::current(), realOpener);
}

// ---- the recording prompter -------------------------------------------------

TEST(RecordingPrompter, RecordsEveryPromptAndAnswersFromTheScriptThenTheDefault) {
    RecordingPrompter prompter;
    // Three answers are queued and the questions take them in order: yes, then no with the box
    // ticked, then yes with the box ticked. The alert that comes first takes none of them, since
    // q1 still gets the first yes.
    prompter.answerNext(true);
    prompter.answerNext(false, true);
    prompter.answerNext(true, true);

    prompter.showAlert(PromptKind::Error, 1202, QStringLiteral("text"));
    EXPECT_TRUE(prompter.askYesNo(PromptKind::Confirm, QStringLiteral("q1")));
    PromptDialog withBox{QStringLiteral("t"), QStringLiteral("q2"), QStringLiteral("box"), QStringLiteral("no"),
                         QStringLiteral("yes")};
    // Starts false, so the true expected below can only come from the second argument of the
    // scripted answer.
    bool checked = false;
    EXPECT_FALSE(prompter.askDialog(PromptKind::InformationCheckDialog, withBox, &checked));
    EXPECT_TRUE(checked);
    // A dialog without a check box never reports it ticked.
    PromptDialog noBox{QStringLiteral("t"), QStringLiteral("q3"), QString(), QStringLiteral("no"),
                       QStringLiteral("yes")};
    // The third scripted answer carries a tick, and checked still holds true from the question
    // before. Only a prompter that writes false for a dialog without a box passes.
    EXPECT_TRUE(prompter.askDialog(PromptKind::InformationCheckDialog, noBox, &checked));
    EXPECT_FALSE(checked);
    // The script is used up: the default answer.
    EXPECT_FALSE(prompter.askYesNo(PromptKind::WarningConfirm, QStringLiteral("q4")));
    // The default changes from no to yes with the script already empty, so q4 and q5 get different
    // answers to the same kind of question.
    prompter.setDefaultAnswer(true);
    EXPECT_TRUE(prompter.askYesNo(PromptKind::WarningConfirm, QStringLiteral("q5")));

    // One alert and five questions make six. This is an ASSERT because the lines below index into
    // the list.
    ASSERT_EQ(prompter.count(), 6);
    // Alerts and questions share one list in the order they were asked; only the alert brings a
    // code, and questions are noted with 0.
    EXPECT_EQ(prompter.codes(), (std::vector<int>{1202, 0, 0, 0, 0, 0}));
    const auto& p = prompter.prompts();
    EXPECT_EQ(p[0].kind, PromptKind::Error);
    EXPECT_EQ(p[0].text, QStringLiteral("text"));
    EXPECT_EQ(p[2].dialog.checkboxText, QStringLiteral("box"));
    EXPECT_EQ(p[2].text, QStringLiteral("q2"));
    // Index 3 is q3, which took the last scripted answer; index 4 is q4, the first one answered by
    // the default.
    EXPECT_TRUE(p[3].scripted);
    EXPECT_FALSE(p[4].scripted);
    EXPECT_EQ(prompter.pendingAnswers(), 0);
}

TEST(RecordingPrompter, HookSeesThePromptWhileItIsOpenAndMayPromptAgain) {
    RecordingPrompter prompter;
    std::vector<std::string> seen;
    // The hook prompts again through the same prompter. That ends after one level, because the
    // nested text is not "first": the outer alert adds "first", the nested one adds "nested", and
    // nothing more is shown.
    prompter.setOnPrompt([&](const RecordedPrompt& prompt) {
        // Noted before the nested alert is raised, so seen lists the prompts in the order they
        // opened.
        seen.push_back(prompt.text.toStdString());
        if (prompt.text == QStringLiteral("first")) {
            prompter.showAlert(PromptKind::Warning, 0, QStringLiteral("nested"));
        }
    });
    prompter.showAlert(PromptKind::Error, 0, QStringLiteral("first"));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "nested"}));
    EXPECT_EQ(prompter.count(), 2);
}

// ---- the real prompter, answered from inside its modal run ------------------

struct BoxSeen {
    // Values are copied out of the box, as the expectations run after the prompter has returned
    // and the widget can no longer be relied on.
    QString title;
    QString text;
    // Starts at Qt's own default for message boxes, so reading PlainText later means that the
    // prompter set it.
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QString defaultButton;
};

// Records the box and clicks the button with `click` as its text.
void answerBox(BoxSeen* seen, const QString& click, bool tick = false) {
    // Only registers the handler and returns, so it must be called before the prompt. The lambda
    // copies click and tick but keeps the pointer, so the BoxSeen must live until the prompt has
    // been answered.
    answerNextModal([seen, click, tick](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            seen->buttons << button->text();
        }
        if (box->defaultButton() != nullptr) {
            seen->defaultButton = box->defaultButton()->text();
        }
        // The tick comes before the click, because the click closes the box and ends the modal
        // run.
        if (tick && box->checkBox() != nullptr) {
            box->checkBox()->setChecked(true);
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == click) {
                button->click();
                return;
            }
        }
        // Reached only when no button has the wanted text. Rejecting the box lets the blocked
        // caller go on, so the test can report the mismatch and does not hang.
        box->reject();
    });
}

TEST(SystemPrompter, AlertsShowTheHeadlineAndTheTextLiterallyWithOneOkButton) {
    struct Case {
        PromptKind kind;
        const char* headline;
    };
    const Case cases[] = {{PromptKind::Information, "インフォメーション"},
                          {PromptKind::Error, "エラー"},
                          {PromptKind::Warning, "ワーニング"}};
    SystemPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        BoxSeen seen;
        answerBox(&seen, QStringLiteral("OK"));
        // The text holds markup and a format specifier on purpose. Rich text would swallow the
        // tags and printf-style formatting would replace %s, so equality below means it was shown
        // as given.
        prompter.showAlert(c.kind, 0, QStringLiteral("<b>%s</b> 100%"));
        EXPECT_EQ(seen.title, QString::fromUtf8(c.headline));
        EXPECT_EQ(seen.text, QStringLiteral("<b>%s</b> 100%"));
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    }
}

TEST(SystemPrompter, YesNoBoxesDefaultToYesAndReportTheButtonClicked) {
    struct Case {
        PromptKind kind;
        const char* headline;
        const char* click;
        bool expected;
    };
    // Both kinds are crossed with both answers, as the kind decides the headline while the button
    // alone decides the result.
    const Case cases[] = {{PromptKind::Confirm, "確認", "はい", true},
                          {PromptKind::Confirm, "確認", "いいえ", false},
                          {PromptKind::WarningConfirm, "ワーニング", "はい", true},
                          {PromptKind::WarningConfirm, "ワーニング", "いいえ", false}};
    SystemPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.headline) + " " + c.click);
        BoxSeen seen;
        answerBox(&seen, QString::fromUtf8(c.click));
        EXPECT_EQ(prompter.askYesNo(c.kind, QStringLiteral("よろしいですか？")), c.expected);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.headline));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("はい"));
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("いいえ")));
    }
}

TEST(SystemPrompter, DialogQuestionsGoToTheRunnerOrElseToABoxWithTheSameChoices) {
    SystemPrompter prompter;
    const PromptDialog dialog{QStringLiteral("インフォメーション"), QStringLiteral("message"),
                              QStringLiteral("次回以降表示しない"), QStringLiteral("キャンセル"), QStringLiteral("OK")};
    // Without a runner: a box with the check box.
    SystemPrompter::setDialogRunner(nullptr);
    // With no runner set, askDialog falls back to a message box. The tick is requested here, so
    // both the answer and the check box state have to come back through that box.
    BoxSeen seen;
    answerBox(&seen, QStringLiteral("OK"), true);
    bool checked = false;
    EXPECT_TRUE(prompter.askDialog(PromptKind::InformationCheckDialog, dialog, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(seen.text, QStringLiteral("message"));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("キャンセル")));

    // With a runner: the runner answers.
    int runs = 0;
    // The runner answers no, the opposite of the box above, and sets the tick itself, so the
    // results can be told apart from the fallback's.
    SystemPrompter::setDialogRunner([&](PromptKind kind, const PromptDialog& asked, bool* box) {
        ++runs;
        EXPECT_EQ(kind, PromptKind::InformationCheckDialog);
        EXPECT_EQ(asked.message, QStringLiteral("message"));
        *box = true;
        return false;
    });
    // Reset because the first half left it true, which would hide a runner whose tick was not
    // passed on.
    checked = false;
    EXPECT_FALSE(prompter.askDialog(PromptKind::InformationCheckDialog, dialog, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(runs, 1);
    // The runner is set on the class and captures this test's locals by reference. Left in place,
    // it would be called by a later test with those locals gone.
    SystemPrompter::setDialogRunner(nullptr);
}

// ---- the clock --------------------------------------------------------------

TEST(RecordingClock, TimeMovesOnlyWhenToldAndTimersFireInTimeOrder) {
    // One minute before midnight on 28 February of a leap year, so the steps below cross into the
    // 29th.
    const QDateTime start(QDate(2024, 2, 28), QTime(23, 59, 0));
    RecordingClock clock(start);
    std::vector<std::string> fired;
    // The handles are kept in variables because a timer lives only as long as its handle, as the
    // reset near the end shows.
    auto everyMinute = clock.createTimer(60'000, false, [&] { fired.push_back("minute"); });
    auto once = clock.createTimer(90'000, true, [&] { fired.push_back("once"); });
    auto stopped = clock.createTimer(1'000, false, [&] { fired.push_back("stopped"); });
    EXPECT_FALSE(everyMinute->isActive());  // made stopped
    everyMinute->start();
    once->start();

    // One millisecond short of the first minute: the clock moves on, but a timer must not fire
    // early.
    clock.advance(59'999);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(clock.now(), start.addMSecs(59'999));
    clock.advance(150'001);  // to 210 s: minute at 60, once at 90, minute at 120 and 180
    EXPECT_EQ(fired, (std::vector<std::string>{"minute", "once", "minute", "minute"}));
    EXPECT_FALSE(once->isActive());
    // 59,999 ms and 150,001 ms make 210 s, or 3 min 30 s after 23:59:00, so the time is 00:02:30
    // on the next day.
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 2, 29), QTime(0, 2, 30)));

    // Moving the time by hand fires nothing and keeps the timers' distances.
    clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    fired.clear();
    // The minute timer last fired at 180 s and the clock stood at 210 s, so 30 s were left.
    // Setting the time to March keeps those 30 s: 29,999 ms pass quietly and one more fires it.
    clock.advance(29'999);
    EXPECT_TRUE(fired.empty());
    clock.advance(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"minute"}));
    // createdCount() counts timers ever made, while timers() lists those that still exist.
    // Finished and never started ones stay in that list until their handle is destroyed.
    EXPECT_EQ(clock.createdCount(), 3);
    EXPECT_EQ(clock.timers().size(), 3u);
    stopped.reset();
    EXPECT_EQ(clock.timers().size(), 2u);
}

TEST(RecordingClock, ATickMayStopOrDestroyItsOwnTimer) {
    RecordingClock clock;
    int ticks = 0;
    // Declared before the callback, which captures it by reference; the callback first runs in
    // advance(), when the handle has been assigned.
    std::unique_ptr<ClockTimer> timer;
    timer = clock.createTimer(1'000, false, [&] {
        if (++ticks == 2) {
            // The timer goes away in the middle of its own tick, so advance() must not touch it
            // once the callback returns.
            timer.reset();
        }
    });
    timer->start();
    // Ten seconds would hold ten ticks. Exactly two are expected, as the second one destroys the
    // timer.
    clock.advance(10'000);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(clock.timers().empty());

    // Fired by hand: runs only while started.
    int manual = 0;
    auto byHand = clock.createTimer(5'000, false, [&] { ++manual; });
    // The first timer is gone, so front() is the one just made. It was not started yet, and firing
    // it by hand must do nothing.
    clock.timers().front()->fire();
    EXPECT_EQ(manual, 0);
    byHand->start();
    clock.timers().front()->fire();
    EXPECT_EQ(manual, 1);
    // Counts calls of start() and not ticks: it stays 1 although fire() was called twice.
    EXPECT_EQ(clock.timers().front()->startCount(), 1);
}

TEST(SystemClock, TellsTheTimeAndItsTimersFireOnTheEventLoop) {
    SystemClock clock;
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = clock.now();
    // The real time cannot be compared exactly. It must not lie before the moment noted above, and
    // up to one second of delay is accepted.
    EXPECT_LE(before.msecsTo(now), 1000);
    EXPECT_GE(before.msecsTo(now), 0);

    int ticks = 0;
    auto timer = clock.createTimer(1, true, [&] { ++ticks; });
    EXPECT_TRUE(timer->isSingleShot());
    timer->start();
    EXPECT_TRUE(timer->isActive());
    // The timer needs a running event loop, which qWaitFor provides. It returns as soon as the
    // tick has come, so the 5 s are a limit and not a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 1; }, 5000));
    EXPECT_FALSE(timer->isActive());
}

// ---- opening URLs -------------------------------------------------------------

TEST(DesktopOpener, OpensHttpsPagesOnlyAndRefusesEverythingElse) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme matches in upper case too, but https alone is not enough: an address without a
    // host, or with a space in it, is refused as well.
    const Case cases[] = {
        {"https://www.example.jp/help/index.html?x=1", true},
        {"HTTPS://www.example.jp/", true},
        {"http://www.example.jp/", false},
        {"file:///etc/passwd", false},
        {"ftp://www.example.jp/", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"/local/path", false},
        {"", false},
        {"https://exa mple.jp/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingDesktopOpener opener;
        EXPECT_EQ(opener.openUrl(QString::fromUtf8(c.url)), c.opens);
        // A refused address must not even be handed on, so nothing is recorded for it. The opener
        // is new for each row, which keeps the count at 0 or 1.
        EXPECT_EQ(opener.count(), c.opens ? 1 : 0);
    }
    RecordingDesktopOpener failing;
    // A page that is allowed but fails to open also returns false, yet it is recorded once. The
    // count is what separates a failure from a refusal.
    failing.setResult(false);
    EXPECT_FALSE(failing.openUrl(QUrl(QStringLiteral("https://www.example.jp/"))));
    ASSERT_EQ(failing.count(), 1);
    EXPECT_EQ(failing.opened().front(), QUrl(QStringLiteral("https://www.example.jp/")));
}

// ---- choosing a folder --------------------------------------------------------

TEST(FolderPicker, RecordingPickerAnswersFromItsScriptAndCancelsWhenItRunsOut) {
    RecordingFolderPicker picker;
    picker.answerNext(QStringLiteral("/home/alice/docs"));
    picker.cancelNext();
    EXPECT_EQ(picker.chooseFolder(nullptr, QStringLiteral("t1"), QStringLiteral("/home/alice")),
              QStringLiteral("/home/alice/docs"));
    // Cancelling gives a null string, not just an empty one. The next call finds the script used
    // up and counts as cancelled too, and both are still recorded as requests.
    EXPECT_TRUE(picker.chooseFolder(nullptr, QStringLiteral("t2"), QString()).isNull());
    EXPECT_TRUE(picker.chooseFolder(nullptr, QStringLiteral("t3"), QString()).isNull());
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.requests()[0].title, QStringLiteral("t1"));
    EXPECT_EQ(picker.requests()[0].startFolder, QStringLiteral("/home/alice"));
}

TEST(FolderPicker, SystemPickerGivesTheChosenFolderOrNullWhenCancelled) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("chosen")));
    const QString chosen = QDir(root.path()).absoluteFilePath(QStringLiteral("chosen"));
    SystemFolderPicker picker;

    QString title;
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->setDirectory(chosen);
        // Called by name because QFileDialog declares accept() as protected. Nothing is selected,
        // so the dialog returns the directory it shows.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(picker.chooseFolder(nullptr, QStringLiteral("バックアップするフォルダ"), root.path()), chosen);
    EXPECT_EQ(title, QStringLiteral("バックアップするフォルダ"));

    answerNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_TRUE(picker.chooseFolder(nullptr, QStringLiteral("t"), root.path()).isNull());
}

// The dialog's list speaks the client's Japanese: a folder's kind and the
// dates, which Qt takes from the system's locale.
TEST(SystemFolderPicker, ListsKindsAndDatesInJapanese) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    ASSERT_TRUE(base.mkdir(QStringLiteral("書類")));
    QFile memo(base.filePath(QStringLiteral("メモ.txt")));
    ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
    memo.write("memo");
    ASSERT_TRUE(memo.flush());  // the stamp is not overwritten by a later write
    const QDateTime stamp(QDate(2024, 12, 15), QTime(10, 30));
    // Qt can set a file's time only while the file is open, so this comes before close(). The
    // fixed stamp makes the expected date text exact.
    ASSERT_TRUE(memo.setFileTime(stamp, QFileDevice::FileModificationTime));
    memo.close();
    SystemFolderPicker picker;

    std::map<QString, QStringList> rows;  // name: kind, date
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // This is the object name of the detail list in Qt's own file dialog; a dialog drawn by
        // the platform would have no such child.
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QAbstractItemModel* model = list->model();
        // The folder is read in the background: at most a few seconds.
        QDeadlineTimer deadline(10000);
        // Both entries must have arrived, the folder and the file. Events are processed in the
        // loop because the model receives what its background reader found through the event loop.
        while (model->rowCount(list->rootIndex()) < 2 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            // Reads the display text, which is what the user sees, under the list's root. Column 0
            // is the name, 2 the kind and 3 the date.
            const auto cell = [&](int column) {
                return model->index(row, column, list->rootIndex()).data().toString();
            };
            rows[cell(0)] = {cell(2), cell(3)};
        }
        dialog->reject();
    });
    EXPECT_TRUE(picker.chooseOpenFiles(nullptr, QStringLiteral("t"), root.path(), QString(), false).isEmpty());
    // Checked before the rows are read: operator[] on a map would add an empty list for a missing
    // name, and at() would then fail on it.
    ASSERT_EQ(rows.count(QStringLiteral("書類")), 1u);
    ASSERT_EQ(rows.count(QStringLiteral("メモ.txt")), 1u);
    EXPECT_EQ(rows[QStringLiteral("書類")].at(0), QStringLiteral("フォルダ"));
    EXPECT_EQ(rows[QStringLiteral("メモ.txt")].at(1), QStringLiteral("2024/12/15 10:30"));
}

// A dialog given no start folder opens where the user chose last in this
// run (a folder, or a chosen file's folder); a given start folder wins.
TEST(SystemFolderPicker, StartsInTheFolderChosenLast) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    for (const char* name : {"first", "second", "given"}) ASSERT_TRUE(base.mkdir(QString::fromLatin1(name)));
    const QString first = base.absoluteFilePath(QStringLiteral("first"));
    const QString second = base.absoluteFilePath(QStringLiteral("second"));
    const QString given = base.absoluteFilePath(QStringLiteral("given"));
    // An open dialog accepts only files that exist, so a.csv is created. The save dialog's out.csv
    // does not need to be there.
    QFile existing(second + QStringLiteral("/a.csv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    SystemFolderPicker picker;

    // Each dialog: where it opened, then the answer.
    QString openedIn;
    auto answer = [&](const QString& choose) {
        // The choice is captured by value, since callers pass temporaries that are gone before the
        // dialog opens. openedIn is captured by reference and is read after the picker returns.
        answerNextModal([&openedIn, choose](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Read before the lines below move the dialog to another folder.
            openedIn = dialog->directory().absolutePath();
            if (QFileInfo(choose).isDir()) {
                dialog->setDirectory(choose);
            } else {
                dialog->setDirectory(QFileInfo(choose).absolutePath());
                dialog->selectFile(choose);
            }
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    // The last folder is kept by the class, so an earlier choice in the same process still counts.
    // For this reason it is not checked where the first dialog opens.
    answer(first);
    EXPECT_EQ(picker.chooseFolder(nullptr, QStringLiteral("t"), QString()), first);
    answer(second + QStringLiteral("/out.csv"));
    EXPECT_EQ(picker.chooseSaveFile(nullptr, QStringLiteral("t"), QString(), QStringLiteral("out.csv"), QString()),
              second + QStringLiteral("/out.csv"));
    EXPECT_EQ(openedIn, first);
    answer(second + QStringLiteral("/a.csv"));
    EXPECT_EQ(picker.chooseOpenFiles(nullptr, QStringLiteral("t"), QString(), QString(), false),
              QStringList{second + QStringLiteral("/a.csv")});
    // The save dialog chose a file, so its folder, second, is what was remembered.
    EXPECT_EQ(openedIn, second);
    // The remembered folder is second at this point, so opening in given shows that an explicit
    // start folder comes first. The choice then becomes the remembered one.
    answer(given);
    EXPECT_EQ(picker.chooseFolder(nullptr, QStringLiteral("t"), given), given);
    EXPECT_EQ(openedIn, given);
    EXPECT_EQ(SystemFolderPicker::lastFolder(), given);
    // A last folder that is gone: the home folder.
    ASSERT_TRUE(QDir(given).removeRecursively());
    // The remembered folder, given, has just been removed, so the picker must fall back to the
    // home folder and not try to open a missing one.
    answer(first);
    EXPECT_EQ(picker.chooseFolder(nullptr, QStringLiteral("t"), QString()), first);
    EXPECT_EQ(openedIn, QDir::homePath());
}

}  // namespace
