/*
 * Builds real status labels and progress indicators, sets their state through the public setters,
 * then reads back text, colours, icons, child geometry and painted pixels. The label tests feed
 * state and error pairs to setStatus, and the bar tests set a range and a value. Expected
 * positions are exact pixels, so a change to margins, icon size or rounding shows up here.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <limits>

#include "ui/Frames.h"
#include "ui/QVDPanel2.h"
#include "ui/QVDProgressIndicator.h"
#include "ui/QVDStatusLabel.h"

using namespace tenmori;

namespace {

TEST(StatusLabel, StatesShowIconWordColourAndAReasonLineCentred) {
    const struct {
        int state;
        // Holds a character code, so '5' is 53 and not the number 5. The reason is added
        // independently of the state: unknown state 10 with '1' still yields a second line, while
        // '8' adds none.
        int error;
        const char* text;
        QColor color;
        const char* icon;
    } cases[] = {
        {1, 0, "実行中", QColor(82, 169, 52), "icnRunning.gif"},
        {2, '5', "アップロード中\r\n(通信エラー)", QColor(82, 169, 52), "icnRunning.gif"},
        {3, '1', "復元中\r\n(中断)", QColor(82, 169, 52), "icnRunning.gif"},
        {4, '2', "完了\r\n(容量不足)", QColor(255, 111, 13), "icnComplete.png"},
        {5, '8', "未完了", QColor(20, 124, 165), "icnIncomplete.png"},
        {5, '3', "未完了\r\n(禁止文字検出)", QColor(20, 124, 165), "icnIncomplete.png"},
        {6, '4', "待機中\r\n(アクセス不可)", QColor(20, 124, 165), "icnWait.png"},
        {7, '6', "対象外\r\n(メモリ不足)", QColor(20, 124, 165), "icnExcluded"},
        {8, '7', "差分なし\r\n(設定内容不正)", QColor(255, 111, 13), "icnNodifference"},
        {9, '9', "未実行\r\n(不慮の事態)", QColor(153, 153, 153), "icnUnexecuted"},
        {9, 9, "未実行", QColor(153, 153, 153), "icnUnexecuted"},  // the number 9 is no reason
        {0, 0, "", QColor(Qt::black), ""},
        {10, '1', "\r\n(中断)", QColor(Qt::black), ""},
        {-1, 'x', "", QColor(Qt::black), ""},
    };
    // One label serves all the rows, so each setStatus call must replace everything the previous
    // one left, including clearing the icon for unknown states.
    QVDStatusLabel label(QSize(120, 40));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.error));
        label.setStatus(c.state, c.error);
        EXPECT_EQ(label.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label.textColor(), c.color);
        EXPECT_EQ(label.iconName(), QString::fromUtf8(c.icon));
        EXPECT_EQ(label.iconView()->pixmap().isNull(), *c.icon == '\0');
        const bool twoLines = label.text().contains(QLatin1String("\r\n"));
        const QRectF field = widgetFrame(label.textField());
        // The text starts after the 19 pixel icon and takes the remaining 120 - 19 = 101. One line
        // is 16 high, giving y = (40 - 16) / 2 = 12; two lines give (40 - 32) / 2 = 4.
        EXPECT_EQ(field, QRectF(19, twoLines ? 4 : 12, 101, twoLines ? 32 : 16));
        // text() keeps the "\r\n", but the inner field must receive it without the carriage
        // return.
        EXPECT_EQ(label.textField()->text().contains(QLatin1Char('\r')), false);
    }
    EXPECT_EQ(widgetFrame(label.iconView()), QRectF(0, 12, 19, 16));
    label.setStatus(4);
    EXPECT_EQ(label.text(), QStringLiteral("完了"));
    EXPECT_FALSE(label.iconView()->pixmap().isNull());
    EXPECT_EQ(label.iconView()->pixmap().size(), QSize(19, 16));
}

TEST(StatusLabel, OddHeightsTruncateTheCentringOffset) {
    QVDStatusLabel label(QSize(100, 21));
    // (21 - 16) / 2 = 2.5 becomes 2.
    EXPECT_EQ(widgetFrame(label.iconView()), QRectF(0, 2, 19, 16));
    label.setStatus(4, '2');
    // (21 - 32) / 2 = -5.5 becomes -5, towards zero; rounding down would give -6.
    EXPECT_EQ(widgetFrame(label.textField()), QRectF(19, -5, 81, 32));
}

TEST(ProgressBar, BarWidthFollowsTheValueAndAnEmptyRangeDrawsNoBar) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double min;
        double max;
        double value;
        // Pixels out of 190, the 200 wide control less 5 on each side: 33.3% is 63.27, cut to 63.
        // In the "huge" row value / max overflows to infinity yet must fill the bar, whereas an
        // infinite value draws nothing.
        int width;
    } cases[] = {
        {"zero", 0, 100, 0, 0},
        {"half", 0, 100, 50, 95},
        {"full", 0, 100, 100, 190},
        {"truncated", 0, 100, 33.3, 63},
        {"empty range", 0, 0, 50, 0},
        {"empty range at zero", 0, 0, 0, 0},
        {"reversed range", 100, 0, 50, 0},
        {"not a number", 0, 100, nan, 0},
        {"infinite", 0, 100, inf, 0},
        {"past the end", 0, 100, 250, 190},
        {"below the start", 0, 100, -20, 0},
        {"huge", 0, 1e-300, 1e300, 190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the bar so that the bar is destroyed first and detaches; otherwise the
        // parent would try to delete a stack object.
        QWidget window;
        window.resize(400, 100);
        QVDProgressIndicator bar(QRectF(10, 20, 200, 30), &window);
        // The given y counts from the parent's bottom edge: 100 - 20 - 30 = 50.
        EXPECT_EQ(bar.geometry(), QRect(10, 50, 200, 30));
        EXPECT_EQ(bar.minValue(), 0);
        EXPECT_EQ(bar.maxValue(), 0);
        EXPECT_EQ(widgetFrame(bar.framePanel()), QRectF(5, 5, 190, 20));
        bar.setMinValue(c.min);
        bar.setMaxValue(c.max);
        bar.setDoubleValue(c.value);
        EXPECT_EQ(widgetFrame(bar.barPanel()), QRectF(5, 5, c.width, 20));
    }
}

TEST(ProgressBar, BlueBarUnderABorderedFrameAndTheKeptColourIsNotDrawn) {
    QVDProgressIndicator bar(QRectF(0, 0, 200, 30));
    bar.setBackgroundColor(Qt::red);
    bar.setMaxValue(100);
    bar.setDoubleValue(50);
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(50, 15)), QColor(57, 120, 236));
    // The half-full bar covers x 5 to 99, so x = 150 shows the plain window colour through the
    // transparent frame, not the red set above.
    EXPECT_EQ(QColor(image.pixel(150, 15)), bar.palette().color(QPalette::Window));
    // The frame's border lies over the bar's left end.
    EXPECT_EQ(QColor(image.pixel(5, 15)), bar.framePanel()->palette().color(QPalette::WindowText));
    EXPECT_EQ(bar.backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(bar.barPanel()->backgroundColor(), QColor(57, 120, 236));
    EXPECT_EQ(bar.framePanel()->backgroundColor().alpha(), 0);
    EXPECT_EQ(bar.doubleValue(), 50);
}

}  // namespace
