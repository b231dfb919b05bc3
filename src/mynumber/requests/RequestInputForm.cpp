/*
 * Builds a scrolling input form out of a vertical stack of blocks. The constructor creates the
 * scroll area and the empty form, the add methods append blocks to blocks_, and layout() then
 * decides which blocks show, where they lie and how high the form is. Adding a block or changing
 * the targets moves nothing by itself, so layout() has to run afterwards. The target list is the
 * one block whose height and visibility depend on its content.
 */
#include "mynumber/requests/RequestInputForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/QVDZARP0250WindowController.h"
#include "mynumber/requests/RequestTable.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"

namespace tenmori {

namespace {

constexpr int kListTitleHeight = 40;
// The list block's height when it is created; layout() replaces it as soon as there are targets.
constexpr int kListHeight = 360;
// Above the list: its paging bar.
constexpr int kListPagingHeight = 34;
constexpr int kPeriodHeight = 44;
constexpr int kCommentHeight = 90;

// A list of the period. The wheel scrolls the form it lies in and never
// turns the list's choice: a date is chosen by a click or the keys only.
class PeriodComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // An ignored event goes on to the parent widget and so reaches the scroll area; an accepted
    // one would stop here and the form would not scroll.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace

RequestInputForm::RequestInputForm(QWidget* window, const QRectF& frame) {
    scrInputView = new QScrollArea(window);
    scrInputView->setFrameShape(QFrame::NoFrame);
    scrInputView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the form's size alone, because layout() computes it.
    scrInputView->setWidgetResizable(false);
    setWidgetFrame(scrInputView, frame);
    form = new QWidget();
    scrInputView->setWidget(form);
    scrInputView->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches the form's background filling on.
    form->setAutoFillBackground(false);
}

RequestInputForm::BackNext RequestInputForm::addBackNext(QWidget* window, int windowWidth) {
    BackNext buttons;
    buttons.back = mynumber::makeImageButton(window, QRectF(20, 14, 110, 30), "imgButtonBack", nullptr,
                                             "imgButtonBackOver", QStringLiteral("戻る"));
    buttons.back->setTitleColor(QColor(64, 64, 64));
    // Placed from the right edge with a margin of 20: in a window 860 wide the button runs from x
    // = 730 to 840.
    buttons.next = mynumber::makeImageButton(window, QRectF(windowWidth - 20 - 110, 14, 110, 30), "imgButtonNext",
                                             "imgButtonNext2", "imgButtonNextOver", QStringLiteral("次へ"));
    return buttons;
}

// The order of the calls is the order from top to bottom. A new block has its size but no place
// until layout() moves it.
QWidget* RequestInputForm::addBlock(int height, const char* caption) {
    auto* block = new QWidget(form);
    block->resize(kBlockWidth, height);
    if (caption != nullptr) {
        auto* label = new QLabel(QString::fromUtf8(caption), block);
        label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
        label->setGeometry(0, 8, kCaptionWidth, 24);
    }
    blocks_.push_back(block);
    return block;
}

void RequestInputForm::addTargetBlocks(RequestTargetTable::Columns columns) {
    QWidget* heading = addBlock(kListTitleHeight, "対象者");
    btnTargetSelect = mynumber::makeImageButton(heading, QRectF(0, 0, 160, 26), "imgBtnSelTgtUsr", "imgBtnSelTgtUsrIvd",
                                                "imgBtnSelTgtUsrOv", QStringLiteral("対象者を選択"));
    // Replaces the position given by the frame above: right of the caption, 7 below the top of the
    // block.
    btnTargetSelect->move(kCaptionWidth, 7);
    vwTargetView = addBlock(kListHeight, nullptr);
    // The list gets 360 - 34 = 326 of the block's height; the rest is left for the paging bar.
    targets = new RequestTargetTable(vwTargetView, QRectF(0, 0, kBlockWidth, kListHeight - kListPagingHeight),
                                     QRectF(kBlockWidth - QVDPagingControls::kWidth, kListHeight - 30,
                                            QVDPagingControls::kWidth, QVDPagingControls::kHeight),
                                     columns);
}

void RequestInputForm::addPeriodBlock() {
    QWidget* block = addBlock(kPeriodHeight, "収集期間");
    auto combo = [&](int x, int width) {
        auto* box = new PeriodComboBox(block);
        box->setGeometry(kCaptionWidth + x, 8, width, 26);
        return box;
    };
    // Year, month and day in the order DateCombos expects, with gaps of 4: 0 to 76, 80 to 136 and
    // 140 to 196.
    from = {combo(0, 76), combo(80, 56), combo(140, 56)};
    auto* tilde = new QLabel(QStringLiteral("〜"), block);
    tilde->setGeometry(kCaptionWidth + 204, 8, 24, 26);
    tilde->setAlignment(Qt::AlignCenter);
    to = {combo(236, 76), combo(316, 56), combo(376, 56)};
}

void RequestInputForm::addCommentBlock() {
    QWidget* block = addBlock(kCommentHeight, "コメント");
    txtComment = new QPlainTextEdit(block);
    txtComment->setGeometry(kCaptionWidth, 8, kBlockWidth - kCaptionWidth, kCommentHeight - 16);
    txtComment->setPlaceholderText(QStringLiteral("200文字以内"));
}

int RequestInputForm::roomHeight() const {
    // The scroll area's own frame: known before the window first shows.
    return scrInputView->contentsRect().height();
}

// targets stays null until addTargetBlocks() has run, so the null test has to come first.
bool RequestInputForm::hasListLayout() const { return targets != nullptr && !targets->targets().empty(); }

void RequestInputForm::layout() {
    const bool list = hasListLayout();
    if (list) {
        // The list takes the room the other blocks leave, so that the
        // period and the comment below it show without scrolling.
        int others = 0;
        for (const QWidget* block : blocks_) {
            if (block != vwTargetView) others += block->height();
        }
        // With a room of 600 and 250 taken by the others the list block gets 350. With 500 taken
        // it keeps the minimum of 180, and the form grows to 680 and scrolls.
        const int height = std::max(kMinListHeight, roomHeight() - others);
        vwTargetView->resize(kBlockWidth, height);
        // Resizing keeps the top left corner, so the paging bar above the list stays where it is.
        targets->view->resize(kBlockWidth, height - kListPagingHeight);
    }
    int y = 0;
    for (QWidget* block : blocks_) {
        // In a form without target blocks vwTargetView is null and equals no block, so every block
        // shows.
        const bool shown = block != vwTargetView || list;
        block->setVisible(shown);
        // A hidden block adds nothing to y, so the next one closes the gap.
        if (!shown) continue;
        block->move(0, y);
        y += block->height();
    }
    // At least as high as the visible room, even when the blocks fill less of it.
    form->resize(kBlockWidth, std::max(y, roomHeight()));
    scrInputView->verticalScrollBar()->setValue(0);
}

// Needs addTargetBlocks() to have run, since it writes to targets. The blocks are not laid out
// here: after the first targets arrive layout() has to follow, or the list block stays hidden.
bool RequestInputForm::mergeSelection(const QVDExWindowController* selection, RequestTargetPages::Key key) {
    // The cast gives null for a null selection as well as for another kind of window, so both end
    // as "brought none".
    const auto* chooser = dynamic_cast<const QVDZARP0250WindowController*>(selection);
    if (chooser == nullptr) return false;
    const std::optional<MyNumberTargetEntries>& checked = chooser->getCheckList();
    if (!checked || checked->empty()) return false;
    targets->targets().merge(*checked, key);
    targets->showPage(1);
    return true;
}

}  // namespace tenmori
