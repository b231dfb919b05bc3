/*
 * Shows a month calendar over a full-size click area, lets the user page through months and
 * reports the picked day. QVDCalendarModel decides the content; showLoadedMonth rebuilds the
 * widgets from it after each load, then starts the timer that gives the month buttons back. A pick
 * goes from a cell's press handler through selectItemAt to selectedData, which tells the delegate
 * and starts the close timer. That timer, or a click outside the calendar, leads to
 * removeFromSuperview, after which the event loop deletes the panel.
 */
#include "ui/QVDCalendarSelectPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"

namespace tenmori {

namespace {

// The calendar as laid out (five rows), in its own top-left based terms.
constexpr int kViewWidth = 238;
constexpr int kViewHeight = 188;
// Seven columns of 32 with 7 on either side make the width: 7 + 224 + 7 = 238. Downwards, 58 + 123
// leaves 7 of the 188.
constexpr int kGridLeft = 7;
constexpr int kGridTop = 58;
constexpr int kCellWidth = 32;
constexpr int kColumns = 7;

const QColor kBorder(170, 170, 170);
const QColor kSaturdayText(40, 100, 200);
const QColor kSundayText(200, 50, 50);

QLabel* makeLabel(QWidget* parent, const QString& text, double size, bool bold, const QColor& color) {
    auto* label = new QLabel(text, parent);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), size, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Paints nothing yet still takes clicks, so a bare area can react; with no focus policy it stays
// out of the Tab order.
QPushButton* makeClearButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    return button;
}

QVDButton* makeMonthButton(QWidget* parent, const char* name, const char* hover, const char* invalid,
                           const QString& fallbackTitle) {
    auto* button = new QVDButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setNormalImage(imageNamed(name));
    button->setHoverImage(imageNamed(hover));
    button->setInvalidImage(imageNamed(invalid));
    // setNormalImage only stores the picture; this call puts it on screen.
    button->setImage(imageNamed(name));
    button->setHoverChanged(true);
    // Without its picture the button would carry no mark at all, so it gets a character.
    if (button->getNormalImage().isNull()) {
        button->setText(fallbackTitle);
    }
    return button;
}

}  // namespace

QVDCalendarSelectPanel::QVDCalendarSelectPanel(const QSizeF& frameSize, const QPointF& calendarPosition,
                                               QWidget* parent)
    : QVDView(parent) {
    setGeometry(QRect(QPoint(0, 0), frameSize.toSize()));

    // Under everything: a click outside the calendar closes the panel.
    fullBgBtn_ = makeClearButton(this);
    fullBgBtn_->setGeometry(rect());
    connect(fullBgBtn_, &QPushButton::clicked, this, [this] { fullBgBtn_click(); });

    // Comes before the next line because calendarFrame_ takes its size from view_.
    buildCalendarView();
    calendarFrame_ = QRectF(calendarPosition, QSizeF(view_->width(), view_->height()));

    // Under the calendar: its own background never closes the panel.
    bgBtn_ = makeClearButton(this);
    // Keeps the five-row frame whatever month is shown: with four rows, the strip of 24 below the
    // calendar still takes clicks instead of closing the panel.
    bgBtn_->setGeometry(flipFrame(calendarFrame_, height()));
    connect(bgBtn_, &QPushButton::clicked, this, [this] { bgBtn_click(); });

    view_->setGeometry(flipFrame(calendarFrame_, height()));
    // bgBtn_ was created after view_ and would lie on top of it, taking the clicks meant for the
    // cells and month buttons.
    view_->raise();

    updateTimer_ = new QTimer(this);
    updateTimer_->setSingleShot(true);
    updateTimer_->setInterval(kUpdateDelayMs);
    connect(updateTimer_, &QTimer::timeout, this, [this] { updateTimerFired(); });
    closeTimer_ = new QTimer(this);
    closeTimer_->setSingleShot(true);
    closeTimer_->setInterval(kCloseDelayMs);
    connect(closeTimer_, &QTimer::timeout, this, [this] { deletionTimerFired(); });
}

QVDCalendarSelectPanel::~QVDCalendarSelectPanel() {
    // The timers and the grid are children that the base class deletes after this body, so they
    // still exist here.
    killUpdateTimer();
    killCloseTimer();
    // The item views go with the grid; the items only watch them.
    items_.clear();
}

void QVDCalendarSelectPanel::buildCalendarView() {
    view_ = new QFrame(this);
    view_->setFrameShape(QFrame::Box);
    view_->setFrameShadow(QFrame::Plain);
    view_->setLineWidth(1);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, kBorder);
    view_->setPalette(palette);
    view_->setAutoFillBackground(true);
    view_->resize(kViewWidth, kViewHeight);

    btnPreMonth_ = makeMonthButton(view_, "imgBtnCalPre", "imgBtnCalPreOv", "imgBtnCalPreIvd", QStringLiteral("<"));
    btnPreMonth_->setGeometry(10, 8, 22, 22);
    connect(btnPreMonth_, &QPushButton::clicked, this, [this] { btnPreMonth_Click(); });
    btnNextMonth_ = makeMonthButton(view_, "imgBtnCalNext", "imgBtnCalNextOv", "imgBtnCalNextIvd", QStringLiteral(">"));
    btnNextMonth_->setGeometry(kViewWidth - 32, 8, 22, 22);
    connect(btnNextMonth_, &QPushButton::clicked, this, [this] { btnNextMonth_Click(); });

    auto* title = new QWidget(view_);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setGeometry(36, 7, kViewWidth - 72, 24);
    // Equal stretches at both ends keep the title centred, whatever the width of the month number.
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    lblYear_ = makeLabel(title, QString(), 14, true, Qt::black);
    lblMonth_ = makeLabel(title, QString(), 14, true, Qt::black);
    row->addStretch(1);
    row->addWidget(lblYear_);
    row->addWidget(makeLabel(title, QStringLiteral("年"), 12, false, Qt::black));
    row->addSpacing(4);
    row->addWidget(lblMonth_);
    row->addWidget(makeLabel(title, QStringLiteral("月"), 12, false, Qt::black));
    row->addStretch(1);

    // The column heads, Monday first.
    const QString heads[kColumns] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                     QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                     QStringLiteral("日")};
    for (int column = 0; column < kColumns; ++column) {
        // Columns 5 and 6 are Saturday and Sunday, because the model's grid starts on Monday.
        const QColor color = column == 5 ? kSaturdayText : column == 6 ? kSundayText : QColor(90, 90, 90);
        QLabel* head = makeLabel(view_, heads[column], 11, false, color);
        head->setAlignment(Qt::AlignCenter);
        head->setGeometry(kGridLeft + column * kCellWidth, 37, kCellWidth, 18);
    }

    calCollectionView_ = new QWidget(view_);
    calCollectionView_->setGeometry(kGridLeft, kGridTop, kColumns * kCellWidth, QVDCalendarModel::kFiveRowGridHeight);
}

int QVDCalendarSelectPanel::calCollectionViewHeight() const { return calCollectionView_->height(); }

bool QVDCalendarSelectPanel::updateTimerPending() const { return updateTimer_->isActive(); }

bool QVDCalendarSelectPanel::closeTimerPending() const { return closeTimer_->isActive(); }

// Loads before showing, so the first paint has its cells. Showing the panel again drops any paging
// done before.
void QVDCalendarSelectPanel::show() {
    initDefaultCalendar();
    raise();
    QWidget::show();
}

void QVDCalendarSelectPanel::initDefaultCalendar() {
    killUpdateTimer();
    // A close still pending from an earlier pick would otherwise remove the panel just after it is
    // shown again.
    killCloseTimer();
    model_.initDefaultCalendar();
    showLoadedMonth();
}

// moveMonth disables both buttons and the load leaves them so until the update timer fires, so a
// quick second click does not page again.
void QVDCalendarSelectPanel::btnPreMonth_Click() {
    moveMonth(-1);
    loadCalenderData();
}

void QVDCalendarSelectPanel::btnNextMonth_Click() {
    moveMonth(1);
    loadCalenderData();
}

// Taking the click is enough: it never gets to fullBgBtn_ beneath.
void QVDCalendarSelectPanel::bgBtn_click() {}

void QVDCalendarSelectPanel::fullBgBtn_click() { removeFromSuperview(); }

void QVDCalendarSelectPanel::moveMonth(int months) {
    model_.moveMonth(months);
    applyMonthButtons();
}

void QVDCalendarSelectPanel::loadCalenderData() {
    model_.loadCalenderData();
    showLoadedMonth();
}

// Shows the month the model has loaded: header, grid, height, buttons; then
// the pause of the month buttons starts.
void QVDCalendarSelectPanel::showLoadedMonth() {
    lblYear_->setText(model_.yearText());
    lblMonth_->setText(model_.monthText());

    // The index points into items_, so both are reset together, and the items go before the views
    // they watch.
    selectionIndex_ = -1;
    items_.clear();
    for (QWidget* old : calCollectionView_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Deleted at once, so this must not be reached from a cell's press handler, after which
        // the cell is still written to. That also rules out calling show() from the delegate's
        // selectedDate during a press.
        delete old;
    }
    const auto& cells = model_.calendarData();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto* cellView = new QVDCalendarCollectionItemView(calCollectionView_);
        const int index = static_cast<int>(i);
        // Index 9 lands in column 2 of row 1: x 64, y 25.
        cellView->setGeometry((index % kColumns) * kCellWidth, 1 + (index / kColumns) * QVDCalendarModel::kRowHeight,
                              kCellWidth, QVDCalendarModel::kRowHeight);
        cellView->setDelegate(this);
        cellView->setPressHandler([this, index] { selectItemAt(index); });
        // A child added to a parent already on screen stays hidden until it is shown.
        cellView->show();
        items_.push_back(std::make_unique<QVDCalenderCollectionViewItem>(cells[i], cellView));
    }

    // Taken from the five-row frame each time, so height changes do not add up from month to
    // month.
    const QRectF frame = model_.calendarFrameFor(calendarFrame_);
    calCollectionView_->resize(calCollectionView_->width(), model_.gridHeight());
    view_->setGeometry(flipFrame(frame, height()));

    applyMonthButtons();
    startUpdateTimer();
}

void QVDCalendarSelectPanel::selectItemAt(int index) {
    // A second press on the current cell ends here, so the delegate is not told again.
    if (index == selectionIndex_ || index < 0 || index >= static_cast<int>(items_.size())) {
        return;
    }
    if (selectionIndex_ >= 0) {
        items_[selectionIndex_]->setSelected(false);
    }
    // Set before the cell is told, since that call can run the delegate at once.
    selectionIndex_ = index;
    items_[index]->setSelected(true);
}

void QVDCalendarSelectPanel::applyMonthButtons() {
    btnPreMonth_->setEnabled(model_.preMonthEnabled());
    btnNextMonth_->setEnabled(model_.nextMonthEnabled());
}

void QVDCalendarSelectPanel::startUpdateTimer() {
    killUpdateTimer();
    updateTimer_->start();
}

void QVDCalendarSelectPanel::killUpdateTimer() { updateTimer_->stop(); }

void QVDCalendarSelectPanel::updateTimerFired() {
    // A button whose move flag is false stays disabled after the pause.
    model_.enableMonthButtons();
    applyMonthButtons();
    killUpdateTimer();
}

void QVDCalendarSelectPanel::selectedData(const QVDCalendarData& data) {
    if (delegate_ != nullptr) {
        // The delegate must not delete the panel directly, as the close timer is started on it
        // afterwards.
        delegate_->selectedDate(data.getDictionary());
    }
    startCloseTimer();
}

// A new pick during the delay starts it again, so the panel closes kCloseDelayMs after the last
// one.
void QVDCalendarSelectPanel::startCloseTimer() {
    killCloseTimer();
    closeTimer_->start();
}

void QVDCalendarSelectPanel::killCloseTimer() { closeTimer_->stop(); }

void QVDCalendarSelectPanel::deletionTimerFired() {
    removeFromSuperview();
    // The panel still exists here because removeFromSuperview leaves the deletion to the event
    // loop.
    killCloseTimer();
}

// Can run inside the clicked signal of fullBgBtn_, where deleting the panel directly would destroy
// the sender during its own call. Detaching first means the parent no longer owns the panel and
// cannot delete it too. The panel has to be created with new, and pointers to it dangle once the
// deletion has run.
void QVDCalendarSelectPanel::removeFromSuperview() {
    killUpdateTimer();
    killCloseTimer();
    if (parentWidget() != nullptr) {
        hide();
        setParent(nullptr);
    }
    deleteLater();
}

// Accepted so that scrolling over the panel is not passed on to the parent widget.
void QVDCalendarSelectPanel::wheelEvent(QWheelEvent* event) { event->accept(); }

// Presses that no child takes stop here as well.
void QVDCalendarSelectPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tenmori
