/*
 * Sends the client's controls synthetic mouse, enter and leave events, then compares the pictures
 * they show, the handlers they call and the pixels they draw. Host supplies an active window, the
 * send helpers deliver events straight to a widget without moving the real cursor, and grab() or
 * render() turns a control into a comparable image. Handlers append to local vectors, from which
 * the tests read how often and in what order they ran. The style tests at the end replace the
 * application's style and clear the global picture cache, so these steps must precede the drawing
 * they are meant to affect.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "common/StylePictureKeys.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDClickLabel.h"
#include "ui/QVDClickableLabel.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDMaskView.h"
#include "ui/QVDPanel.h"
#include "ui/QVDScrollView.h"
#include "ui/QVDTextFieldCell.h"
#include "ui/QVDWindow.h"
#include "ui/SharedPaletteStyle.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// A shown, active top-level window to put controls in.
class Host {
public:
    Host() {
        // The height enters into expected values: the click label test converts positions to a
        // lower left origin with 200.
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window, 2000);
    }
    // Controls made on the stack with this window as parent must be declared after the Host.
    // Locals are destroyed in reverse order, so such a control detaches itself first; the other
    // way round, the window would delete an object it does not own.
    QVDWindow window;
};

void sendEnter(QWidget* widget) {
    // The event carries one point in three systems: the widget's own, its window's and the
    // screen's.
    QEnterEvent event(QPointF(2, 2), widget->mapTo(widget->window(), QPointF(2, 2)),
                      widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, ulong timestamp = 0,
               Qt::MouseButtons buttons = Qt::LeftButton) {
    const QPointF global = widget->mapToGlobal(local);
    // A release reports no held buttons, because Qt's buttons() describes the state after the
    // event, while button() still names the one that caused it.
    QMouseEvent event(type, local, global, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons,
                      Qt::NoModifier);
    // The timestamp is set by hand so that a test can space clicks in time without waiting.
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(widget, &event);
}

// A null first picture counts as different, so two images that both failed to load cannot pass as
// a match.
bool sameImage(const QPixmap& a, const QPixmap& b) { return !a.isNull() && a.toImage() == b.toImage(); }

// ---- images ----------------------------------------------------------------

TEST(ClientImages, NamedImagesLoadAndAMissingOneIsNullWithoutHarm) {
    for (const char* name :
         {"imgLoading", "imgBtnClSm", "imgBtnClSmOv", "imgBtnClSmIvd", "btnPagingLast", "btnPagingLastOver",
          "btnPagingLastInvalid", "imgBtnCsvOut", "imgBtnCsvOutOv", "imgBtnCsvOutIvd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(imageNamed(name).isNull());
    }
    EXPECT_EQ(imageNamed("imgLoading").size(), QSize(110, 110));
    EXPECT_TRUE(imageNamed("imgNoSuchPicture").isNull());
    // A null name is accepted as well and gives the same null pixmap as an unknown one.
    EXPECT_TRUE(imageNamed(nullptr).isNull());
}

// Whether an image format plugin is loaded in this process.
bool imageFormatPluginLoaded() {
    // The maps file lists the libraries mapped into this process, and plugins are recognised by
    // their directory name. Where the file cannot be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// The client's pictures are read as the PNG files they are: a reader left
// to find out the format would load every image format plugin there is
// (five libraries, at every start) to ask each of them first.
// Tried in a process of its own, started afresh, where no test has read a
// picture of another kind before.
TEST(ClientImages, ReadWithoutLoadingTheImageFormatPlugins) {
    // The "threadsafe" style runs the test binary again for the child. A plain fork would inherit
    // plugins that earlier tests had already mapped, and the "before" check would fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both the exit code and the line on stderr must match, so a failure shows which of the three
    // values was wrong. _Exit ends the child at once, without running destructors of static
    // objects or exit handlers.
    EXPECT_EXIT(
        {
            const bool before = imageFormatPluginLoaded();
            const bool read = !imageNamed("imgBtnCsvOut").isNull();
            std::fprintf(stderr, "before: %d, read: %d, after: %d\n", before, read, imageFormatPluginLoaded());
            std::_Exit(!before && read && !imageFormatPluginLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "before: 0, read: 1, after: 0");
}

// ---- image button ----------------------------------------------------------

TEST(ImageButton, HoverSwapFollowsTheMouseAndTheEnabledState) {
    Host host;
    QVDButton button(&host.window);
    button.resize(24, 24);
    button.show();
    const QPixmap normal = imageNamed("imgBtnClSm");
    const QPixmap hover = imageNamed("imgBtnClSmOv");
    const QPixmap invalid = imageNamed("imgBtnClSmIvd");
    button.setNormalImage(normal);
    button.setHoverImage(hover);
    button.setInvalidImage(invalid);
    button.setImage(normal);
    // The swap has to be switched on explicitly; the pictures alone are set before this and the
    // enter event comes after it.
    button.setHoverChanged(true);

    sendEnter(&button);
    EXPECT_TRUE(sameImage(button.shownImage(), hover));
    // Leaving goes back to the normal picture, which is why it is kept separately from the one
    // currently shown.
    sendLeave(&button);
    EXPECT_TRUE(sameImage(button.shownImage(), normal));

    // Disabled: the disabled picture at once, and the mouse changes nothing.
    button.setEnabled(false);
    EXPECT_TRUE(sameImage(button.shownImage(), invalid));
    sendEnter(&button);
    EXPECT_TRUE(sameImage(button.shownImage(), invalid));
    sendLeave(&button);
    EXPECT_TRUE(sameImage(button.shownImage(), invalid));

    // Enabling shows the normal picture and turns the swap on again, even
    // after the screen had turned it off.
    button.setHoverChanged(false);
    button.setEnabled(true);
    // Enabling overrides the false set just before. A screen that wants no swap has to turn it off
    // again after enabling the button.
    EXPECT_TRUE(button.hoverChanged());
    EXPECT_TRUE(sameImage(button.shownImage(), normal));
    sendEnter(&button);
    EXPECT_TRUE(sameImage(button.shownImage(), hover));

    // Disabled through the parent: the same rule.
    sendLeave(&button);
    // Disabling a parent disables its children in Qt without a setEnabled() call on the button, so
    // the button has to react to the change of state and not just to its own setter.
    host.window.setEnabled(false);
    EXPECT_TRUE(sameImage(button.shownImage(), invalid));
    host.window.setEnabled(true);
    EXPECT_TRUE(sameImage(button.shownImage(), normal));
}

// With no hover or disabled picture set, entering and disabling must leave the normal one in place
// and not replace it with an empty pixmap.
TEST(ImageButton, WithoutHoverOrDisabledImageThePictureStays) {
    Host host;
    QVDButton button(&host.window);
    const QPixmap normal = imageNamed("btnPagingLast");
    button.setNormalImage(normal);
    button.setImage(normal);
    button.setHoverChanged(true);
    sendEnter(&button);
    EXPECT_TRUE(sameImage(button.shownImage(), normal));
    button.setEnabled(false);
    EXPECT_TRUE(sameImage(button.shownImage(), normal));
}

// The most coloured pixel of a picture: 0 for greys.
int mostSaturated(const QImage& image) {
    // Saturation runs from 0 to 255, so the thresholds of 60 and 30 used with this function are on
    // that scale.
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) most = std::max(most, image.pixelColor(x, y).hsvSaturation());
    }
    return most;
}

// A picture button disabled without a disabled picture of its own (the
// terms window's 閉じる until its box is ticked, a bare picture) is drawn
// greyed, title and all, as the style greys a disabled icon: it never looks
// like one that can be pressed. Enabled again it looks as before.
TEST(ImageButton, DisabledWithoutADisabledPictureLooksDisabled) {
    const struct {
        const char* what;
        const char* picture;
        const char* title;
    } rows[] = {
        {"the terms window's 閉じる", "btnClose", "閉じる"},
        {"a bare picture", "btnPagingLast", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Host host;
        auto* button = new QVDButton(&host.window);
        button->setText(QString::fromUtf8(row.title));
        // White has no saturation, so the title adds nothing to the measure and the colour found
        // comes from the picture.
        button->setTitleColor(Qt::white);
        button->setNormalImage(imageNamed(row.picture));
        button->setImage(imageNamed(row.picture));
        button->setGeometry(20, 20, 120, 32);
        button->show();
        const QImage enabled = button->grab().toImage();
        // The picture must be clearly coloured to begin with; a grey one would pass the check for
        // a greyed look without any greying.
        ASSERT_GT(mostSaturated(enabled), 60);
        button->setEnabled(false);
        const QImage disabled = button->grab().toImage();
        EXPECT_NE(disabled, enabled);
        EXPECT_LT(mostSaturated(disabled), 30);
        button->setEnabled(true);
        // The comparison covers the full image, so nothing of the disabled look may remain after
        // enabling.
        EXPECT_EQ(button->grab().toImage(), enabled);
    }
}

TEST(ImageButton, MissingPictureStillDrawsAVisibleButton) {
    Host host;
    QVDButton button(&host.window);
    button.setText(QStringLiteral("OK"));
    button.resize(80, 30);
    // Neither name has a picture, so the button gets null pixmaps for both states and must fall
    // back to drawing itself, even while the mouse is over it.
    button.setNormalImage(imageNamed("imgBtnMissing"));
    button.setHoverImage(imageNamed("imgBtnMissingOv"));
    button.setHoverChanged(true);
    button.show();
    sendEnter(&button);
    const QImage drawn = button.grab().toImage();
    // The corner pixel serves as the reference colour. An empty box would be uniform and count 0
    // differing pixels; frame and title together must give more than 50.
    const QRgb first = drawn.pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            differing += drawn.pixel(x, y) != first ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 50);  // a frame and a title, not an empty box
}

TEST(ImageButton, TitleColourRecoloursAndKeepsTheFont) {
    QVDButton button;
    const QFont font = layoutFont(QStringLiteral("IPAGothic"), 13, true);
    button.setFont(font);
    button.setText(QStringLiteral("保存"));
    button.setTitleColor(QColor(255, 0, 0));
    // The title colour travels in the palette's ButtonText role. The font is compared afterwards
    // because setting the colour must not reset it.
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_EQ(button.font(), font);
}

// ---- labels and links ------------------------------------------------------

TEST(LabelCentring, InsetFollowsTheLineCountRule) {
    const QFont font = layoutFont(QStringLiteral("IPAGothic"), 12);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    // A line break is \n, \r or the pair \r\n, which counts once. Empty text still takes one line,
    // and a trailing break opens another, so "a\n" has two.
    struct Case {
        const char* text;
        int lines;
    } cases[] = {{"", 1}, {"one", 1}, {"a\nb", 2}, {"a\r\nb", 2}, {"a\rb\nc", 3}, {"a\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QVDTextFieldCell::lineCount(QString::fromUtf8(c.text)), c.lines);
        // Each line takes its height plus 3 points, and half of what remains goes above the text,
        // rounded down. With a line height of 12, one line in 60 gives (60 - 12 - 3) / 2 = 22.5,
        // so 22, and two lines give 15.
        const int expected = static_cast<int>(std::floor((60 - c.lines * lineHeight - 3.0 * c.lines) / 2.0));
        EXPECT_EQ(QVDTextFieldCell::verticalInset(60, QString::fromUtf8(c.text), font), expected);
        const QRect adjusted = QVDTextFieldCell::adjustedFrameToVerticallyCenterText(QRect(5, 0, 100, 60),
                                                                                     QString::fromUtf8(c.text), font);
        // The inset comes off at the top and the bottom, so the height shrinks by twice its value
        // while x and width stay.
        EXPECT_EQ(adjusted, QRect(5, expected, 100, 60 - 2 * expected));
    }
    // Each extra line lowers the inset by half a line plus 1.5 points.
    const int one = QVDTextFieldCell::verticalInset(60, QStringLiteral("a"), font);
    const int two = QVDTextFieldCell::verticalInset(60, QStringLiteral("a\nb"), font);
    // Both insets were rounded down separately, so their difference may be off by less than one
    // point; the tolerance of 1.0 covers that.
    EXPECT_NEAR(one - two, (lineHeight + 3) / 2, 1.0);
}

TEST(Labels, LabelCentresItsTextAndBecomesSelectableWhenDrawn) {
    Host host;
    QVDLabel label(&host.window);
    label.setFont(layoutFont(QStringLiteral("IPAGothic"), 12));
    label.resize(200, 60);
    label.setText(QStringLiteral("一行"));
    const int dy = QVDTextFieldCell::verticalInset(60, label.text(), label.font());
    // The inset is applied as contents margins, equal above and below, and has to match the same
    // calculation for the label's current size, text and font.
    EXPECT_EQ(label.contentsMargins().top(), dy);
    EXPECT_EQ(label.contentsMargins().bottom(), dy);
    label.show();
    // grab() makes the label paint itself, and painting is the step after which the text can be
    // selected.
    label.grab();
    EXPECT_TRUE(label.textInteractionFlags() & Qt::TextSelectableByMouse);

    QVDLabel row(&host.window);
    // A label marked as not scrollable stays unselectable even after it has been painted.
    row.setScrollable(false);
    row.grab();
    EXPECT_FALSE(row.textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(Labels, RowLabelTakesTheFrameSizeAtRowBottom) {
    QWidget rowView;
    rowView.resize(400, 20);
    QVDLabel* label = QVDLabel::creatQVDLabelWithFrame(QRectF(120, 33, 80, 20), &rowView);
    // The y of 33 does not reach the widget. In a row of 20 a label of height 20 fills the row
    // from 0, while x, width and height are taken over as given.
    EXPECT_EQ(label->geometry(), QRect(120, 0, 80, 20));
    EXPECT_EQ(label->frameShape(), QFrame::Box);
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
}

// Keeps the clicked labels in order as plain pointers and owns none of them, so the entries are
// valid only while the labels live.
class ClickRecorder : public QVDClickableLabelDelegate {
public:
    void didClick(QVDClickableLabel* label) override { clicked.push_back(label); }
    std::vector<QVDClickableLabel*> clicked;
};

TEST(Labels, ClickableLabelTellsItsDelegateAndShowsItsTextAsTooltip) {
    Host host;
    ClickRecorder recorder;
    QVDClickableLabel* label = QVDClickableLabel::creatQVDClickableLabelWithFrame(QRectF(0, 0, 120, 20), &host.window);
    const QString longText = QString::fromUtf8("とても長いメンバーの名前とメールアドレス@example.com");
    label->setText(longText);
    // The tooltip has to follow setText() without a call of its own, so that text too long for the
    // 120 wide label can still be read.
    EXPECT_EQ(label->toolTip(), longText);
    label->setDelegate(&recorder);
    label->show();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(recorder.clicked.size(), 1u);
    EXPECT_EQ(recorder.clicked[0], label);
    // The click is used up as a click and must not leave a selection behind in the text.
    EXPECT_FALSE(label->hasSelectedText());
}

TEST(Links, ClickFiresOnlyWhileTheLinkIsEnabled) {
    Host host;
    QVDLink link(&host.window);
    link.setText(QStringLiteral("利用規約"));
    link.resize(100, 20);
    link.show();
    EXPECT_TRUE(link.font().underline());
    // The receiver object ties the handler to a lifetime: once it is destroyed the link no longer
    // calls the handler, as the last part of this test shows.
    QObject screen;
    std::vector<QVariant> got;
    // The third parameter is stored with the handler and handed back on a click; the test
    // recognises it by the text "terms".
    link.setClickedEvent(
        &screen, [&](const QVariant& argument) { got.push_back(argument); }, QVariant(QStringLiteral("terms")));
    link.setLinkEnabledColor(QColor(0, 0, 255));
    link.setLinkDisabledColor(QColor(128, 128, 128));

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].toString(), QStringLiteral("terms"));

    link.setLinkEnabled(false);
    // Disabling changes three things together: the underline goes, the disabled colour is used and
    // clicks no longer reach the handler, so the count stays at 1.
    EXPECT_FALSE(link.font().underline());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(128, 128, 128));
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(got.size(), 1u);

    link.setLinkEnabled(true);
    EXPECT_TRUE(link.font().underline());
    // The colours given before disabling are kept, so enabling needs no new call to set them.
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(got.size(), 2u);

    // A link whose target has gone does nothing.
    QVDLink orphan(&host.window);
    {
        QObject gone;
        // The receiver dies at the end of this block, before the click. The handler itself would
        // still be callable, as it captures only the vector, so the unchanged count of 2 shows
        // that the dead receiver stopped it.
        orphan.setClickedEvent(&gone, [&](const QVariant& argument) { got.push_back(argument); });
    }
    orphan.show();
    QTest::mouseClick(&orphan, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(got.size(), 2u);
}

TEST(Links, AFontOrTextSetLaterIsUnderlinedWhileEnabled) {
    Host host;
    QVDLink link(&host.window);
    link.resize(120, 20);
    link.show();
    // Screens give their links the layout's font after making them.
    link.setFont(layoutFont(QStringLiteral("IPAGothic"), 12));
    // Setting a font replaces the whole font, underline included, so the link has to put the line
    // back itself. The size of 12 checks that it does so on the new font and does not return to
    // the old one.
    link.setText(QStringLiteral("パスワードを忘れた方"));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.font().pixelSize(), 12);

    link.setLinkEnabled(false);
    EXPECT_FALSE(link.font().underline());
    // A font set while the link is disabled stays plain. Enabling then underlines this font, at
    // size 13, and not the one from before.
    link.setFont(layoutFont(QStringLiteral("IPAGothic"), 13));
    EXPECT_FALSE(link.font().underline());
    link.setLinkEnabled(true);
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.font().pixelSize(), 13);
}

TEST(Links, FileIdKeepsANonEmptyTextAndEmptiesOtherwise) {
    QVDLink link;
    // EXPECT_STREQ treats a null pointer and an empty string as different, so this also requires
    // the getter to return a real string before an id has been set.
    EXPECT_STREQ(link.getFileId(), "");
    link.setFileId("virtualSecuritySpacefolder");
    EXPECT_STREQ(link.getFileId(), "virtualSecuritySpacefolder");
    link.setFileId(nullptr);
    EXPECT_STREQ(link.getFileId(), "");
    link.setFileId("F00012345");
    // An empty id overwrites the earlier one and does not leave it in place.
    link.setFileId("");
    EXPECT_STREQ(link.getFileId(), "");
}

TEST(Labels, ClickLabelPassesItselfForSenderAndRecordsPositions) {
    Host host;
    QVDClickLabel label(&host.window);
    label.setGeometry(10, 20, 100, 30);
    label.show();
    QObject screen;
    std::vector<std::string> order;
    std::vector<QVariant> arguments;
    auto record = [&](const char* name) {
        // The name is captured by value because the parameter is gone once record() has returned;
        // the two vectors outlive the handlers' calls and are captured by reference.
        return [&, name](const QVariant& argument) {
            order.push_back(name);
            arguments.push_back(argument);
        };
    };
    // The text "sender" is a marker: the handler receives the label itself in its place. Other
    // arguments, such as the 7 below, arrive unchanged.
    label.setClickEvent(&screen, record("click"), QVariant(QStringLiteral("sender")));
    label.setMouseDownEvent(&screen, record("down"), QVariant(7));
    label.setMouseUpEvent(&screen, record("up"), QVariant(QStringLiteral("sender")));
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(8, 9));
    // The click handler runs first, ahead of the one for the press. A click handler therefore must
    // not rely on the other two having run.
    EXPECT_EQ(order, (std::vector<std::string>{"click", "down", "up"}));
    EXPECT_EQ(eventObject<QVDClickLabel>(arguments[0]), &label);
    EXPECT_EQ(arguments[1].toInt(), 7);
    EXPECT_EQ(eventObject<QVDClickLabel>(arguments[2]), &label);
    // Window coordinates from the lower left corner (window 200 high).
    EXPECT_EQ(label.getMouseDownPoint(), QPointF(15, 200 - 26));
    // The label sits at (10, 20), so the release at (8, 9) is at (18, 29) from the window's top
    // left, which is 171 from the bottom. The press at (5, 6) becomes (15, 174) in the same way.
    EXPECT_EQ(label.getMouseUpPoint(), QPointF(18, 200 - 29));
}

// ---- plain views -----------------------------------------------------------

TEST(Panels, FrameLineOnlyWhenTheWholeHeightIsDrawn) {
    QVDPanel panel;
    panel.resize(40, 20);
    panel.setBackgroundColor(Qt::white);
    panel.setBordered(true);
    const QImage whole = panel.grab().toImage();
    // The first point lies on the left edge, where the line runs, and the second in the middle,
    // which shows that the background is not painted over.
    EXPECT_EQ(QColor(whole.pixel(0, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(whole.pixel(20, 10)), QColor(Qt::white));

    // A strip lower than the view: no line in it.
    QImage strip(40, 20, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    // The rectangle is 10 high and the panel 20, so this is a partial redraw, and a frame drawn
    // around it would leave a line across the panel. The painter has to end before the pixels are
    // read.
    panel.drawBorder(&painter, QRect(0, 5, 40, 10));
    painter.end();
    EXPECT_EQ(QColor(strip.pixel(0, 10)), QColor(Qt::white));
}

TEST(Panels, OpaqueFillReplacesAndTranslucentFillBlends) {
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque);
        QWidget under;
        under.resize(20, 20);
        under.setAutoFillBackground(true);
        QPalette red = under.palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        under.setPalette(red);
        auto* panel = new QVDPanel(&under);
        panel->setGeometry(0, 0, 20, 20);
        panel->setOpaque(opaque);
        panel->setBackgroundColor(QColor(0, 0, 255, 128));
        // The target starts out red, so the result shows what the panel did with the colour
        // beneath it. Blending blue at alpha 128 leaves about 127 of the red; replacing it leaves
        // none.
        QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
        target.fill(QColor(255, 0, 0));
        panel->render(&target);
        const QColor seen = QColor::fromRgba(target.pixel(10, 10));
        if (opaque) {
            EXPECT_EQ(seen.red(), 0);  // the red below is replaced
        } else {
            EXPECT_GT(seen.red(), 100);  // it shows through
            EXPECT_GT(seen.blue(), 100);
        }
    }
}

TEST(Panels, MaskDarkensToAQuarterByDefault) {
    QVDMaskView mask;
    mask.resize(10, 10);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(QColor(200, 200, 200));
    // Drawing the window background would cover the grey first. Without it the mask's own painting
    // meets the 200 in the target, and a quarter of that is 50, with 2 allowed for rounding.
    mask.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);  // no window background
    EXPECT_NEAR(QColor(target.pixel(5, 5)).red(), 50, 2);
}

TEST(ImageView, DoubleClickFiresOnTheSecondReleaseOnly) {
    struct Case {
        const char* name;
        int clicks;
        bool fires;
    } cases[] = {{"single", 1, false}, {"double", 2, true}, {"triple", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDImageView view;
        view.resize(70, 70);
        QObject screen;
        std::vector<QVariant> got;
        view.setDoubleClickedEvent(
            &screen, [&](const QVariant& argument) { got.push_back(argument); }, QVariant(QStringLiteral("sender")));
        // Presses are 100 ms apart and releases follow 10 ms later: 1000 and 1010, 1100 and 1110,
        // 1200 and 1210.
        ulong time = 1000;
        for (int click = 1; click <= c.clicks; ++click) {
            sendMouse(&view, QEvent::MouseButtonPress, QPointF(5, 5), time);
            if (click == 2) {
                // The second click sends a press as well as a double click event, both before its
                // release, so the view must not count them as two clicks.
                sendMouse(&view, QEvent::MouseButtonDblClick, QPointF(5, 5), time);
            }
            sendMouse(&view, QEvent::MouseButtonRelease, QPointF(5, 5), time + 10);
            if (click == 2 && c.clicks == 3) {
                EXPECT_EQ(got.size(), 1u);  // the double click itself fired
                // Clearing the list after the second release leaves only what the third click
                // adds, so the final count of 0 says that a triple click does not fire a second
                // time.
                got.clear();
            }
            time += 100;
        }
        ASSERT_EQ(got.size(), c.fires ? 1u : 0u);
        if (c.fires) {
            // As with the click label, the "sender" argument is replaced by the view itself.
            EXPECT_EQ(eventObject<QVDImageView>(got[0]), &view);
        }
    }
}

TEST(MovableWindow, DragOnTheBackgroundMovesItOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool formMoved;
        // The point (0, 100) in a window 100 high is (0, 0) when counted from the lower left
        // corner. That is also the value of a grab point at rest, so a press there does not start
        // a move.
        QPointF grabFromTop;  // where the press happens, Qt coordinates
        bool moves;
    } cases[] = {
        {"allowed", true, {50, 40}, true},
        {"not allowed", false, {50, 40}, false},
        {"grab at the lower left corner point", true, {0, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDWindow window;
        window.resize(200, 100);
        window.move(100, 100);
        window.show();
        window.setFormMoved(c.formMoved);
        // The position is read back after show() and not taken from move(), since the window
        // system may have placed the window elsewhere.
        const QPoint start = window.pos();
        sendMouse(&window, QEvent::MouseButtonPress, c.grabFromTop);
        // Drag by (30, 20).
        const QPointF local = c.grabFromTop + QPointF(30, 20);
        // The screen position is worked out before the drag is sent, from the window's place at
        // the press; after the move the same local point would map elsewhere.
        const QPointF global = QPointF(window.mapToGlobal(c.grabFromTop.toPoint())) + QPointF(30, 20);
        // A move is not caused by a button, hence NoButton, but the left one is reported as held,
        // which makes it a drag.
        QMouseEvent drag(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drag);
        sendMouse(&window, QEvent::MouseButtonRelease, local);
        EXPECT_EQ(window.pos(), c.moves ? start + QPoint(30, 20) : start);
        // The release resets the grab point in all three cases, so a later move without a press
        // finds none to continue from.
        EXPECT_EQ(window.grabPoint(), QPointF(0, 0));
    }
}

TEST(ScrollView, ScrollsToAnXPositionWithinTheAnimationTime) {
    QVDScrollView view;
    view.resize(200, 100);
    auto* strip = new QWidget;
    // The strip is larger than the view in both directions, so 150 across and 40 down are within
    // reach of the scroll bars and are not clamped.
    strip->resize(1000, 300);
    view.setWidget(strip);
    view.show();
    view.verticalScrollBar()->setValue(40);
    view.scrollToXPosition(150);
    // The wait ends as soon as the value is reached; the extra 500 ms only allow for a slow
    // machine. The vertical value is checked afterwards because the animation must leave it alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.horizontalScrollBar()->value() == 150; },
                                QVDScrollView::kScrollAnimationMs + 500));
    EXPECT_EQ(view.verticalScrollBar()->value(), 40);
}

// ---- the style's picture cache ---------------------------------------------
//
// The windows' own palettes and the style's picture cache: windows of the
// same colours share the pictures the style caches, and every control looks
// as the plain style draws it.

// The controls whose pictures the style caches, laid out in `form`.
void addCachedControls(QWidget* form) {
    // The controls belong to the form, which deletes them, so a caller can pass a form on the
    // stack and forget about them.
    auto* button = new QPushButton(QStringLiteral("保存"), form);
    button->setGeometry(10, 10, 80, 28);
    auto* defaultButton = new QPushButton(QStringLiteral("OK"), form);
    defaultButton->setDefault(true);
    defaultButton->setGeometry(100, 10, 80, 28);
    auto* titled = new QVDButton(form);  // no picture: drawn as a push button
    titled->setText(QStringLiteral("戻る"));
    titled->setTitleColor(Qt::white);
    titled->setGeometry(190, 10, 80, 28);
    auto* combo = new QComboBox(form);
    combo->addItem(QStringLiteral("09"));
    combo->setGeometry(10, 50, 70, 24);
    auto* spin = new QSpinBox(form);
    spin->setGeometry(90, 50, 70, 24);
    auto* tool = new QToolButton(form);
    tool->setArrowType(Qt::DownArrow);
    tool->setGeometry(170, 50, 24, 24);
    auto* slider = new QSlider(Qt::Horizontal, form);
    slider->setGeometry(10, 84, 150, 20);
    auto* bar = new QScrollBar(Qt::Vertical, form);
    bar->setGeometry(280, 10, 16, 180);
    auto* tree = new QTreeWidget(form);
    tree->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("サイズ")});
    // A sorted column makes the header draw its sort arrow, one more picture for the style.
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setSortingEnabled(true);
    auto* folder = new QTreeWidgetItem(tree, {QStringLiteral("フォルダ"), QString()});
    new QTreeWidgetItem(folder, {QStringLiteral("a.txt"), QStringLiteral("1 KB")});
    auto* closed = new QTreeWidgetItem(tree, {QStringLiteral("b"), QString()});
    // The child gives the closed item a branch arrow to draw. Together with the expanded folder,
    // both states of the arrow appear.
    new QTreeWidgetItem(closed, {QStringLiteral("c"), QString()});
    folder->setExpanded(true);
    tree->setGeometry(10, 110, 260, 90);
}

// A tile of two colours, as the forms' backgrounds are; one picture of each
// colour, as the client's images are found again in the picture cache once
// loaded.
QPixmap tile(const QColor& colour = QColor(228, 234, 242)) {
    // Copies of a QPixmap share their data and cache key, while a new one with equal pixels gets a
    // key of its own. Keeping one per colour lets separate windows hold the same texture as far as
    // the cache can tell.
    static std::map<QRgb, QPixmap> made;
    QPixmap& pattern = made[colour.rgb()];
    if (pattern.isNull()) {
        pattern = QPixmap(8, 8);
        pattern.fill(QColor(240, 244, 248));
        QPainter painter(&pattern);
        painter.fillRect(0, 0, 4, 4, colour);
    }
    return pattern;
}

// The application's style for as long as it lives, then plain Fusion.
class ScopedApplicationStyle {
public:
    // QApplication takes ownership of the style and deletes the one it replaces, so a pointer to
    // the style passed in is good only until this object is destroyed.
    explicit ScopedApplicationStyle(QStyle* style) { QApplication::setStyle(style); }
    ~ScopedApplicationStyle() { QApplication::setStyle(QStringLiteral("Fusion")); }
    // A copy would put Fusion back when it was destroyed, while the first object was still meant
    // to be in force.
    ScopedApplicationStyle(const ScopedApplicationStyle&) = delete;
    ScopedApplicationStyle& operator=(const ScopedApplicationStyle&) = delete;
};

TEST(SharedPaletteStyle, WindowsOfTheSameColoursShareTheStylesPictures) {
    test::ScopedStylePictureKeys style;
    size_t afterFirst = 0;
    for (int window = 0; window < 4; ++window) {
        // As the screens colour themselves: the window white, a panel tiled.
        QVDWindow shown;
        shown.resize(620, 220);
        QPalette white = shown.palette();
        white.setColor(QPalette::Window, Qt::white);
        shown.setPalette(white);
        auto* panel = new QWidget(&shown);
        panel->setGeometry(310, 0, 310, 220);
        QPalette tiled = panel->palette();
        tiled.setBrush(QPalette::Window, QBrush(tile()));
        panel->setPalette(tiled);
        panel->setAutoFillBackground(true);
        auto* form = new QWidget(&shown);
        form->setGeometry(0, 0, 300, 220);
        addCachedControls(form);
        // The same controls are drawn on a plain child of the white window and on the tiled panel,
        // so both kinds of palette go through the style.
        addCachedControls(panel);
        EXPECT_FALSE(shown.grab().isNull());
        // The keys after the first window are the reference. The three later windows use new
        // palette objects with the same colours, so they should find their pictures and add none.
        if (window == 0) afterFirst = style->keys().size();
    }
    // Without this check a style that cached nothing would pass, as 0 equals 0.
    EXPECT_GT(afterFirst, 10u) << "the style drew no cached pictures";
    std::string added;
    for (const auto& [key, drawnBy] : style->keys()) added += drawnBy + "\n";
    EXPECT_EQ(style->keys().size(), afterFirst) << "pictures of every window:\n" << added;
}

TEST(SharedPaletteStyle, ControlsLookAsThePlainStyleDrawsThem) {
    QPalette white = QApplication::palette();
    white.setColor(QPalette::Window, Qt::white);
    QPalette tiled = QApplication::palette();
    tiled.setBrush(QPalette::Window, QBrush(tile()));
    QPalette tiledRed = QApplication::palette();  // a texture too: told apart by its picture
    tiledRed.setBrush(QPalette::Window, QBrush(tile(QColor(240, 200, 200))));
    tiledRed.setBrush(QPalette::Base, QBrush(tile(QColor(240, 200, 200))));
    QPalette tiledBlue = tiledRed;
    // This palette differs from the red one only in the texture of Base. A brush made from a
    // pixmap has the colour black whatever the picture, so comparing brush colours would mix the
    // two up and show red fields in the blue form.
    tiledBlue.setBrush(QPalette::Base, QBrush(tile(QColor(200, 200, 240))));
    QPalette blueButtons = white;  // differs from the white form in one role
    blueButtons.setColor(QPalette::Button, QColor(70, 120, 200));
    QPalette redTitles = white;
    redTitles.setColor(QPalette::ButtonText, Qt::red);
    const struct Form {
        const char* what;
        QPalette palette;
        bool enabled;
    } forms[] = {
        {"application colours", QApplication::palette(), true},
        {"white", white, true},
        {"white, disabled", white, false},  // the same colours in another group
        {"tiled", tiled, true},
        {"tiled fields, red", tiledRed, true},
        {"tiled fields, blue", tiledBlue, true},
        {"blue buttons", blueButtons, true},
        {"red titles", redTitles, true},
        {"blue buttons, disabled", blueButtons, false},
    };
    // The forms are built anew for each call, so a second pass has new widgets and palettes and
    // can reuse only what the style and the picture cache have kept.
    const auto drawAll = [&] {
        std::vector<QImage> drawn;
        for (const Form& f : forms) {
            QWidget form;
            form.resize(300, 210);
            form.setPalette(f.palette);
            form.setAutoFillBackground(true);
            addCachedControls(&form);
            // Disabling the form disables its children, which are then drawn with the Disabled
            // group of the same palette.
            form.setEnabled(f.enabled);
            drawn.push_back(form.grab().toImage());
        }
        return drawn;
    };

    std::vector<QImage> plain;
    {
        const ScopedApplicationStyle fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        // The cache is shared by the process; emptying it keeps pictures from earlier tests out of
        // the reference images.
        QPixmapCache::clear();
        plain = drawAll();
    }
    auto* sharing = new SharedPaletteStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const ScopedApplicationStyle shared(sharing);
    // Cleared again so that the first pass cannot take over pictures cached while the plain style
    // was drawing, which would hide a difference.
    QPixmapCache::clear();
    // Drawn, then drawn again from the pictures cached in between.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<QImage> drawn = drawAll();
        for (size_t i = 0; i < std::size(forms); ++i) {
            EXPECT_EQ(drawn[i], plain[i]) << forms[i].what << ", pass " << pass;
        }
    }
    // One palette for each set of colours the controls were drawn with.
    EXPECT_LE(sharing->sharedCount(), 40u);
}

TEST(SharedPaletteStyle, KeepsABoundedNumberOfPalettes) {
    const SharedPaletteStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::palette();
    for (size_t i = 0; i < SharedPaletteStyle::kMostPalettes + 50; ++i) {
        // Each step makes an opaque colour not used before: 0 is black, 1 is blue 1, 256 is green
        // 1. Every turn thus brings a new set of colours, 50 more than can be kept.
        palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(0xff000000u + i)));
        const QPalette handed = style.shared(palette);
        // The palette handed back must have equal colours even once the limit is reached, when
        // there is no more room to keep it.
        EXPECT_EQ(handed, palette);
        // A set met again is handed as kept, while there is room.
        if (i < SharedPaletteStyle::kMostPalettes) {
            // The same colours in a palette of its own.
            QPalette again = palette;
            // Setting red and then the old colour forces the copy to detach, which gives equal
            // contents under a different cache key.
            again.setColor(QPalette::Window, Qt::red);
            again.setColor(QPalette::Window, palette.color(QPalette::Window));
            ASSERT_NE(again.cacheKey(), palette.cacheKey());
            // The same key means that the kept palette itself came back, so the lookup goes by
            // colours and not by the key of the palette passed in.
            EXPECT_EQ(style.shared(again).cacheKey(), handed.cacheKey());
        }
    }
    EXPECT_EQ(style.sharedCount(), SharedPaletteStyle::kMostPalettes);
}

}  // namespace
