// The desktop's dialog keys in every window of the client: Return clicks
// the default button, Escape closes a window shown modally.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
