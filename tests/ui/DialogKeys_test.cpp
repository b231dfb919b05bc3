// The desktop's dialog keys in every window of the client: Return clicks
// the button the user chose or the default button, Escape takes the
// window's way out; where the keyboard starts as a window is shown, and a
// window coming up by itself that leaves it where it is.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "common/EventWait.h"
#include "common/RenderShot.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"
#include "ui/QVDWindowController.h"

using namespace tenmori;

namespace {

struct KeyWindow {
    KeyWindow() {
        window.resize(300, 200);
        field = new QLineEdit(&window);
        // Neither button steps back: Escape leaves both alone.
        other = new QPushButton(QStringLiteral("詳細"), &window);
        button = new QPushButton(QStringLiteral("はい"), &window);
        button->move(100, 100);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
    }
    QVDWindow window;
    QLineEdit* field = nullptr;
    QPushButton* other = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
    int otherClicks = 0;
};

TEST(DialogKeys, ReturnClicksTheDefaultButton) {
    const struct {
        const char* what;
        bool isDefault;
        bool enabled;
        bool fieldHandlesReturn;
        Qt::Key key;
        int clicks;
    } rows[] = {
        {"Return in the field", true, true, false, Qt::Key_Return, 1},
        {"Enter of the keypad", true, true, false, Qt::Key_Enter, 1},
        {"no default button", false, true, false, Qt::Key_Return, 0},
        {"default button disabled", true, false, false, Qt::Key_Return, 0},
        {"the field answers Return itself", true, true, true, Qt::Key_Return, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyWindow w;
        w.button->setDefault(row.isDefault);
        w.button->setEnabled(row.enabled);
        if (row.fieldHandlesReturn) QVDWindow::setHandlesReturn(w.field);
        w.window.show();
        w.field->setFocus();
        QTest::keyClick(w.field, row.key, row.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(w.clicks, row.clicks);
        EXPECT_EQ(w.otherClicks, 0);
    }
}

// Return on a focused button clicks that button where the user put the
// focus there; a button the window system or the code gave the focus (it
// draws no focus ring) leaves Return to the default button.
TEST(DialogKeys, ReturnOnAFocusedButtonClicksThatButton) {
    enum class Move { Tab, Click, Code, TabThenAway };
    const struct {
        const char* what;
        bool isDefault;
        Move move;
        int clicks;
        int otherClicks;  // the click itself counts
    } rows[] = {
        {"the user tabbed to it", true, Move::Tab, 0, 1},
        {"the user clicked it", true, Move::Click, 0, 2},
        {"the window came back after the user tabbed to it", true, Move::TabThenAway, 0, 1},
        {"the code put the focus on it", true, Move::Code, 1, 0},
        {"the code put the focus on it, no default button", false, Move::Code, 0, 0},
        {"the user tabbed to it, no default button", false, Move::Tab, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyWindow w;
        w.button->setDefault(row.isDefault);
        w.window.show();
        w.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window, 5000));
        switch (row.move) {
            case Move::Tab:
                w.field->setFocus();
                QTest::keyClick(w.field, Qt::Key_Tab);
                break;
            case Move::Click:
                QTest::mouseClick(w.other, Qt::LeftButton);
                break;
            case Move::Code:
                w.other->setFocus();
                break;
            case Move::TabThenAway: {
                w.field->setFocus();
                QTest::keyClick(w.field, Qt::Key_Tab);
                QWidget elsewhere;
                elsewhere.show();
                elsewhere.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 5000));
                w.window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window, 5000));
                break;
            }
        }
        ASSERT_EQ(QApplication::focusWidget(), w.other);
        QTest::keyClick(w.other, Qt::Key_Return);
        EXPECT_EQ(w.otherClicks, row.otherClicks);
        EXPECT_EQ(w.clicks, row.clicks);
    }
}

// A button that goes away on its own click (work starts: it disables or
// hides itself, its panel goes, it is deleted) makes Qt move the focus on
// to the next control, as Tab would; that is not the user's choice, and
// Return still clicks the default button. The user's own Backtab to a
// button afterwards hands Return to that button again.
TEST(DialogKeys, AButtonGoingAwayOnItsClickLeavesReturnToTheDefault) {
    enum class Press { Click, TabThenReturn, TabThenSpace, Mnemonic };
    enum class Away { Disables, Hides, PanelHides, Deleted };
    const struct {
        const char* what;
        Press press;
        Away away;
    } rows[] = {
        {"clicked, disables itself", Press::Click, Away::Disables},
        {"clicked, hides itself", Press::Click, Away::Hides},
        {"clicked, its panel hides", Press::Click, Away::PanelHides},
        {"clicked, deleted", Press::Click, Away::Deleted},
        {"tabbed to and Return, disables itself", Press::TabThenReturn, Away::Disables},
        {"tabbed to and Space, disables itself", Press::TabThenSpace, Away::Disables},
        {"tabbed to and Return, hides itself", Press::TabThenReturn, Away::Hides},
        {"its mnemonic, disables itself", Press::Mnemonic, Away::Disables},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QVDWindow window;
        window.resize(320, 200);
        auto* field = new QLineEdit(&window);
        auto* panel = new QWidget(&window);
        panel->setGeometry(0, 40, 320, 40);
        QPointer<QPushButton> start = new QPushButton(QStringLiteral("開始(&S)"), panel);
        auto* remove = new QPushButton(QStringLiteral("削除"), &window);
        remove->move(0, 100);
        auto* ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->move(0, 150);
        ok->setDefault(true);
        int starts = 0;
        int removes = 0;
        int oks = 0;
        QObject::connect(start, &QPushButton::clicked, [&] {
            ++starts;
            switch (row.away) {
                case Away::Disables:
                    start->setEnabled(false);
                    break;
                case Away::Hides:
                    start->hide();
                    break;
                case Away::PanelHides:
                    panel->hide();
                    break;
                case Away::Deleted:
                    start->deleteLater();
                    break;
            }
        });
        QObject::connect(remove, &QPushButton::clicked, [&] { ++removes; });
        QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
        ASSERT_EQ(QApplication::focusWidget(), field);
        switch (row.press) {
            case Press::Click:
                QTest::mouseClick(start, Qt::LeftButton);
                break;
            case Press::TabThenReturn:
            case Press::TabThenSpace:
                QTest::keyClick(field, Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), start.data());
                QTest::keyClick(start, row.press == Press::TabThenReturn ? Qt::Key_Return : Qt::Key_Space);
                break;
            case Press::Mnemonic:
                QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
                // The button's click follows its press shortly.
                ASSERT_TRUE(QTest::qWaitFor([&] { return starts == 1; }, 5000));
                break;
        }
        test::settleEvents();
        ASSERT_EQ(starts, 1);
        ASSERT_TRUE(start == nullptr || !start->isVisible() || !start->isEnabled());
        QWidget* keyboard = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        ASSERT_EQ(keyboard->window(), &window);
        QTest::keyClick(keyboard, Qt::Key_Return);
        EXPECT_EQ(oks, 1);
        EXPECT_EQ(removes, 0);

        // The user's own Backtab from OK hands Return to 削除.
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), remove);
        QTest::keyClick(remove, Qt::Key_Return);
        EXPECT_EQ(removes, 1);
        EXPECT_EQ(oks, 1);
    }
}

// Each time a window is shown the keyboard starts in its first field, or on
// its default button where it has none: never on another push button, but
// on a control that is none (a read-only path) rather than on nothing.
TEST(DialogKeys, TheKeyboardStartsInTheFirstFieldOrOnTheDefaultButton) {
    enum class Start { Field, SecondField, Default, Window, Path };
    const struct {
        const char* what;
        bool field;
        bool readOnlyText;
        bool screenFocusesSecondField;
        bool isDefault;
        bool defaultEnabled;
        Start start;
        bool readOnlyPath = false;
    } rows[] = {
        {"no field, no default button: a read-only path", false, false, false, false, true, Start::Path, true},
        {"no field, the default button disabled: a read-only path", false, false, false, true, false, Start::Path,
         true},
        {"a button before the field", true, false, false, true, true, Start::Field},
        {"no field: a read-only text and a check box", false, true, false, true, true, Start::Default},
        {"the field the screen chose", true, false, true, true, true, Start::SecondField},
        {"no field, the default button disabled", false, false, false, true, false, Start::Window},
        {"no default button, a button before the field", true, false, false, false, true, Start::Field},
        {"no default button, no field", false, false, false, false, true, Start::Window},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QVDWindow window;
        window.resize(300, 200);
        // In the focus chain's order: the button a notice has before its OK.
        auto* other = new QPushButton(QStringLiteral("プラン変更"), &window);
        QLineEdit* field = row.field ? new QLineEdit(&window) : nullptr;
        if (row.readOnlyText) {
            auto* text = new QTextEdit(&window);
            text->setReadOnly(true);
            new QCheckBox(QStringLiteral("このメッセージを確認しました"), &window);
        }
        QLineEdit* second = row.screenFocusesSecondField ? new QLineEdit(&window) : nullptr;
        QLineEdit* path = nullptr;
        if (row.readOnlyPath) {
            path = new QLineEdit(QStringLiteral("/home/yamada/書類"), &window);
            path->setReadOnly(true);
        }
        auto* ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setDefault(row.isDefault);
        ok->setEnabled(row.defaultEnabled);
        if (second != nullptr) second->setFocus();
        const auto expected = [&](bool again) -> QWidget* {
            switch (row.start) {
                case Start::Field:
                    return field;
                case Start::SecondField:
                    // The screen's choice was for the first showing.
                    return again ? field : second;
                case Start::Default:
                    return ok;
                case Start::Window:
                    return &window;
                case Start::Path:
                    return path;
            }
            return nullptr;
        };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
        EXPECT_EQ(QApplication::focusWidget(), expected(false));
        // Shown again after the user had moved on to the other button.
        other->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(other->hasFocus());
        window.hide();
        window.show();
        EXPECT_EQ(window.focusWidget(), expected(true));
        window.hide();
    }
}

// A scroll area or a panel holding the form is no field: the search for
// where the keyboard starts goes into it, to the first field there (its
// text selected), or the first control where it holds no field. A scroll
// area holding no control (a read-only form) keeps the keyboard: it scrolls
// with the keys.
TEST(DialogKeys, TheKeyboardStartsInsideTheScrollAreaOrPanelHoldingTheForm) {
    enum class Holder { ScrollArea, Panel };
    enum class Content { Fields, Choices, Buttons, ReadOnlyText };
    enum class Start { FirstField, FirstChoice, Holder, Window };
    const struct {
        const char* what;
        Holder holder;
        Content content;
        bool isDefault;
        bool screenFocusesHolder;
        Start start;
    } rows[] = {
        {"the form in a scroll area", Holder::ScrollArea, Content::Fields, false, false, Start::FirstField},
        {"the form in a scroll area, a default button", Holder::ScrollArea, Content::Fields, true, false,
         Start::FirstField},
        {"the form in a panel taking the focus", Holder::Panel, Content::Fields, false, false, Start::FirstField},
        {"the screen gave the scroll area the keyboard", Holder::ScrollArea, Content::Fields, false, true,
         Start::FirstField},
        {"choices only", Holder::ScrollArea, Content::Choices, false, false, Start::FirstChoice},
        {"push buttons only", Holder::ScrollArea, Content::Buttons, false, false, Start::Window},
        {"push buttons only, a default button", Holder::Panel, Content::Buttons, true, false, Start::Window},
        {"a read-only form", Holder::ScrollArea, Content::ReadOnlyText, false, false, Start::Holder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QVDWindow window;
        window.resize(300, 300);
        QWidget* holder = nullptr;
        auto* form = new QWidget;
        if (row.holder == Holder::ScrollArea) {
            holder = new QScrollArea(&window);
        } else {
            holder = new QWidget(&window);
            holder->setFocusPolicy(Qt::StrongFocus);
        }
        holder->setGeometry(0, 0, 300, 200);
        QWidget* first = nullptr;
        switch (row.content) {
            case Content::Fields: {
                auto* name = new QLineEdit(QStringLiteral("vm"), form);
                first = name;
                new QLineEdit(form);
                break;
            }
            case Content::Choices:
                first = new QRadioButton(QStringLiteral("従業員"), form);
                new QRadioButton(QStringLiteral("個人事業主"), form);
                break;
            case Content::Buttons:
                new QPushButton(QStringLiteral("追加"), form);
                break;
            case Content::ReadOnlyText:
                new QLabel(QStringLiteral("山田 太郎"), form);
                break;
        }
        if (auto* area = qobject_cast<QScrollArea*>(holder)) {
            area->setWidget(form);
        } else {
            form->setParent(holder);
        }
        auto* ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->move(0, 250);
        ok->setDefault(row.isDefault);
        ok->setEnabled(false);  // (a form not filled in yet)
        if (row.screenFocusesHolder) holder->setFocus();
        QWidget* expected = nullptr;
        switch (row.start) {
            case Start::FirstField:
            case Start::FirstChoice:
                expected = first;
                break;
            case Start::Holder:
                expected = holder;
                break;
            case Start::Window:
                expected = &window;
                break;
        }
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "shown again" : "shown");
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
            EXPECT_EQ(again ? window.focusWidget() : QApplication::focusWidget(), expected);
            if (auto* text = qobject_cast<QLineEdit*>(expected)) {
                EXPECT_EQ(text->selectedText(), QStringLiteral("vm"));
            }
            window.hide();
        }
    }
}

// The processing overlay hides every control while the window works, and
// the keyboard has no place meanwhile; when it goes the keyboard comes back
// to the field it was in, or starts in the first field where the form came
// up behind the overlay. A text the window puts in the field where the
// keyboard started, while the user has not typed there, is selected.
TEST(DialogKeys, TheKeyboardComesBackWhenTheProcessingOverlayGoes) {
    enum class Before { Started, UserInSecond, CoveredBeforeShowing };
    enum class Meanwhile { Nothing, NameFetched, ScreenChoseSecond };
    const struct {
        const char* what;
        Before before;
        Meanwhile meanwhile;
        bool inSecond;
        const char* expected;  // after typing "mydest"
    } rows[] = {
        {"where it started", Before::Started, Meanwhile::Nothing, false, "mydest"},
        {"where it started, a name fetched meanwhile", Before::Started, Meanwhile::NameFetched, false, "mydest"},
        {"the field the user was in", Before::UserInSecond, Meanwhile::Nothing, true, "vmmydest"},
        {"the field the screen chose meanwhile", Before::Started, Meanwhile::ScreenChoseSecond, true, "vmmydest"},
        {"the form came up behind the overlay", Before::CoveredBeforeShowing, Meanwhile::Nothing, false, "mydest"},
        {"the form came up behind the overlay, a name fetched", Before::CoveredBeforeShowing, Meanwhile::NameFetched,
         false, "mydest"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto controller = makeShared<QVDWindowController>();
        QVDWindow* window = controller->window();
        window->resize(300, 200);
        new QPushButton(QStringLiteral("参照"), window);
        auto* first = new QLineEdit(window);
        auto* second = new QLineEdit(QStringLiteral("vm"), window);
        second->move(0, 40);
        auto* ok = new QPushButton(QStringLiteral("OK"), window);
        ok->move(0, 100);
        ok->setDefault(true);
        if (row.before == Before::CoveredBeforeShowing) {
            // (Showing the screen would take its overlay away.)
            controller->dispProcessingScreen("取得中", true);
            window->show();
            window->activateWindow();
        } else {
            controller->showSelf();
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
        if (row.before == Before::UserInSecond) {
            QTest::mouseClick(second, Qt::LeftButton);
            QTest::keyClick(second, Qt::Key_End);
        }
        if (row.before != Before::CoveredBeforeShowing) controller->dispProcessingScreen("取得中", true);
        test::settleEvents();
        ASSERT_FALSE(first->isVisible());
        if (row.meanwhile == Meanwhile::NameFetched) first->setText(QStringLiteral("vm"));
        if (row.meanwhile == Meanwhile::ScreenChoseSecond) second->setFocus();
        controller->hideProcessingScreen();
        test::settleEvents();
        QLineEdit* expected = row.inSecond ? second : first;
        ASSERT_EQ(QApplication::focusWidget(), expected);
        QTest::keyClicks(expected, QStringLiteral("mydest"));
        EXPECT_EQ(expected->text().toStdString(), row.expected);
        controller->closeSelf();
    }
}

// Where the keyboard starts in a field that holds a text (a name proposed,
// what was typed before), the text is selected as Tab would select it: the
// user's typing replaces it. A text the window puts there after it came up
// (a load finishing) is selected too while the user has not typed yet; the
// user's own typing, cut by the window, is not.
TEST(DialogKeys, TypingWhereTheKeyboardStartsReplacesTheTextThere) {
    enum class Fill { BeforeShowing, ScreenChoseTheField, OnceUp, ShownAgain, CutWhileTyping };
    const struct {
        const char* what;
        Fill fill;
        const char* typed;
        const char* expected;
    } rows[] = {
        {"filled before the window shows", Fill::BeforeShowing, "mydest", "mydest"},
        {"the field the screen chose, filled", Fill::ScreenChoseTheField, "mydest", "mydest"},
        {"filled once the window is up", Fill::OnceUp, "mydest", "mydest"},
        {"shown again with what was typed", Fill::ShownAgain, "mydest", "mydest"},
        {"the user's typing cut to four characters", Fill::CutWhileTyping, "123456", "1234"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QVDWindow window;
        window.resize(300, 200);
        new QPushButton(QStringLiteral("参照"), &window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        second->move(0, 40);
        auto* ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->move(0, 100);
        ok->setDefault(true);
        QLineEdit* start = first;
        switch (row.fill) {
            case Fill::BeforeShowing:
                first->setText(QStringLiteral("vm"));
                break;
            case Fill::ScreenChoseTheField:
                start = second;
                second->setText(QStringLiteral("vm"));
                second->setFocus();
                break;
            case Fill::ShownAgain:
                window.show();
                QTest::keyClicks(first, QStringLiteral("vm"));
                window.hide();
                break;
            case Fill::CutWhileTyping:
                QObject::connect(first, &QLineEdit::textChanged, [first](const QString& text) {
                    if (text.size() > 4) first->setText(text.left(4));
                });
                break;
            case Fill::OnceUp:
                break;
        }
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
        ASSERT_EQ(QApplication::focusWidget(), start);
        if (row.fill == Fill::OnceUp) start->setText(QStringLiteral("vm"));
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(row.typed));
        EXPECT_EQ(start->text().toStdString(), row.expected);
    }
}

// A window that comes up by itself (a notice) while another window of the
// client is being typed in leaves the keyboard there; shown while no window
// of the client is active, it takes it.
TEST(DialogKeys, AWindowComingUpByItselfLeavesTheKeyboardWhereItIs) {
    QVDWindow typing;
    typing.resize(300, 200);
    auto* field = new QLineEdit(&typing);
    typing.show();
    typing.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&typing, 5000));
    ASSERT_EQ(QApplication::focusWidget(), field);

    const auto notice = [] {
        auto controller = makeShared<QVDWindowController>();
        controller->setLeavesKeyboardWhenShown(true);
        QVDWindow* window = controller->window();
        window->resize(320, 320);
        auto* ok = new QPushButton(QStringLiteral("OK"), window);
        ok->setDefault(true);
        return controller;
    };
    const auto shown = notice();
    shown->showSelf();
    QVDWindow* popup = shown->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, 5000));
    // However the window system treats a window it maps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &typing; }, 2000));
    test::settleEvents();
    EXPECT_EQ(QApplication::activeWindow(), &typing);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yamada"));
    EXPECT_EQ(field->text(), QStringLiteral("yamada"));
    // A click (the window manager's activation) brings it forward, and it keeps the keyboard.
    popup->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup, 5000));
    test::settleEvents();
    EXPECT_EQ(QApplication::activeWindow(), popup);
    shown->closeSelf();

    // No window of the client is active: the next one takes the keyboard.
    typing.hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 5000));
    const auto alone = notice();
    alone->showSelf();
    EXPECT_TRUE(QTest::qWaitForWindowActive(alone->window(), 5000));
    alone->closeSelf();
}

// Escape takes the window's way out: its escape button, else its close
// control when the window is modal or was opened by another screen.
TEST(DialogKeys, EscapeTakesTheWindowsWayOut) {
    const struct {
        const char* what;
        bool modal;
        bool child;
        bool escapeButton;
        bool closeControl;
        int escapeClicks;
        bool closed;
    } rows[] = {
        {"a window of its own", false, false, false, true, 0, false},
        {"a window opened by another screen", false, true, false, true, 0, true},
        {"a modal window", true, false, false, true, 0, true},
        {"without a close control", false, true, false, false, 0, false},
        {"a modal one without a close control", true, false, false, false, 0, false},
        {"with its escape button", false, false, true, false, 1, false},
        {"a child with its escape button", false, true, true, true, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyWindow w;
        int closes = 0;
        QObject::connect(&w.window, &QVDWindow::windowWillClose, [&closes] { ++closes; });
        if (row.modal) w.window.setWindowModality(Qt::ApplicationModal);
        w.window.setClosesOnEscape(row.child);
        if (row.escapeButton) w.window.setEscapeButton(w.other);
        if (!row.closeControl) w.window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        w.window.show();
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_Escape);
        EXPECT_EQ(w.otherClicks, row.escapeClicks);
        EXPECT_EQ(w.clicks, 0);
        EXPECT_EQ(closes, row.closed ? 1 : 0);
        EXPECT_EQ(w.window.isVisible(), !row.closed);
    }
}

// A picture button reached with Tab draws a focus ring; one only clicked
// with the mouse in a window used with the mouse does not.
TEST(DialogKeys, TabShowsWhichButtonHasTheFocus) {
    QVDWindow window;
    window.resize(300, 200);
    auto* field = new QLineEdit(&window);
    auto* button = new QVDButton(&window);
    QPixmap picture(110, 30);
    picture.fill(Qt::white);
    button->setImage(picture);
    button->setGeometry(100, 100, 110, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_FALSE(button->showsKeyboardFocus());
    const QImage clicked = button->grab().toImage();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->showsKeyboardFocus());
    EXPECT_NE(button->grab().toImage(), clicked);
    test::renderShot(&window, "dialog_keys_tab_focus");
}

// Escape presses the button the window draws to step back or cancel, found
// by what it says, whatever the window is (a window of its own, one opened
// by another screen, a modal one): the window goes where that button takes
// it, never closed on top. An escape button set for the window comes first;
// one that steps back first among several; one the user cannot press now
// (hidden, disabled) or one of another window is no way back.
TEST(DialogKeys, EscapePressesTheButtonThatStepsBack) {
    enum class Kind { OwnWindow, Child, Modal };
    enum class Label { Title, AccessibleName, Tip };
    const struct {
        const char* what;
        Kind kind;
        const char* wayBack;
        Label labelled;
        const char* alsoDrawn;  // a second button ("" for none)
        bool usable;
        bool escapeButton;
        const char* pressed;  // "" when the window closes or nothing happens
        bool closed;
    } rows[] = {
        {"戻る, a window of its own", Kind::OwnWindow, "戻る", Label::Title, "", true, false, "戻る", false},
        {"キャンセル, opened by another screen", Kind::Child, "キャンセル", Label::Title, "", true, false, "キャンセル",
         false},
        {"いいえ, modal", Kind::Modal, "いいえ", Label::Title, "", true, false, "いいえ", false},
        {"a step back naming its screen", Kind::Child, "登録メニューへ戻る", Label::Title, "閉じる", true, false,
         "登録メニューへ戻る", false},
        {"a picture button naming the menu it came from", Kind::Child, "管理メニューへ", Label::AccessibleName,
         "閉じる", true, false, "管理メニューへ", false},
        {"a cross named 閉じる", Kind::Child, "閉じる", Label::AccessibleName, "", true, false, "閉じる", false},
        {"a cross with the tip 閉じる", Kind::Modal, "閉じる", Label::Tip, "", true, false, "閉じる", false},
        {"戻る before 閉じる", Kind::Child, "閉じる", Label::Title, "戻る", true, false, "戻る", false},
        {"キャンセル before 閉じる", Kind::Child, "キャンセル", Label::Title, "閉じる", true, false, "キャンセル",
         false},
        // The screen it came from before the menu further back, whichever
        // the window made first.
        {"戻る before the menu", Kind::Child, "管理メニューへ", Label::AccessibleName, "戻る", true, false, "戻る",
         false},
        {"a step back naming its screen before the menu", Kind::Child, "登録メニューへ", Label::Title,
         "登録メニューへ戻る", true, false, "登録メニューへ戻る", false},
        {"the menu before キャンセル", Kind::Child, "キャンセル", Label::Title, "管理メニューへ", true, false,
         "管理メニューへ", false},
        {"a title that only contains 閉じる", Kind::Child, "検索条件を閉じる", Label::Title, "", true, false, "", true},
        {"disabled, opened by another screen", Kind::Child, "戻る", Label::Title, "", false, false, "", true},
        {"disabled, a window of its own", Kind::OwnWindow, "戻る", Label::Title, "", false, false, "", false},
        {"the escape button first", Kind::Child, "戻る", Label::Title, "", true, true, "詳細", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyWindow w;
        std::vector<std::string> pressed;
        const auto add = [&](const char* label, Label labelled) {
            auto* button = new QPushButton(&w.window);
            const QString text = QString::fromUtf8(label);
            switch (labelled) {
                case Label::Title:
                    button->setText(text);
                    break;
                case Label::AccessibleName:
                    button->setAccessibleName(text);
                    break;
                case Label::Tip:
                    button->setToolTip(text);
                    break;
            }
            QObject::connect(button, &QPushButton::clicked, [&pressed, label] { pressed.emplace_back(label); });
            return button;
        };
        QPushButton* wayBack = add(row.wayBack, row.labelled);
        wayBack->setEnabled(row.usable);
        if (*row.alsoDrawn != '\0') add(row.alsoDrawn, Label::Title);
        // Another window's way back is not this one's.
        QVDWindow elsewhere;
        auto* foreign = new QPushButton(QStringLiteral("戻る"), &elsewhere);
        QObject::connect(foreign, &QPushButton::clicked, [&pressed] { pressed.emplace_back("another window's"); });
        elsewhere.show();
        int closes = 0;
        QObject::connect(&w.window, &QVDWindow::windowWillClose, [&closes] { ++closes; });
        if (row.kind == Kind::Modal) w.window.setWindowModality(Qt::ApplicationModal);
        w.window.setClosesOnEscape(row.kind == Kind::Child);
        if (row.escapeButton) w.window.setEscapeButton(w.other);
        QObject::connect(w.other, &QPushButton::clicked, [&pressed] { pressed.emplace_back("詳細"); });
        w.window.show();
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_Escape);
        EXPECT_EQ(pressed, *row.pressed == '\0' ? std::vector<std::string>{} : std::vector<std::string>{row.pressed});
        EXPECT_EQ(closes, row.closed ? 1 : 0);
        EXPECT_EQ(w.window.isVisible(), !row.closed);
        EXPECT_EQ(w.clicks, 0);
    }
}

TEST(DialogKeys, EscapeClosesAModalWindowOnly) {
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        KeyWindow w;
        int closes = 0;
        QObject::connect(&w.window, &QVDWindow::windowWillClose, [&closes] { ++closes; });
        if (modal) w.window.setWindowModality(Qt::ApplicationModal);
        w.window.show();
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_Escape);
        EXPECT_EQ(closes, modal ? 1 : 0);
        EXPECT_EQ(w.window.isVisible(), !modal);
        EXPECT_EQ(w.clicks + w.otherClicks, 0);
    }
}

// A window whose button that reads as a way back acts (a 閉じる that sends a
// consent once its box is ticked) names its own Escape: Escape closes it as
// its close control does and presses none of its buttons, whatever the
// window is and whatever it draws.
TEST(DialogKeys, EscapeInAWindowNamingItsOwnClosesItAndPressesNoButton) {
    const struct {
        const char* what;
        bool modal;
        const char* drawn;
        bool escapeButton;
    } rows[] = {
        {"閉じる, modal", true, "閉じる", false},
        {"閉じる, a window of its own", false, "閉じる", false},
        {"戻る and キャンセル", true, "戻る", false},
        {"with an escape button", false, "キャンセル", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyWindow w;
        int presses = 0;
        auto* drawn = new QPushButton(QString::fromUtf8(row.drawn), &w.window);
        auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &w.window);
        for (QPushButton* button : {drawn, cancel}) {
            QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
        }
        int closes = 0;
        QObject::connect(&w.window, &QVDWindow::windowWillClose, [&closes] { ++closes; });
        if (row.modal) w.window.setWindowModality(Qt::ApplicationModal);
        if (row.escapeButton) w.window.setEscapeButton(w.other);
        w.window.setEscapeCloses(true);
        w.window.show();
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_Escape);
        EXPECT_EQ(presses + w.clicks + w.otherClicks, 0);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(w.window.isVisible());
    }
}

// While the processing overlay covers a window's controls, Escape does what
// it does once the overlay has gone: it presses the way back the overlay
// hides (a part of the window, or inside a panel of it), also where the
// form came up behind the overlay; a way back the screen itself hid or
// disabled is none either way, and the window opened by another screen
// closes as its close control does. A button the overlay draws itself (a
// search's キャンセル) comes before the way back it hides.
TEST(DialogKeys, EscapeUnderTheProcessingOverlayDoesWhatItDoesOnceTheOverlayHasGone) {
    enum class Place { Window, Panel, HiddenInPanel, Disabled, EscapeButton };
    const struct {
        const char* what;
        Place place;
        bool coveredBeforeShowing;
        bool overlayCancels;  // the overlay draws a キャンセル of its own
        const char* pressed;  // "" when the window closes
    } rows[] = {
        {"戻る, a part of the window", Place::Window, false, false, "戻る"},
        {"戻る inside a panel", Place::Panel, false, false, "戻る"},
        {"the form came up behind the overlay", Place::Window, true, false, "戻る"},
        {"the escape button", Place::EscapeButton, false, false, "OK"},
        {"a 戻る its panel hides", Place::HiddenInPanel, false, false, ""},
        {"a disabled 戻る", Place::Disabled, false, false, ""},
        {"the overlay's own キャンセル", Place::Window, false, true, "キャンセル"},
    };
    for (const auto& row : rows) {
        for (const bool covered : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (covered ? ", covered" : ", after the overlay"));
            const auto controller = makeShared<QVDWindowController>();
            controller->setClosesOnEscape(true);
            QVDWindow* window = controller->window();
            window->resize(300, 200);
            auto* field = new QLineEdit(window);
            auto* panel = new QWidget(window);
            panel->setGeometry(0, 100, 300, 100);
            auto* wayBack =
                new QPushButton(row.place == Place::EscapeButton ? QStringLiteral("OK") : QStringLiteral("戻る"),
                                row.place == Place::Window || row.place == Place::EscapeButton ? window : panel);
            if (row.place == Place::HiddenInPanel) wayBack->hide();
            if (row.place == Place::Disabled) wayBack->setEnabled(false);
            if (row.place == Place::EscapeButton) window->setEscapeButton(wayBack);
            std::vector<std::string> pressed;
            const auto record = [&pressed](QPushButton* button) {
                QObject::connect(button, &QPushButton::clicked,
                                 [&pressed, button] { pressed.push_back(button->text().toStdString()); });
            };
            record(wayBack);
            int closes = 0;
            QObject::connect(window, &QVDWindow::windowWillClose, [&closes] { ++closes; });
            if (row.coveredBeforeShowing) {
                // (Showing the screen would take its overlay away.)
                controller->dispProcessingScreen("取得中", true);
                window->show();
                window->activateWindow();
            } else {
                controller->showSelf();
                controller->dispProcessingScreen("取得中", true);
            }
            if (row.overlayCancels) {
                auto* cancel = new QPushButton(QStringLiteral("キャンセル"), controller->processingPanel());
                cancel->show();
                record(cancel);
            }
            ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
            ASSERT_FALSE(field->isVisible());
            if (!covered) controller->hideProcessingScreen();
            QWidget* keyboard = QApplication::focusWidget();
            QTest::keyClick(keyboard != nullptr ? keyboard : window, Qt::Key_Escape);
            test::settleEvents();
            const std::string expected = covered || !row.overlayCancels ? row.pressed : "戻る";
            EXPECT_EQ(pressed, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
            EXPECT_EQ(closes, expected.empty() ? 1 : 0);
            if (!controller->isClosed()) controller->closeSelf();
        }
    }
}

}  // namespace
