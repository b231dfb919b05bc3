/*
 * Exercises the text controls through real Qt events: key clicks, clipboard pastes, drops, middle
 * clicks and context menus are sent to widgets inside a shown, active window, and the resulting
 * text, caret, signals and warnings are compared with expected values. The free helpers turn one
 * user gesture into the events it needs, and the tests combine them. The system clipboard is
 * shared by the tests, so each sets it just before it depends on it. Warnings are captured by a
 * recording prompter installed for the scope of a test, which lets a refused paste be checked
 * without a dialog.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Prompter.h"
#include "ui/QVDItemTextField.h"
#include "ui/QVDSecureTextView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"

using namespace tenmori;

namespace {

// Handed to the controls when paste is refused and compared with the recorded warning, so the text
// has to arrive unchanged.
const QString kRefused = QStringLiteral("確認用のパスワードはコピー＆ペーストでの入力が出来ません。(MEPCP108)");

// A shown, active window to put the controls in.
class TextHost {
public:
    // The window must be shown before it can become active, and the wait lets the window system
    // catch up. Focus changes and shortcuts in the tests depend on the window being active.
    TextHost() {
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window, 2000);
    }
    // Parent of the controls under test. Declare the host before them: locals are destroyed in
    // reverse order, so the controls detach from the window first. The other way round, the window
    // would delete children that live on the stack.
    QVDWindow window;
};

void setClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
QString clipboardText() { return QGuiApplication::clipboard()->text(); }

void ctrl(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key, Qt::ControlModifier); }

// The context menu the control pops up for a right click, or null.
QMenu* openContextMenu(QPlainTextEdit* view) {
    // A text edit is a scroll area, so the event goes to its viewport, where a real right click
    // would land. sendEvent returns only after the handler has run, so the menu has to be open by
    // then without blocking; it is then found as the active popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Matches on the object name and not on the visible label, so the lookup doesn't depend on the
// wording of the menu. Gives null when no action has that name.
QAction* menuAction(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QString::fromLatin1(name)) {
            return action;
        }
    }
    return nullptr;
}

// Replays a whole drag in the order Qt delivers it: enter, move, drop. Each event is handled
// before sendEvent returns, so the mime data can live on the stack here.
void dropText(QPlainTextEdit* view, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
}

void middleClick(QPlainTextEdit* view) {
    const QPointF at(5, 5);
    const QPointF global = view->viewport()->mapToGlobal(at);
    // The second button argument is the state after the event: the middle button is held after the
    // press, and no button after the release below.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &release);
}

// ---- single-line field ----------------------------------------------------------

TEST(TextField, KeepsOnlyTheFirstLineOfWhatIsPastedOrSet) {
    struct Case {
        QString pasted;
        QString expected;
    };
    // A break may be CR LF, a lone CR or a lone LF. Pasting "ab\r\ncd" after the typed "12" keeps
    // "ab" and gives "12ab"; "\nab" has an empty first line, so "12" stays as it was.
    const Case cases[] = {
        {QStringLiteral("ab\r\ncd"), QStringLiteral("12ab")},   {QStringLiteral("ab\rcd"), QStringLiteral("12ab")},
        {QStringLiteral("ab\ncd\nef"), QStringLiteral("12ab")}, {QStringLiteral("\nab"), QStringLiteral("12")},
        {QStringLiteral("abc"), QStringLiteral("12abc")},
    };
    TextHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        QVDTextField field(&host.window);
        field.show();
        QTest::keyClicks(&field, QStringLiteral("12"));
        // Connected after "12" is typed, so only the changes made by the paste are collected. A
        // field that inserted everything and trimmed it afterwards would show the break here even
        // though its final text were right.
        std::vector<QString> seen;
        QObject::connect(&field, &QLineEdit::textChanged, [&](const QString& text) { seen.push_back(text); });
        setClipboard(c.pasted);
        ctrl(&field, Qt::Key_V);
        EXPECT_EQ(field.text(), c.expected);
        // Listeners never see the line break.
        for (const QString& text : seen) {
            EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')));
        }
    }
    // Setting the text from code follows the same rule as pasting, here on a field with no parent
    // that was never shown.
    QVDTextField field;
    field.setText(QStringLiteral("first\nsecond"));
    EXPECT_EQ(field.text(), QStringLiteral("first"));
}

// The check edits the field it is given in place and returns the same pointer, so a caller can use
// the result directly. Null comes back as null.
TEST(TextField, BlankCheckLeavesTheFirstLineWithoutSurroundingSpace) {
    struct Case {
        QString value;
        QString expected;
    };
    // The text is cut at the first break and its ends are trimmed: "  ab \t\rcd" becomes "  ab \t"
    // and then "ab". The ideographic space U+3000 counts as space too, a blank value becomes
    // empty, and a space between characters stays.
    const Case cases[] = {
        {QStringLiteral("  ab \t\rcd"), QStringLiteral("ab")},
        {QStringLiteral("\u3000ab\u3000\r\nx"), QStringLiteral("ab")},
        {QStringLiteral("   "), QStringLiteral("")},
        {QStringLiteral("a b"), QStringLiteral("a b")},
    };
    for (const Case& c : cases) {
        QLineEdit plain;  // any field, as the screens use it
        plain.setText(c.value);
        EXPECT_EQ(QVDTextField::checkInputTextBlank(&plain), &plain);
        EXPECT_EQ(plain.text(), c.expected) << c.value.toStdString();
    }
    EXPECT_EQ(QVDTextField::checkInputTextBlank(nullptr), nullptr);
}

// The four shortcuts on a field and on a view: select all, cut and copy
// only with a selection, paste always; a window's own shortcut for the same
// keys does not take them away.
TEST(TextControls, EditingShortcutsBelongToTheControl) {
    TextHost host;
    QAction windowCopy(&host.window);
    // Qt first offers a key to the focused widget as a shortcut override. If the control didn't
    // claim Ctrl+C there, this window action would fire instead and raise the counter.
    windowCopy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    windowCopy.setShortcutContext(Qt::WindowShortcut);
    host.window.addAction(&windowCopy);
    int stolen = 0;
    QObject::connect(&windowCopy, &QAction::triggered, [&] { ++stolen; });

    QVDTextField field(&host.window);
    QVDTextView view(&host.window);
    field.show();
    view.show();
    // The line edit and the plain text edit share no interface for their text and selection, so
    // each entry wraps its own getters and one loop can drive both.
    struct Control {
        const char* name;
        QWidget* widget;
        std::function<QString()> text;
        std::function<QString()> selected;
    };
    const Control controls[] = {
        {"field", &field, [&] { return field.text(); }, [&] { return field.selectedText(); }},
        {"view", &view, [&] { return view.toPlainText(); }, [&] { return view.textCursor().selectedText(); }},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        c.widget->setFocus();
        QTest::keyClicks(c.widget, QStringLiteral("hello"));
        // A marker value: if copying with no selection touched the clipboard, even to empty it,
        // the marker would be gone.
        setClipboard(QStringLiteral("before"));
        ctrl(c.widget, Qt::Key_C);  // nothing selected: nothing copied
        EXPECT_EQ(clipboardText(), QStringLiteral("before"));
        ctrl(c.widget, Qt::Key_X);
        EXPECT_EQ(c.text(), QStringLiteral("hello"));
        ctrl(c.widget, Qt::Key_A);
        EXPECT_EQ(c.selected(), QStringLiteral("hello"));
        ctrl(c.widget, Qt::Key_C);
        EXPECT_EQ(clipboardText(), QStringLiteral("hello"));
        // Cutting empties the control, so the two pastes that follow start from nothing and give
        // "hello" twice.
        ctrl(c.widget, Qt::Key_X);
        EXPECT_EQ(c.text(), QString());
        ctrl(c.widget, Qt::Key_V);
        ctrl(c.widget, Qt::Key_V);
        EXPECT_EQ(c.text(), QStringLiteral("hellohello"));
    }
    EXPECT_EQ(stolen, 0);
}

// ---- text view: paste refusal ---------------------------------------------------

TEST(TextView, RefusedPasteWarnsOnEveryPathWhileTypingStillWorks) {
    TextHost host;
    struct Path {
        const char* name;
        std::function<void(QVDTextView*)> paste;
    };
    // Each entry is a separate way for outside text to get in. They reach the view through
    // different handlers, so refusing one of them doesn't prove that the others are refused.
    const Path paths[] = {
        {"Ctrl+V", [](QVDTextView* v) { ctrl(v, Qt::Key_V); }},
        {"Shift+Insert", [](QVDTextView* v) { QTest::keyClick(v, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"paste()", [](QVDTextView* v) { v->paste(); }},
        {"context menu",
         [](QVDTextView* v) {
             QMenu* menu = openContextMenu(v);
             // A failed ASSERT leaves only this lambda, not the test. The loop body goes on, and
             // its check for one warning then fails as well.
             ASSERT_NE(menu, nullptr);
             QAction* paste = menuAction(menu, "edit-paste");
             ASSERT_NE(paste, nullptr);
             EXPECT_TRUE(paste->isEnabled());  // offered, so that it can tell why not
             paste->trigger();
             // Left open, the menu would stay the active popup, and a later search for a context
             // menu could find this one.
             menu->close();
         }},
        {"drop", [](QVDTextView* v) { dropText(v, QStringLiteral("dropped")); }},
        {"middle click", [](QVDTextView* v) { middleClick(v); }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // A new prompter and a new view for each path, so the expected count of one belongs to
        // that path alone. The prompter is declared before its installer and therefore outlives
        // it.
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        QVDTextView view(&host.window);
        view.show();
        view.setFocus();
        view.disablePasteWithErrorMessage(kRefused);
        QTest::keyClicks(&view, QStringLiteral("typed"));
        setClipboard(QStringLiteral("pasted"));
        path.paste(&view);
        QCoreApplication::processEvents();  // warnings deferred past a drop or a click
        EXPECT_EQ(view.toPlainText(), QStringLiteral("typed"));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().kind, PromptKind::Warning);
        EXPECT_EQ(prompter.last().text, kRefused);
        // The result "typed!" shows that the refusal left both the keyboard input and the caret at
        // the end intact.
        QTest::keyClicks(&view, QStringLiteral("!"));
        EXPECT_EQ(view.toPlainText(), QStringLiteral("typed!"));
    }
}

TEST(TextView, PastesAndDropsNormallyUntilRefusedAndNeverWraps) {
    TextHost host;
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    QVDTextView view(&host.window);
    view.show();
    EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::NoWrap);
    // No refusal has been set on this view, so both the paste and the drop must go in and no
    // warning may be recorded.
    setClipboard(QStringLiteral("abc"));
    ctrl(&view, Qt::Key_V);
    dropText(&view, QStringLiteral("xyz"));
    // Checked by content, not as one exact string, because the drop lands wherever the point (5,
    // 5) falls in the text and the order of the two pieces depends on that.
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("abc")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("xyz")));
    EXPECT_EQ(prompter.count(), 0);
}

TEST(TextView, SecureModeCopiesAndCutsNothingAndOffersOnlyPaste) {
    TextHost host;
    QVDTextView view(&host.window);
    view.show();
    view.setFocus();
    view.setSecureMode(true);
    QTest::keyClicks(&view, QStringLiteral("secret"));
    // Everything is selected first; without a selection an unchanged clipboard would prove
    // nothing, since copy and cut do nothing then anyway.
    view.selectAll();
    setClipboard(QStringLiteral("before"));
    ctrl(&view, Qt::Key_C);
    ctrl(&view, Qt::Key_X);
    // Ctrl+Insert and Shift+Delete are the older keys for copy and cut. They and the direct calls
    // below must be blocked just like Ctrl+C and Ctrl+X.
    QTest::keyClick(&view, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ShiftModifier);
    view.copy();
    view.cut();
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("secret"));

    QMenu* menu = openContextMenu(&view);
    ASSERT_NE(menu, nullptr);
    // Counts what the user would see, leaving out separators and hidden actions. Paste is among
    // the three that remain and select-all isn't; cut and copy must be disabled.
    int visible = 0;
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            ++visible;
        }
    }
    ASSERT_NE(menuAction(menu, "edit-copy"), nullptr);
    EXPECT_FALSE(menuAction(menu, "edit-copy")->isEnabled());
    EXPECT_FALSE(menuAction(menu, "edit-cut")->isEnabled());
    EXPECT_TRUE(menuAction(menu, "edit-paste")->isVisible());
    EXPECT_FALSE(menuAction(menu, "select-all")->isVisible());
    EXPECT_EQ(visible, 3);
    menu->close();
}

class FocusRecorder : public QVDTextViewDelegate {
public:
    // Counts the notifications, so a test can tell one call from none or a repeated one.
    void focusOn() override { ++count; }
    int count = 0;
};

TEST(TextView, GainingTheFocusPutsTheCaretAtTheEndAndTellsTheDelegate) {
    TextHost host;
    QVDTextView view(&host.window);
    QVDTextField other(&host.window);
    view.show();
    other.show();
    FocusRecorder delegate;
    view.setDelegateQvd(&delegate);
    view.setPlainText(QStringLiteral("abcdef"));
    QTextCursor start = view.textCursor();
    // The caret starts at 0 so that its move is visible: gaining the focus must take it to 6, the
    // length of "abcdef".
    start.setPosition(0);
    view.setTextCursor(start);
    // The focus goes elsewhere first, so that the next call is a real gain of focus.
    other.setFocus();
    view.setFocus();
    EXPECT_EQ(delegate.count, 1);
    EXPECT_EQ(view.textCursor().position(), 6);

    // The focus coming back after a menu over the view keeps the caret.
    view.setTextCursor(start);
    // Built by hand because the reason is what matters: with a popup reason the caret must stay at
    // 0 and the delegate must not be called a second time.
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(&view, &back);
    EXPECT_EQ(view.textCursor().position(), 0);
    EXPECT_EQ(delegate.count, 1);
}

// ---- secure entry -------------------------------------------------------------

struct SecureFixture {
    // Declared before the entry, so the window is still there when the entry, its child, is
    // destroyed.
    TextHost host;
    QVDSecureTextView entry{&host.window};
    // The view inside the entry that receives the keys and shows the masks. It is fetched from the
    // entry, not created here.
    QVDTextView* inner = nullptr;
    // One element per textDidChange signal, holding its flag; true means that a Tab caused it.
    std::vector<bool> tabs;

    SecureFixture() {
        entry.resize(200, 24);
        entry.show();
        entry.setFocus();
        inner = entry.textView();
        QObject::connect(&entry, &QVDSecureTextView::textDidChange, [this](bool tab) { tabs.push_back(tab); });
    }
    // What is on display, as opposed to entry.string(), which gives the real text. Tests compare
    // both, since the two could drift apart.
    QString masks() const { return inner->toPlainText(); }
    void type(const QString& text) { QTest::keyClicks(inner, text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(inner, key, modifiers); }
    // A negative anchor just places the caret. Otherwise the anchor is set first and the caret is
    // moved away from it: caretTo(3, 1) selects characters 1 and 2 and leaves the caret at 3.
    void caretTo(int position, int anchor = -1) {
        QTextCursor cursor = inner->textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) {
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        }
        inner->setTextCursor(cursor);
    }
};

// The expected display for a text of that length; a count of zero gives an empty string.
QString masksOf(int count) { return QString(count, QChar(QVDSecureTextView::kMask)); }

// The steps form one chain on a single entry: each starts from the text and caret that the one
// before left, so moving or removing a step changes what the later ones must expect.
TEST(SecureEntry, KeysKeepTheRealTextBehindOneMaskPerCharacter) {
    struct Step {
        const char* name;
        std::function<void(SecureFixture&)> act;
        QString expected;
        int caret;
    };
    const Step steps[] = {
        {"typing", [](SecureFixture& f) { f.type(QStringLiteral("abcd")); }, QStringLiteral("abcd"), 4},
        {"backspace at the end", [](SecureFixture& f) { f.key(Qt::Key_Backspace); }, QStringLiteral("abc"), 3},
        {"typing in the middle",
         [](SecureFixture& f) {
             // From "abc" with the caret after "a", typing "XY" gives "aXYbc" with the caret at 3.
             // The real text has to be edited at the caret, not appended to.
             f.caretTo(1);
             f.type(QStringLiteral("XY"));
         },
         QStringLiteral("aXYbc"), 3},
        {"delete forward", [](SecureFixture& f) { f.key(Qt::Key_Delete); }, QStringLiteral("aXYc"), 3},
        {"typing over part of it",
         [](SecureFixture& f) {
             // Selects "XY" in "aXYc"; the "z" replaces both, giving "azc" with the caret at 2.
             f.caretTo(3, 1);
             f.type(QStringLiteral("z"));
         },
         QStringLiteral("azc"), 2},
        {"a space adds nothing", [](SecureFixture& f) { f.type(QStringLiteral(" ")); }, QStringLiteral("azc"), 2},
        {"typing over a longer selection",
         [](SecureFixture& f) {
             // Selects "az" in "azc". "P" replaces the selection, then "Q" and "R" are inserted
             // after it, giving "PQRc".
             f.caretTo(2, 0);
             f.type(QStringLiteral("PQR"));
         },
         QStringLiteral("PQRc"), 3},
        {"selecting everything and typing one",
         [](SecureFixture& f) {
             f.key(Qt::Key_A, Qt::ControlModifier);
             f.type(QStringLiteral("k"));
         },
         QStringLiteral("k"), 1},
        {"backspace to nothing", [](SecureFixture& f) { f.key(Qt::Key_Backspace); }, QString(), 0},
    };
    SecureFixture f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(f);
        EXPECT_EQ(f.entry.string(), step.expected);
        // The masks must match in number after every step, including replacements that change the
        // length, or later caret positions would point at the wrong real character.
        EXPECT_EQ(f.masks(), masksOf(step.expected.size()));
        EXPECT_EQ(f.inner->textCursor().position(), step.caret);
        EXPECT_FALSE(f.inner->textCursor().hasSelection());
    }
    // Every change was reported, none with a Tab.
    EXPECT_FALSE(f.tabs.empty());
    EXPECT_EQ(std::count(f.tabs.begin(), f.tabs.end(), true), 0);
}

TEST(SecureEntry, TabChangesNothingButIsReported) {
    SecureFixture f;
    f.type(QStringLiteral("ab"));
    // Drops the reports from typing "ab", so the single one left has to come from the Tab.
    f.tabs.clear();
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.entry.string(), QStringLiteral("ab"));
    EXPECT_EQ(f.masks(), masksOf(2));
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(f.tabs.size(), 1u);
    EXPECT_TRUE(f.tabs[0]);
}

TEST(SecureEntry, PastedTextLosesOuterSpacesAndFurtherLines) {
    struct Case {
        QString existing;
        QString pasted;
        QString expected;
    };
    // Only the first line is used and its ends are trimmed, so "  a b  " gives "a b": a space
    // inside pasted text stays, although a typed space adds nothing. Pasting after existing text
    // appends: "xy" and " 12 " give "xy12".
    const Case cases[] = {
        {QString(), QStringLiteral("  a b  "), QStringLiteral("a b")},
        {QString(), QStringLiteral("ab\ncd"), QStringLiteral("ab")},
        {QString(), QStringLiteral("ab\r\ncd"), QStringLiteral("ab")},
        {QString(), QStringLiteral("   "), QString()},
        {QStringLiteral("xy"), QStringLiteral(" 12 "), QStringLiteral("xy12")},
        {QStringLiteral("xy"), QStringLiteral("1\n2"), QStringLiteral("xy1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        SecureFixture f;
        f.type(c.existing);
        setClipboard(c.pasted);
        f.key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.entry.string(), c.expected);
        EXPECT_EQ(f.masks(), masksOf(c.expected.size()));
    }
}

TEST(SecureEntry, NothingLeavesItAndPasteCanBeRefused) {
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    SecureFixture f;
    f.type(QStringLiteral("secret"));
    f.key(Qt::Key_A, Qt::ControlModifier);
    setClipboard(QStringLiteral("before"));
    f.key(Qt::Key_C, Qt::ControlModifier);
    f.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    EXPECT_EQ(f.entry.string(), QStringLiteral("secret"));

    // The text is still selected here, so copy and cut are disabled because of the secure entry
    // and not for lack of a selection.
    QMenu* menu = openContextMenu(f.inner);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menuAction(menu, "edit-copy")->isEnabled());
    EXPECT_FALSE(menuAction(menu, "edit-cut")->isEnabled());
    EXPECT_TRUE(menuAction(menu, "edit-paste")->isEnabled());
    menu->close();

    f.entry.disablePasteWithErrorMessage(kRefused);
    // Puts the caret after the six characters of "secret" and drops the selection, so a paste that
    // got through would lengthen the text.
    f.caretTo(6);
    f.key(Qt::Key_V, Qt::ControlModifier);
    middleClick(f.inner);
    // Warnings may be deferred until the event loop runs, so pending events are handled before
    // counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.entry.string(), QStringLiteral("secret"));
    // One warning for the shortcut and one for the middle click.
    EXPECT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.last().text, kRefused);
    // No composition can show what is typed.
    EXPECT_FALSE(f.inner->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(SecureEntry, SetStringAndResetKeepOneMaskPerCharacter) {
    SecureFixture f;
    f.type(QStringLiteral("old"));
    f.entry.setString(QStringLiteral("pass"));
    EXPECT_EQ(f.entry.string(), QStringLiteral("pass"));
    EXPECT_EQ(f.masks(), masksOf(4));  // not the old masks plus new ones
    // The new character lands after "pass", so setting the string must also leave the caret at its
    // end.
    f.type(QStringLiteral("1"));
    EXPECT_EQ(f.entry.string(), QStringLiteral("pass1"));
    f.entry.reset();
    EXPECT_EQ(f.entry.string(), QString());
    EXPECT_EQ(f.masks(), QString());
    // Typing after the reset shows that nothing of the earlier text is kept behind the emptied
    // display.
    f.type(QStringLiteral("n"));
    EXPECT_EQ(f.entry.string(), QStringLiteral("n"));
}

TEST(SecureEntry, TellsWhenEditingBeginsAndEnds) {
    TextHost host;
    QVDTextField other(&host.window);
    QVDSecureTextView entry(&host.window);
    other.show();
    entry.show();
    // Both spies are attached before any focus is set, so the first signal can't be missed.
    QSignalSpy began(&entry, &QVDSecureTextView::textDidBeginEditing);
    QSignalSpy ended(&entry, &QVDSecureTextView::textDidEndEditing);
    other.setFocus();
    entry.setFocus();
    // Focus given to the entry ends up on its inner view. That hand-over must still count as one
    // beginning, not two.
    EXPECT_TRUE(entry.textView()->hasFocus());
    EXPECT_EQ(began.count(), 1);
    other.setFocus();
    EXPECT_EQ(ended.count(), 1);
}

// ---- item text field ----------------------------------------------------------

class RowView : public QWidget {
public:
    using QWidget::QWidget;
    // Events in the order they arrived. Neither handler below calls the base class, so what
    // reaches the row is recorded and goes no further.
    std::vector<std::string> events;
    QPoint lastPress;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        events.push_back(event->button() == Qt::RightButton ? "right press" : "other press");
        lastPress = event->position().toPoint();
    }
    void contextMenuEvent(QContextMenuEvent*) override { events.push_back("context menu"); }
};

TEST(ItemTextField, RightClicksReachTheViewThatHoldsIt) {
    TextHost host;
    RowView row(&host.window);
    row.setGeometry(0, 0, 300, 40);
    QVDItemTextField field(&row);
    // The offset gives the expected position: the point (5, 5) in the field is (50 + 5, 10 + 5) =
    // (55, 15) in the row.
    field.setGeometry(50, 10, 100, 20);
    row.show();
    QTest::mousePress(&field, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&field, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Simulated mouse clicks don't produce a context menu request by themselves, so one is sent
    // separately.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&field, &request);
    // Compares the whole list, so a press passed on twice or in the wrong order fails too.
    EXPECT_EQ(row.events, (std::vector<std::string>{"right press", "context menu"}));
    EXPECT_EQ(row.lastPress, QPoint(55, 15));  // in the view's own coordinates

    // A left click stays with the field.
    row.events.clear();
    // The row records any press, whatever the button, so an empty list means that the left click
    // was not passed on.
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(row.events.empty());
}

}  // namespace
