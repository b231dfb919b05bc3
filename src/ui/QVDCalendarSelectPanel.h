#pragma once

#include <QDate>
#include <QFrame>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/QVDCalendarCollectionItemView.h"
#include "ui/QVDCalendarData.h"
#include "ui/QVDCalendarModel.h"
#include "ui/QVDCalenderCollectionViewItem.h"
#include "ui/QVDView.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tenmori {

class QVDButton;

// Told the day the user picked: "year", "month", "day" and "weekday" as
// texts without leading zeros (weekday 1 Sunday ... 7 Saturday).
class QVDCalendarSelectPanelDelegate {
public:
    virtual ~QVDCalendarSelectPanelDelegate() = default;
    virtual void selectedDate(const QVariantMap& date) = 0;
};

// The pop-up month calendar. A screen creates it over its whole content
// view, sets the delegate and the dates, adds it to the content view and
// calls show(); the content view owns it from then on. A click outside the
// calendar removes it without a choice; a click on a selectable day tells
// the delegate and removes the panel 0.5 s later. The month buttons stay
// disabled for 0.3 s after every month change.
class QVDCalendarSelectPanel : public QVDView, public QVDCalenderCollectionViewItemDelegate {
    Q_OBJECT
public:
    static constexpr int kUpdateDelayMs = 300;
    static constexpr int kCloseDelayMs = 500;

    // A panel of `frameSize` at (0, 0) of its parent, holding the calendar
    // with its lower left corner at `calendarPosition` (bottom-left based).
    QVDCalendarSelectPanel(const QSizeF& frameSize, const QPointF& calendarPosition, QWidget* parent = nullptr);
    ~QVDCalendarSelectPanel() override;

    std::optional<QDate> minDate() const { return model_.minDate(); }
    std::optional<QDate> maxDate() const { return model_.maxDate(); }
    std::optional<QDate> selectedDate() const { return model_.selectedDate(); }
    void setMinDate(std::optional<QDate> date) { model_.setMinDate(date); }
    void setMaxDate(std::optional<QDate> date) { model_.setMaxDate(date); }
    void setSelectedDate(std::optional<QDate> date) { model_.setSelectedDate(date); }
    QVDCalendarSelectPanelDelegate* delegate() const { return delegate_; }
    void setDelegate(QVDCalendarSelectPanelDelegate* delegate) { delegate_ = delegate; }
    // Where the current time comes from (tests set a fixed instant).
    void setNow(std::function<QDateTime()> now) { model_.setNow(std::move(now)); }

    // Fills the calendar for its first month and shows the panel on top of
    // its siblings. Call it after setting the dates and the delegate and
    // after adding the panel to the content view. Hides QWidget::show.
    void show();

    // The month buttons' actions.
    void btnPreMonth_Click();
    void btnNextMonth_Click();
    // The background buttons' actions: the one under the calendar does
    // nothing, the full-size one removes the panel.
    void bgBtn_click();
    void fullBgBtn_click();

    // A day cell was clicked: tells the delegate and starts the close timer.
    void selectedData(const QVDCalendarData& data) override;

    // The steps, each callable on its own (tests call the timer handlers
    // directly).
    void moveMonth(int months);
    void initDefaultCalendar();
    void loadCalenderData();
    void startUpdateTimer();
    void killUpdateTimer();
    void updateTimerFired();
    void startCloseTimer();
    void killCloseTimer();
    void deletionTimerFired();
    // Takes the panel out of its parent at once and deletes it later.
    void removeFromSuperview();

    const QVDCalendarModel& model() const { return model_; }
    QWidget* view() const { return view_; }
    QWidget* calCollectionView() const { return calCollectionView_; }
    int calCollectionViewHeight() const;
    QLabel* lblYear() const { return lblYear_; }
    QLabel* lblMonth() const { return lblMonth_; }
    QVDButton* btnPreMonth() const { return btnPreMonth_; }
    QVDButton* btnNextMonth() const { return btnNextMonth_; }
    QPushButton* fullBgBtn() const { return fullBgBtn_; }
    QPushButton* bgBtn() const { return bgBtn_; }
    // The calendar's frame for a five-row month, bottom-left based.
    QRectF calendarFrame() const { return calendarFrame_; }
    const std::vector<std::unique_ptr<QVDCalenderCollectionViewItem>>& items() const { return items_; }
    // The index of the grid's selected item, -1 for none.
    int selectionIndex() const { return selectionIndex_; }
    bool updateTimerPending() const;
    bool closeTimerPending() const;

protected:
    // Scrolling over the panel never scrolls what lies below it.
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildCalendarView();
    void showLoadedMonth();
    void selectItemAt(int index);
    void applyMonthButtons();

    QVDCalendarModel model_;
    QVDCalendarSelectPanelDelegate* delegate_ = nullptr;
    QPushButton* fullBgBtn_ = nullptr;
    QPushButton* bgBtn_ = nullptr;
    QFrame* view_ = nullptr;
    QWidget* calCollectionView_ = nullptr;
    QLabel* lblYear_ = nullptr;
    QLabel* lblMonth_ = nullptr;
    QVDButton* btnPreMonth_ = nullptr;
    QVDButton* btnNextMonth_ = nullptr;
    QRectF calendarFrame_;
    std::vector<std::unique_ptr<QVDCalenderCollectionViewItem>> items_;
    int selectionIndex_ = -1;
    QTimer* updateTimer_ = nullptr;
    QTimer* closeTimer_ = nullptr;
};

}  // namespace tenmori
