#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>
#include <vector>

#include "UiTestSupport.h"
#include "ui/QVDButton.h"
#include "ui/QVDCalendarCollectionItemView.h"
#include "ui/QVDCalendarSelectPanel.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// The content view of a window, which also records the wheel events that
// reach it.
class Content : public QWidget {
public:
    Content() {
        resize(500, 300);
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
        (void)QTest::qWaitForWindowActive(this, 2000);
    }
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

// Records what the panel tells its screen.
class Picks : public QVDCalendarSelectPanelDelegate {
public:
    void selectedDate(const QVariantMap& date) override { picked.push_back(date); }
    std::vector<QVariantMap> picked;
};

// Today, for every panel of these tests: Sunday 29 March 2026, noon.
QDateTime testNow() { return QDateTime(QDate(2026, 3, 29), QTime(12, 0)); }

// The calendar's lower left corner, bottom-left based in the 500 x 300
// content: its top edge lies at y 52 in Qt's terms for a five-row month.
const QPointF kPosition(40, 60);

QVDCalendarSelectPanel* openPanel(Content& content, Picks* picks, std::optional<QDate> selected,
                                  std::optional<QDate> min = std::nullopt, std::optional<QDate> max = std::nullopt) {
    auto* panel = new QVDCalendarSelectPanel(QSizeF(content.size()), kPosition, &content);
    panel->setNow(testNow);
    panel->setDelegate(picks);
    panel->setMinDate(min);
    panel->setMaxDate(max);
    panel->setSelectedDate(selected);
    panel->show();
    return panel;
}

QVDCalendarCollectionItemView* cellView(QVDCalendarSelectPanel* panel, int day) {
    int blanks = 0;
    while (panel->items()[static_cast<std::size_t>(blanks)]->representedObject().day().isEmpty()) {
        ++blanks;
    }
    return panel->items().at(static_cast<std::size_t>(blanks + day - 1))->view();
}

QString shownMonth(QVDCalendarSelectPanel* panel) {
    return panel->lblYear()->text() + QLatin1Char('/') + panel->lblMonth()->text();
}

bool inContent(QVDCalendarSelectPanel* panel, Content& content) {
    return content.findChildren<QVDCalendarSelectPanel*>(Qt::FindDirectChildrenOnly).contains(panel);
}

// ---- layout ------------------------------------------------------------------

TEST(CalendarPanel, CoversTheContentAndKeepsTheCalendarTopInPlace) {
    Content content;
    Picks picks;
    struct Case {
        QDate month;
        int cells, gridHeight, viewHeight;
    } cases[] = {
        {QDate(2021, 2, 1), 28, 99, 164},
        {QDate(2026, 4, 1), 32, 123, 188},
        {QDate(2026, 3, 1), 37, 147, 212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        QPointer<QVDCalendarSelectPanel> panel = openPanel(content, &picks, c.month.addDays(5));
        EXPECT_EQ(panel->geometry(), QRect(0, 0, 500, 300));
        EXPECT_EQ(panel->calendarFrame(), QRectF(40, 60, 238, 188));
        EXPECT_EQ(panel->fullBgBtn()->geometry(), QRect(0, 0, 500, 300));
        EXPECT_EQ(panel->bgBtn()->geometry(), QRect(40, 52, 238, 188));
        EXPECT_EQ(panel->items().size(), static_cast<std::size_t>(c.cells));
        EXPECT_EQ(panel->calCollectionViewHeight(), c.gridHeight);
        EXPECT_EQ(panel->view()->geometry(), QRect(40, 52, 238, c.viewHeight));
        EXPECT_EQ(shownMonth(panel), QStringLiteral("%1/%2").arg(c.month.year()).arg(c.month.month()));
        // The grid's last row fits inside it.
        EXPECT_LE(panel->items().back()->view()->geometry().bottom(), panel->calCollectionView()->height());
        panel->removeFromSuperview();
        flushDeletes();
        EXPECT_TRUE(panel.isNull());
    }
}

// ---- picking -------------------------------------------------------------------

TEST(CalendarPanel, ClickOnADayTellsTheDelegateAndClosesHalfASecondLater) {
    Content content;
    Picks picks;
    QPointer<QVDCalendarSelectPanel> panel =
        openPanel(content, &picks, QDate(2026, 3, 20), QDate(2026, 3, 5), QDate(2026, 3, 25));

    QTest::mouseClick(cellView(panel, 9), Qt::LeftButton);
    ASSERT_EQ(picks.picked.size(), 1u);
    const QVariantMap expected{{QStringLiteral("year"), QStringLiteral("2026")},
                               {QStringLiteral("month"), QStringLiteral("3")},
                               {QStringLiteral("day"), QStringLiteral("9")},
                               {QStringLiteral("weekday"), QStringLiteral("2")}};
    EXPECT_EQ(picks.picked[0], expected);
    EXPECT_TRUE(panel->closeTimerPending());
    EXPECT_TRUE(inContent(panel, content));
    // The real timer removes the panel from the content view.
    QTRY_VERIFY_WITH_TIMEOUT(!inContent(panel, content), 3000);
    flushDeletes();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(picks.picked.size(), 1u);
}

TEST(CalendarPanel, BlankAndOutOfRangeCellsCannotBePicked) {
    Content content;
    Picks picks;
    // March 2026 starts on a Sunday: six blank cells; days before the 5th and
    // after the 25th are out of range.
    QPointer<QVDCalendarSelectPanel> panel =
        openPanel(content, &picks, QDate(2026, 3, 20), QDate(2026, 3, 5), QDate(2026, 3, 25));
    ASSERT_TRUE(panel->items()[0]->representedObject().isEmpty());
    const std::vector<QWidget*> refused = {panel->items()[0]->view(), panel->items()[5]->view(), cellView(panel, 1),
                                           cellView(panel, 4),        cellView(panel, 26),       cellView(panel, 31)};
    for (QWidget* cell : refused) {
        QTest::mouseClick(cell, Qt::LeftButton);
    }
    EXPECT_TRUE(picks.picked.empty());
    EXPECT_FALSE(panel->closeTimerPending());
    EXPECT_EQ(cellView(panel, 4)->currentTextColor(), QColor(Qt::gray));
    EXPECT_EQ(cellView(panel, 5)->currentTextColor(), QColor(Qt::black));

    // A refused press leaves no mark: selecting the cell later in code tells
    // nobody.
    EXPECT_FALSE(cellView(panel, 1)->isMouseDownEvent());
    // The edges of the range can be picked.
    for (int day : {5, 25}) {
        QTest::mouseClick(cellView(panel, day), Qt::LeftButton);
    }
    ASSERT_EQ(picks.picked.size(), 2u);
    EXPECT_EQ(picks.picked[0].value(QStringLiteral("day")).toString(), QStringLiteral("5"));
    EXPECT_EQ(picks.picked[1].value(QStringLiteral("day")).toString(), QStringLiteral("25"));
    panel->removeFromSuperview();
    flushDeletes();
}

TEST(CalendarPanel, ClickOutsideClosesWithoutAChoiceAndTheCalendarBackgroundDoesNot) {
    Content content;
    Picks picks;
    QPointer<QVDCalendarSelectPanel> panel = openPanel(content, &picks, QDate(2026, 4, 10));

    // The calendar's own background, between the title and the grid, and
    // the button laid under it.
    QTest::mouseClick(content.windowHandle(), Qt::LeftButton, {}, QPoint(40 + 120, 52 + 34));
    QTest::mouseClick(panel->bgBtn(), Qt::LeftButton);
    EXPECT_TRUE(inContent(panel, content));

    // Scrolling over the calendar never reaches what lies below.
    QWheelEvent wheel(QPointF(5, 5), cellView(panel, 3)->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(cellView(panel, 3), &wheel);
    QWheelEvent outside(QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(panel, &outside);
    EXPECT_EQ(content.wheels, 0);

    // A click beside the calendar.
    QTest::mouseClick(content.windowHandle(), Qt::LeftButton, {}, QPoint(400, 280));
    EXPECT_FALSE(inContent(panel, content));
    EXPECT_TRUE(picks.picked.empty());
    flushDeletes();
    EXPECT_TRUE(panel.isNull());
}

// ---- month buttons ---------------------------------------------------------------

TEST(CalendarPanel, MonthButtonsPauseAfterEveryMoveAndStopAtTheRange) {
    Content content;
    Picks picks;
    QPointer<QVDCalendarSelectPanel> panel =
        openPanel(content, &picks, std::nullopt, QDate(2026, 2, 10), QDate(2026, 5, 20));
    ASSERT_EQ(shownMonth(panel), QStringLiteral("2026/3"));
    EXPECT_TRUE(panel->btnPreMonth()->isEnabled());
    EXPECT_TRUE(panel->btnNextMonth()->isEnabled());

    // Two clicks within the pause move one month.
    QTest::mouseClick(panel->btnNextMonth(), Qt::LeftButton);
    QTest::mouseClick(panel->btnNextMonth(), Qt::LeftButton);
    EXPECT_EQ(shownMonth(panel), QStringLiteral("2026/4"));
    EXPECT_FALSE(panel->btnPreMonth()->isEnabled());
    EXPECT_FALSE(panel->btnNextMonth()->isEnabled());
    EXPECT_TRUE(panel->updateTimerPending());
    // The real pause is 0.3 s.
    QTRY_VERIFY_WITH_TIMEOUT(panel->btnNextMonth()->isEnabled(), 3000);
    EXPECT_TRUE(panel->btnPreMonth()->isEnabled());

    struct Step {
        QVDButton* button;
        const char* shown;
        bool preAfterPause, nextAfterPause;
    } steps[] = {
        {panel->btnNextMonth(), "2026/5", true, false},  // the latest date's month
        {panel->btnPreMonth(), "2026/4", true, true},
        {panel->btnPreMonth(), "2026/3", true, true},
        {panel->btnPreMonth(), "2026/2", false, true},  // the earliest date's month
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown);
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(shownMonth(panel), QLatin1String(s.shown));
        EXPECT_FALSE(panel->btnPreMonth()->isEnabled());
        EXPECT_FALSE(panel->btnNextMonth()->isEnabled());
        panel->updateTimerFired();
        EXPECT_FALSE(panel->updateTimerPending());
        EXPECT_EQ(panel->btnPreMonth()->isEnabled(), s.preAfterPause);
        EXPECT_EQ(panel->btnNextMonth()->isEnabled(), s.nextAfterPause);
    }
    // A barred button does nothing.
    QTest::mouseClick(panel->btnPreMonth(), Qt::LeftButton);
    EXPECT_EQ(shownMonth(panel), QStringLiteral("2026/2"));
    // A new month clears the grid's selection.
    QTest::mouseClick(cellView(panel, 12), Qt::LeftButton);
    EXPECT_GE(panel->selectionIndex(), 0);
    panel->btnNextMonth_Click();
    EXPECT_EQ(panel->selectionIndex(), -1);
    panel->removeFromSuperview();
    flushDeletes();
}

// ---- drawing -------------------------------------------------------------------

// The background of a day cell in a rendered image, away from its number.
QColor cellBackground(const QImage& shot, QVDCalendarSelectPanel* panel, int day) {
    QWidget* cell = cellView(panel, day);
    const QPoint corner = cell->mapTo(panel->window(), QPoint(3, 3));
    return QColor(shot.pixel(corner));
}

// The open calendar, rendered for a person to look at and checked here by
// its colours: today (a Sunday) in the today colour, the chosen day as the
// selection, weekdays, Saturdays, Sundays and blanks in theirs.
TEST(CalendarPanel, RendersTheOpenCalendar) {
    Content content;
    content.setAutoFillBackground(true);
    QPalette palette = content.palette();
    palette.setColor(QPalette::Window, QColor(225, 232, 240));
    content.setPalette(palette);
    Picks picks;
    QPointer<QVDCalendarSelectPanel> panel =
        openPanel(content, &picks, QDate(2026, 3, 18), QDate(2026, 3, 5), QDate(2027, 3, 29));
    QTest::mouseMove(&content, QPoint(5, 5));
    const QImage shot = content.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/calendar-open.png")));
    ASSERT_EQ(shot.size(), QSize(500, 300));

    EXPECT_EQ(cellBackground(shot, panel, 29), QColor(250, 248, 233));  // today, a Sunday
    EXPECT_EQ(cellBackground(shot, panel, 18),
              cellView(panel, 18)->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(cellBackground(shot, panel, 10), QColor(242, 242, 242));  // Tuesday
    EXPECT_EQ(cellBackground(shot, panel, 14), QColor(240, 253, 255));  // Saturday
    EXPECT_EQ(cellBackground(shot, panel, 15), QColor(254, 246, 249));  // Sunday
    EXPECT_EQ(cellBackground(shot, panel, 2), QColor(242, 242, 242));   // out of range keeps its weekday colour
    EXPECT_EQ(cellView(panel, 2)->currentTextColor(), QColor(Qt::gray));
    EXPECT_EQ(cellView(panel, 18)->currentTextColor(), QColor(Qt::white));
    const QPoint blank = panel->items()[0]->view()->mapTo(&content, QPoint(3, 3));
    EXPECT_EQ(QColor(shot.pixel(blank)), QColor(Qt::white));
    // Outside the calendar the content shows through.
    EXPECT_EQ(QColor(shot.pixel(400, 280)), QColor(225, 232, 240));
    // The month buttons carry their pictures, the previous one disabled.
    EXPECT_FALSE(panel->btnPreMonth()->isEnabled());
    EXPECT_FALSE(panel->btnPreMonth()->shownImage().isNull());
    // The title: dark pixels in its strip.
    int dark = 0;
    for (int y = 52 + 8; y < 52 + 30; ++y) {
        for (int x = 40 + 60; x < 40 + 180; ++x) {
            dark += QColor(shot.pixel(x, y)).lightness() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 30);
    panel->removeFromSuperview();
    flushDeletes();
}

TEST(CalendarCell, TodayWinsOverTheWeekendAndTheChosenFlagIsTheSelection) {
    struct Case {
        const char* weekday;
        const char* flags;
        std::uint64_t dayType;
        bool invalid, selected;
    } cases[] = {
        {"", "", QVDCalendarCollectionItemView::Blank, false, false},
        {"2", "000", QVDCalendarCollectionItemView::Weekday, false, false},
        {"7", "000", QVDCalendarCollectionItemView::Saturday, false, false},
        {"1", "000", QVDCalendarCollectionItemView::Sunday, false, false},
        {"7", "100", QVDCalendarCollectionItemView::Today, false, false},
        {"1", "110", QVDCalendarCollectionItemView::Today, true, false},
        {"4", "001", QVDCalendarCollectionItemView::Weekday, false, true},
        {"4", "011", QVDCalendarCollectionItemView::Weekday, true, true},
        {"4", " \n", QVDCalendarCollectionItemView::Weekday, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.weekday << "/" << c.flags);
        QVDCalendarCollectionItemView cell;
        cell.setTexts(QStringLiteral("9"), QLatin1String(c.weekday), QLatin1String(c.flags));
        EXPECT_EQ(cell.dayType(), c.dayType);
        EXPECT_EQ(cell.invalid(), c.invalid);
        EXPECT_EQ(cell.selected(), c.selected);
        const bool asSelection = c.selected && !c.invalid;
        EXPECT_EQ(cell.currentBackground(), asSelection ? cell.palette().color(QPalette::Active, QPalette::Highlight)
                                                        : QVDCalendarCollectionItemView::backgroundColor(c.dayType));
    }
}

}  // namespace
