#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/QVDCalendarData.h"

class QLabel;

namespace tenmori {

// Told the day a click picked.
class QVDCalenderCollectionViewItemDelegate {
public:
    virtual ~QVDCalenderCollectionViewItemDelegate() = default;
    virtual void selectedData(const QVDCalendarData& data) = 0;
};

// The view of one day cell. It holds three text fields, in this order: the
// day number, "weekday" (hidden) and "flags" (hidden); it colours itself from
// the last two, so today's colour wins over a weekend colour.
class QVDCalendarCollectionItemView : public QWidget {
    Q_OBJECT
public:
    // dayType: how the background is coloured.
    enum DayType : std::uint64_t { Blank = 0, Weekday = 1, Saturday = 2, Sunday = 3, Today = 4 };

    explicit QVDCalendarCollectionItemView(QWidget* parent = nullptr);

    // Shows a cell's texts.
    void setTexts(const QString& day, const QString& weekday, const QString& flags);

    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool invalid() const { return invalid_; }
    void setInvalid(bool invalid) { invalid_ = invalid; }
    std::uint64_t dayType() const { return dayType_; }
    void setDayType(std::uint64_t dayType) { dayType_ = dayType; }
    bool isMouseDownEvent() const { return isMouseDownEvent_; }

    QVDCalenderCollectionViewItemDelegate* delegate() const { return delegate_; }
    void setDelegate(QVDCalenderCollectionViewItemDelegate* delegate) { delegate_ = delegate; }

    // What a press does after it is marked as a click: the collection's
    // selection step (set by the grid that holds the cell).
    void setPressHandler(std::function<void()> handler) { pressHandler_ = std::move(handler); }

    // Stores the state and redraws; tells the delegate the record when the
    // state is on and comes from a click on this cell.
    void setSelected(bool selected, const QVDCalendarData& data);
    // Reads dayType, invalid and selected from the "weekday" and "flags"
    // fields, in their order among the subviews.
    void setDateTypeAndInvalid();

    // The background of a dayType.
    static QColor backgroundColor(std::uint64_t dayType);
    // The colours the cell draws with now: background and text.
    QColor currentBackground() const;
    QColor currentTextColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* dayLabel_ = nullptr;
    QLabel* weekdayField_ = nullptr;
    QLabel* flagsField_ = nullptr;
    bool isMouseDownEvent_ = false;
    bool selected_ = false;
    bool invalid_ = false;
    std::uint64_t dayType_ = Blank;
    QVDCalenderCollectionViewItemDelegate* delegate_ = nullptr;
    std::function<void()> pressHandler_;
};

}  // namespace tenmori
