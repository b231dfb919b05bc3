/*
 * Drives two combo boxes through their public calls and reads back entries, selection and
 * geometry. The first kind is given a type and a source for today's date, fills itself on
 * initialize() and then forgets the type, which makes a repeated call harmless. The second kind
 * sits in a real window built by GroupHost and is sent enter and leave events; its frame is
 * followed from the starting one, through the widened one, to the fitted one. The window must be
 * active before those events are sent, since the box ignores them otherwise.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <optional>

#include "ui/QVDComboBox.h"
#include "ui/QVDGroupComboBox.h"

using namespace tenmori;

namespace {

// U+2212 is the minus sign, not the ASCII hyphen, so comparing an entry with a typed "-" would
// fail.
const QString kDash = QString(QChar(0x2212));

// ---- date-part boxes -----------------------------------------------------------

TEST(DatePartComboBox, FillsItsEntriesOnceByType) {
    // The count includes the dash at index 0: 1900 to 2026 is 127 years, hence 128 entries. With
    // today in 1900 only the dash and one year remain, so second and last name the same entry.
    struct Case {
        std::optional<int> type;
        QDate today;
        int count;
        const char* second;
        const char* last;
    } cases[] = {
        {1, QDate(2026, 6, 1), 128, "1900", "2026"}, {1, QDate(2026, 12, 31), 128, "1900", "2026"},
        {1, QDate(1900, 1, 1), 2, "1900", "1900"},   {2, QDate(2026, 6, 1), 13, "01", "12"},
        {3, QDate(2026, 2, 1), 32, "01", "31"},  // every day, whatever the month
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << *c.type << " " << c.today.toString(Qt::ISODate).toStdString());
        QVDComboBox box;
        box.setCurrentDate([&c] { return c.today; });
        box.setInitializeType(c.type);
        box.initialize();
        ASSERT_EQ(box.count(), c.count);
        EXPECT_EQ(box.itemText(0), kDash);
        EXPECT_EQ(box.itemText(1), QLatin1String(c.second));
        EXPECT_EQ(box.itemText(box.count() - 1), QLatin1String(c.last));
        EXPECT_EQ(box.currentIndex(), 0);
        EXPECT_EQ(box.currentText(), kDash);
        // A successful fill uses the type up. The second initialize() below finds none, and a box
        // without a type is left alone.
        EXPECT_FALSE(box.initializeType().has_value());
        // Entries run without gaps.
        for (int i = 2; i < box.count(); ++i) {
            // Starting at index 2 skips the dash, which toInt() turns into 0; that would pass
            // before "01" but fail before 1900.
            ASSERT_EQ(box.itemText(i).toInt(), box.itemText(i - 1).toInt() + 1) << i;
        }

        // A second call changes neither the entries nor the selection.
        box.setCurrentIndex(box.count() - 1);
        // The last entry is selected beforehand because a fresh fill selects index 0; a selection
        // left there would hide a reset.
        box.initialize();
        EXPECT_EQ(box.count(), c.count);
        EXPECT_EQ(box.currentIndex(), c.count - 1);
    }
}

TEST(DatePartComboBox, WithoutAKnownTypeNothingHappens) {
    for (std::optional<int> type :
         {std::optional<int>(), std::optional<int>(0), std::optional<int>(4), std::optional<int>(-1)}) {
        // -100 marks the empty type in the trace and cannot be mistaken for one of the listed
        // values.
        SCOPED_TRACE(type.value_or(-100));
        QVDComboBox box;
        box.setInitializeType(type);
        box.initialize();
        EXPECT_EQ(box.count(), 0);
        // Unlike after a successful fill, an unknown type stays set.
        EXPECT_EQ(box.initializeType(), type);
    }
}

TEST(DatePartComboBox, YearBoxEndsWithTheCurrentYear) {
    QVDComboBox box;
    box.setInitializeType(QVDComboBox::Year);
    // This box uses the real clock, so the year is read on both sides of initialize(); a run
    // across midnight at New Year may match either.
    const int before = QDate::currentDate().year();
    box.initialize();
    const int after = QDate::currentDate().year();
    const int last = box.itemText(box.count() - 1).toInt();
    EXPECT_TRUE(last == before || last == after) << last;
    // The years number last - 1900 + 1 and the dash adds one more: 126 + 2 = 128 for 2026.
    EXPECT_EQ(box.count(), last - 1900 + 2);
}

// ---- the group box ---------------------------------------------------------------

// A shown, active window with a caption and a group box in it.
class GroupHost {
public:
    // The caption starts 80 to the left of the box, a gap the tests expect every move to keep.
    // Both children belong to the window, so the pointers stay valid as long as the host lives.
    explicit GroupHost(int boxX, double maxWidth, const QString& current) {
        window.resize(900, 200);
        caption = new QLabel(QStringLiteral("グループ"), &window);
        caption->setGeometry(boxX - 80, 50, 70, 24);
        box = new QVDGroupComboBox(&window);
        box->addItems({current, QStringLiteral("A")});
        box->setCurrentIndex(0);
        box->setGeometry(boxX, 50, 120, 26);
        box->setMaxSize(QSizeF(maxWidth, 17));
        box->setLblGroupName(caption);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window, 2000);
    }
    void enter() {
        QEnterEvent event(QPointF(2, 2), box->mapTo(&window, QPointF(2, 2)), box->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(box, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(box, &event);
    }
    QWidget window;
    QLabel* caption = nullptr;
    QVDGroupComboBox* box = nullptr;
};

TEST(GroupComboBox, WidensOnEntryWithinTheRightEdgeAndReturnsToItOnExit) {
    const QString shortText = QStringLiteral("総務");
    const QString longText = QStringLiteral("とても長い名前のアドレスグループ（営業・企画・総務の合同）");
    // The entered width is the maximum width without its fraction, plus 38: 150.7 gives 188. From
    // x 600 the right edge would reach 788, 53 past the limit of 735, so the box enters at 547.
    // From 700 with a width of 20 it is 58 wide, 23 too far, and enters at 677.
    struct Case {
        const char* name;
        int x;
        double maxWidth;
        QString current;
        int enteredX, enteredWidth;
        bool exitMoves;  // the fitted box's right edge ends at 735
    } cases[] = {
        {"passes the limit: moves left by the excess", 600, 150, shortText, 547, 188, true},
        {"a fractional widest entry counts whole points", 600, 150.7, shortText, 547, 188, true},
        {"ends exactly at the limit: stays", 547, 150, shortText, 547, 188, true},
        {"stays left of the limit: no move on entry", 400, 150, shortText, 400, 188, true},
        {"fitted text wider than the room: no move on exit", 700, 20, longText, 677, 58, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupHost host(c.x, c.maxWidth, c.current);
        const int captionGap = host.box->x() - host.caption->x();
        const int captionY = host.caption->y();

        host.enter();
        EXPECT_EQ(host.box->geometry(), QRect(c.enteredX, 50, c.enteredWidth, 26));
        EXPECT_EQ(host.box->x() - host.caption->x(), captionGap);

        const int fitted = host.box->fittingWidth();
        // For whole numbers this means at least the text's advance, so the fitted box has room for
        // its current text.
        ASSERT_GT(fitted, host.box->fontMetrics().horizontalAdvance(c.current) - 1);
        host.leave();
        EXPECT_EQ(host.box->width(), fitted);
        EXPECT_EQ(host.box->height(), 26);
        EXPECT_EQ(host.box->y(), 50);
        if (c.exitMoves) {
            // Leaving aligns the right edge with the limit even if entry moved nothing: the box
            // entered at 400 ends at 735 minus its fitted width.
            EXPECT_EQ(host.box->x() + host.box->width(), QVDGroupComboBox::kRightEdgeLimit);
        } else {
            // Shows that the fitted box really would pass the limit, without which staying in
            // place would prove nothing.
            EXPECT_GT(c.enteredX + fitted, QVDGroupComboBox::kRightEdgeLimit);
            EXPECT_EQ(host.box->x(), c.enteredX);
        }
        // The caption travels with the box and keeps its height.
        EXPECT_EQ(host.box->x() - host.caption->x(), captionGap);
        EXPECT_EQ(host.caption->y(), captionY);
    }
}

TEST(GroupComboBox, TheMouseCountsOnlyInTheActiveWindow) {
    GroupHost host(600, 150, QStringLiteral("総務"));
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    // The wait is asserted here, unlike in GroupHost: if the other window never became active, the
    // box would rightly react and the test would mislead.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 2000));
    ASSERT_FALSE(host.window.isActiveWindow());
    host.enter();
    host.leave();
    EXPECT_EQ(host.box->geometry(), QRect(600, 50, 120, 26));
    EXPECT_EQ(host.caption->x(), 520);
}

}  // namespace
