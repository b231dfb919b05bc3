// The desktop's dialog keys in every window of the client: Return clicks
// the focused or the default button, Escape takes the window's way out.
#include <gtest/gtest.h>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "common/RenderShot.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"

using namespace tenmori;

namespace {

struct KeyWindow {
    KeyWindow() {
        window.resize(300, 200);
        field = new QLineEdit(&window);
        other = new QPushButton(QStringLiteral("いいえ"), &window);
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

TEST(DialogKeys, ReturnOnAFocusedButtonClicksThatButton) {
    KeyWindow w;
    w.button->setDefault(true);
    w.window.show();
    w.other->setFocus();
    QTest::keyClick(w.other, Qt::Key_Return);
    EXPECT_EQ(w.otherClicks, 1);
    EXPECT_EQ(w.clicks, 0);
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

}  // namespace
