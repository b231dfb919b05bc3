/*
 * Shows one account as a table row with its login id, e-mail, nickname and MyNumber authority, and
 * lets the user tick a new authority. setMyNumberAuthData copies the record and derives the old
 * and new state from it; each click then updates the new state and the changed flag in the row's
 * own copy, not in the caller's record. The mode, set by hideCheckbox, showCheckbox or
 * disableCheckbox, decides which authority cells placeCells shows and where.
 */
#include "mynumber/QVDMyNumberListViewItem.h"

#include <QCheckBox>

#include "core/MyNumberAuthData.h"
#include "mynumber/MyNumberViews.h"
#include "ui/QVDLabel.h"

namespace tenmori {

namespace {

// Each column starts one pixel before the previous one ends, so neighbouring cells overlap by a
// pixel.
constexpr int kEmailX = QVDMyNumberListViewItem::kLoginIdWidth - 1;
constexpr int kNicknameX = kEmailX + QVDMyNumberListViewItem::kEmailWidth - 1;
constexpr int kCheckboxX = kNicknameX + QVDMyNumberListViewItem::kNicknameWidth - 1;
constexpr int kCurrentX = kCheckboxX + QVDMyNumberListViewItem::kCheckboxWidth - 1;

QString mark(bool holds) { return holds ? QStringLiteral("✓") : QString(); }

}  // namespace

QVDMyNumberListViewItem::QVDMyNumberListViewItem(QWidget* parent)
    : QVDPanel(parent), m_p_cMyNumberAuthData(std::make_unique<MyNumberAuthData>()) {
    // The row is not visible yet, so Qt holds the resize event back and placeCells does not run
    // before setLayout has made the cells.
    resize(kFullWidth, kHeight);
    setLayout();
}

QVDMyNumberListViewItem::~QVDMyNumberListViewItem() = default;

void QVDMyNumberListViewItem::setLayout() {
    auto cell = [this](int width, bool centred) {
        // The position is provisional; placeCells gives every cell its real x.
        QVDLabel* label = QVDLabel::creatQVDLabelWithFrame(QRectF(0, 0, width, kHeight), this);
        label->setScrollable(false);
        if (centred) label->setAlignment(Qt::AlignCenter);
        return label;
    };
    lblLoginId = cell(kLoginIdWidth, false);
    lblEmail = cell(kEmailWidth, false);
    lblNickname = cell(kNicknameWidth, false);
    lblChkBackground = cell(kCheckboxWidth, false);
    lblNewMyNumberAuth = cell(kCheckboxWidth, true);
    lblOldMyNumberAuth = cell(kCurrentWidth, true);
    checkbox = new QCheckBox(this);
    checkbox->setFocusPolicy(Qt::NoFocus);
    // clicked comes only from the user, not from setChecked, so showStates can set the box without
    // calling the handler again.
    connect(checkbox, &QCheckBox::clicked, this, [this] { btnCheckbox_changed(); });
    // Must stay last: it places the cells and so needs all labels and the check box to exist.
    hideCheckbox();
}

void QVDMyNumberListViewItem::setMyNumberAuthData(const MyNumberAuthData& data) {
    m_p_cMyNumberAuthData->copy(&data);
    accountId_ = data.getAccountId() != nullptr ? data.getAccountId() : "";
    loginId_ = data.getLoginId() != nullptr ? data.getLoginId() : "";
    lblLoginId->setText(mynumber::recordText(data.getLoginId()));
    lblEmail->setText(mynumber::recordText(data.getEmail()));
    lblNickname->setText(mynumber::recordText(data.getNickname()));
    // Only '1' holds the authority: the same reading as the update, which
    // withdraws from '1' and grants to anything else.
    oldMyNumberAuth_ = data.getMynumberAuth() == '1';
    isAuthChanged_ = data.isChanged();
    // The record holds only the old state and a changed flag, so the new state is worked out: '1'
    // with the flag set means held before, not held now.
    newMyNumberAuth_ = isAuthChanged_ ? !oldMyNumberAuth_ : oldMyNumberAuth_;
    showStates();
}

void QVDMyNumberListViewItem::btnCheckbox_changed() {
    newMyNumberAuth_ = checkbox->isChecked();
    // Measured against the original state, so ticking and then unticking leaves the row unchanged.
    isAuthChanged_ = newMyNumberAuth_ != oldMyNumberAuth_;
    m_p_cMyNumberAuthData->setChanged(isAuthChanged_);
    showStates();
}

void QVDMyNumberListViewItem::reset() {
    // Goes back to the state the record was loaded with and drops the changed flag, also when the
    // record arrived with it set.
    isAuthChanged_ = false;
    m_p_cMyNumberAuthData->setChanged(false);
    newMyNumberAuth_ = oldMyNumberAuth_;
    showStates();
}

void QVDMyNumberListViewItem::showStates() {
    lblNewMyNumberAuth->setText(mark(newMyNumberAuth_));
    lblOldMyNumberAuth->setText(mark(oldMyNumberAuth_));
    checkbox->setChecked(newMyNumberAuth_);
}

void QVDMyNumberListViewItem::hideCheckbox() {
    mode_ = 1;
    placeCells();
}

void QVDMyNumberListViewItem::showCheckbox() {
    mode_ = 2;
    placeCells();
}

// The check box is hidden in this mode, not greyed out; a tick label shows the new state in its
// place, next to the old one.
void QVDMyNumberListViewItem::disableCheckbox() {
    mode_ = 3;
    placeCells();
}

void QVDMyNumberListViewItem::resizeEvent(QResizeEvent* event) {
    QVDPanel::resizeEvent(event);
    placeCells();
}

// Cells are placed top-left based: the row is one line high.
void QVDMyNumberListViewItem::placeCells() {
    lblLoginId->setGeometry(0, 0, kLoginIdWidth, kHeight);
    lblEmail->setGeometry(kEmailX, 0, kEmailWidth, kHeight);
    lblNickname->setGeometry(kNicknameX, 0, kNicknameWidth, kHeight);
    lblChkBackground->setGeometry(kCheckboxX, 0, kCheckboxWidth, kHeight);
    lblNewMyNumberAuth->setGeometry(kCheckboxX, 0, kCheckboxWidth, kHeight);
    // The box keeps its natural size and is centred in its column.
    const QSize box = checkbox->sizeHint();
    checkbox->setGeometry(kCheckboxX + (kCheckboxWidth - box.width()) / 2, (kHeight - box.height()) / 2, box.width(),
                          box.height());
    const bool edit = mode_ == 2;
    const bool confirm = mode_ == 3;
    checkbox->setVisible(edit);
    lblChkBackground->setVisible(edit);
    lblNewMyNumberAuth->setVisible(confirm);
    // In list mode the current state takes the check box column's place.
    lblOldMyNumberAuth->setGeometry(mode_ == 1 ? kCheckboxX : kCurrentX, 0, kCurrentWidth, kHeight);
    // Keeps the box above the background label, which covers the same column.
    checkbox->raise();
}

}  // namespace tenmori
