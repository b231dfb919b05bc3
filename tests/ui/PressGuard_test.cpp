// A window never takes the click that opened it: the second click of a
// double click on a form's button, landing on what came up under the
// pointer, presses nothing there; a click after the double-click interval
// does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QWidget>
#include <memory>
#include <string>

#include "common/EventWait.h"
#include "ui/ModalDriver.h"
#include "ui/ObjectLifetime.h"
#include "ui/PointerSupport.h"
#include "ui/QVDCommon.h"
#include "ui/UiTestSupport.h"

namespace tenmori {
namespace {

using test::TestScreen;

// How the confirmation comes up under the pointer when the form's button
// is clicked.
enum class Comes {
    NewWindow,   // a window of its own, shown for the first time
    ShownAgain,  // a window shown before and hidden since
    CoverGone,   // in the form's own window: a processing cover, then another page
    MessageBox,  // a question box of the client
};

TEST(PressGuard, TheSecondClickOfADoubleClickAnswersNothingThatCameUpUnderIt) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_GT(interval, 300);
    const struct {
        const char* what;
        Comes comes;
    } rows[] = {
        {"a new window", Comes::NewWindow},
        {"a window shown again", Comes::ShownAgain},
        {"another page behind a cover", Comes::CoverGone},
        {"a message box", Comes::MessageBox},
    };
    for (const auto& row : rows) {
        for (const int gap : {120, 300}) {
            SCOPED_TRACE(std::string(row.what) + ", second press after " + std::to_string(gap) + " ms");
            auto form = makeShared<TestScreen>();
            auto other = makeShared<TestScreen>();
            // The windows are built as they are first asked for.
            form->window();
            other->window();
            QPushButton* next = form->okButton;
            // What the confirmation's button is, and whether it went; the
            // run's connections end with it.
            QObject run;
            QPointer<QPushButton> action;
            int actions = 0;
            const auto counted = [&](QPushButton* button) {
                action = button;
                QObject::connect(button, &QPushButton::clicked, &run, [&actions] { ++actions; });
            };
            switch (row.comes) {
                case Comes::NewWindow:
                case Comes::ShownAgain:
                    counted(other->okButton);
                    if (row.comes == Comes::ShownAgain) {
                        other->showSelf();
                        other->hideSelf();
                    }
                    QObject::connect(next, &QPushButton::clicked, &run, [&] { other->showSelf(); });
                    break;
                case Comes::CoverGone: {
                    // 実行 where 次へ stands, on the page behind the cover.
                    auto* execute = new QPushButton(QStringLiteral("実行"), form->window());
                    execute->setGeometry(next->geometry());
                    execute->hide();
                    counted(execute);
                    QObject::connect(next, &QPushButton::clicked, &run,
                                     [&] { form->dispProcessingScreen("処理中", false); });
                    break;
                }
                case Comes::MessageBox:
                    QObject::connect(next, &QPushButton::clicked, &run,
                                     [] { QVDCommon::displayErrorMessage(QStringLiteral("確認してください。")); });
                    break;
            }
            form->showSelf();
            const int start = test::freshStamp();
            bool stayed = false;
            bool answered = false;
            // The second click, and one after the interval, on what came up.
            const auto answer = [&] {
                test::clickAt(action, start + gap);
                test::settleEvents();
                stayed = action != nullptr && action->isVisible() && actions == 0;
                if (!stayed) return;
                test::clickAt(action, start + 40 + interval + 10);
                test::settleEvents();
                answered = actions == 1;
            };
            if (row.comes == Comes::MessageBox) {
                test::answerNextModal(
                    [&](QWidget* box) {
                        auto* message = qobject_cast<QMessageBox*>(box);
                        ASSERT_NE(message, nullptr);
                        counted(qobject_cast<QPushButton*>(message->buttons().value(0)));
                        answer();
                    },
                    10000);
            }
            test::clickAt(next, start);
            if (row.comes == Comes::CoverGone) {
                ASSERT_TRUE(form->isVisibleDispProcessingScreen());
                form->hideProcessingScreen();
                next->hide();
                action->show();
            }
            if (row.comes != Comes::MessageBox) answer();
            EXPECT_TRUE(stayed) << "the second click answered it";
            EXPECT_TRUE(!stayed || answered) << "a click after the interval did not";
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            other->closeSelf();
            form->closeSelf();
            test::settleEvents();
        }
    }
}

}  // namespace
}  // namespace tenmori
